#include "widgets/accessibility.h"

#include "widgets/spoken_text.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <utility>

namespace rlc {

namespace {

constexpr char kValueProperty[] = "rlcValueProperty";
constexpr char kValueRole[] = "rlcValueRole";

// A widget whose value, for assistive technology, is a text it shows: a result or the plot's read-out. The value is
// also its read-only text, since the desktop's bridge carries text and its changes but not a value that is a text.
class TextValueAccessible final : public QAccessibleWidget, public ReadOnlyAccessibleText {
public:
    TextValueAccessible(QWidget* widget, QAccessible::Role role, QByteArray property)
        : QAccessibleWidget(widget, role), m_property(std::move(property)), m_announced(ReadText())
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Value ? ReadText() : QAccessibleWidget::text(kind);
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::TextInterface ? static_cast<QAccessibleTextInterface*>(this)
                                                  : QAccessibleWidget::interface_cast(type);
    }

    // Tells assistive technology that the text went from what it was last told to `value`.
    void Announce(const QString& value)
    {
        const QString before = std::exchange(m_announced, value);
        QAccessibleTextUpdateEvent event(object(), 0, before == value ? QString() : before, value);
        QAccessible::updateAccessibility(&event);
    }

private:
    // The shown text, with a read-out's units in words for speech.
    QString ReadText() const override
    {
        return SpokenReadout(widget()->property(m_property.constData()).toString());
    }

    QByteArray m_property;
    QString m_announced;
};

QAccessibleInterface* MakeInterface(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (const QVariant property = widget->property(kValueProperty); property.isValid())
        return new TextValueAccessible(widget, static_cast<QAccessible::Role>(widget->property(kValueRole).toInt()),
                                       property.toByteArray());
    if (className == QLatin1String("rlc::PictureBox"))
        return new QAccessibleWidget(widget, QAccessible::Graphic);
    // Reached only by windows with no interface of their own: read as frames, not as anonymous panes.
    if (className == QLatin1String("QWidget") && widget->isWindow())
        return new QAccessibleWidget(widget, QAccessible::Window);
    return nullptr;
}

} // namespace

QString ReadOnlyAccessibleText::text(int startOffset, int endOffset) const
{
    return ReadText().mid(startOffset, endOffset - startOffset);
}

int ReadOnlyAccessibleText::characterCount() const { return static_cast<int>(ReadText().size()); }

void ReadOnlyAccessibleText::selection(int, int* startOffset, int* endOffset) const { *startOffset = *endOffset = 0; }

int ReadOnlyAccessibleText::selectionCount() const { return 0; }

void ReadOnlyAccessibleText::addSelection(int, int) {}

void ReadOnlyAccessibleText::removeSelection(int) {}

void ReadOnlyAccessibleText::setSelection(int, int, int) {}

int ReadOnlyAccessibleText::cursorPosition() const { return 0; }

void ReadOnlyAccessibleText::setCursorPosition(int) {}

QRect ReadOnlyAccessibleText::characterRect(int) const { return {}; }

int ReadOnlyAccessibleText::offsetAtPoint(const QPoint&) const { return -1; }

void ReadOnlyAccessibleText::scrollToSubstring(int, int) {}

QString ReadOnlyAccessibleText::attributes(int, int* startOffset, int* endOffset) const
{
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

void InstallAccessibleInterfaces()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(MakeInterface);
}

void MarkAsTextValue(QWidget& widget, const char* property, QAccessible::Role role)
{
    widget.setProperty(kValueProperty, QByteArray(property));
    widget.setProperty(kValueRole, static_cast<int>(role));
}

void NotifyValueChanged(QWidget& widget)
{
    if (!QAccessible::isActive())
        return;
    if (auto* iface = dynamic_cast<TextValueAccessible*>(QAccessible::queryAccessibleInterface(&widget)))
        iface->Announce(iface->text(QAccessible::Value));
}

} // namespace rlc
