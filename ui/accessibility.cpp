#include "accessibility.h"

#include "controls.h"
#include "plot_area.h"
#include "spoken_text.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QString>

#include <functional>
#include <utility>

namespace rlc {

namespace {

constexpr char kResultProperty[] = "rlcResult";

// A widget whose value, for assistive technology, is a text it shows: a result or the plot's read-out. The value is
// also its read-only text, since the desktop's bridge carries text and its changes but not a value that is a text.
class TextValueAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    TextValueAccessible(QWidget* widget, QAccessible::Role role, std::function<QString()> value)
        : QAccessibleWidget(widget, role), m_value(std::move(value)), m_announced(m_value())
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Value ? m_value() : QAccessibleWidget::text(kind);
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

    QString text(int startOffset, int endOffset) const override
    {
        return m_value().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(m_value().size()); }
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

private:
    std::function<QString()> m_value;
    QString m_announced;
};

QAccessibleInterface* MakeInterface(const QString& className, QObject* object)
{
    if (className == QLatin1String("QLabel") && object->property(kResultProperty).toBool()) {
        auto* label = static_cast<QLabel*>(object);
        return new TextValueAccessible(label, QAccessible::StaticText, [label] { return label->text(); });
    }
    if (className == QLatin1String("rlc::PlotArea")) {
        auto* area = static_cast<PlotArea*>(object);
        return new TextValueAccessible(area, QAccessible::Chart, [area] { return SpokenReadout(area->readout()); });
    }
    if (className == QLatin1String("rlc::PictureBox"))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Graphic);
    // Reached only by windows with no interface of their own: read as frames, not as anonymous panes.
    if (className == QLatin1String("QWidget") && static_cast<QWidget*>(object)->isWindow())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    return nullptr;
}

} // namespace

void InstallAccessibleInterfaces()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(MakeInterface);
}

void MarkAsResult(QLabel& label) { label.setProperty(kResultProperty, true); }

void NotifyValueChanged(QWidget& widget, const QString&)
{
    if (!QAccessible::isActive())
        return;
    if (auto* iface = dynamic_cast<TextValueAccessible*>(QAccessible::queryAccessibleInterface(&widget)))
        iface->Announce(iface->text(QAccessible::Value));
}

} // namespace rlc
