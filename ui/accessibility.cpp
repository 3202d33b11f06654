#include "accessibility.h"

#include <QAccessibleWidget>
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <utility>

namespace rlc {

namespace {

constexpr char kValueProperty[] = "rlcValueProperty";
constexpr char kValueRole[] = "rlcValueRole";

// A widget whose value, for assistive technology, is a text it shows: a result or the plot's read-out.
class TextValueAccessible : public QAccessibleWidget {
public:
    TextValueAccessible(QWidget* widget, QAccessible::Role role, QByteArray property)
        : QAccessibleWidget(widget, role), m_property(std::move(property))
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Value ? widget()->property(m_property.constData()).toString()
                                          : QAccessibleWidget::text(kind);
    }

private:
    QByteArray m_property;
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

void MarkAsTextValue(QWidget& widget, const char* property, QAccessible::Role role)
{
    widget.setProperty(kValueProperty, QByteArray(property));
    widget.setProperty(kValueRole, static_cast<int>(role));
}

void NotifyValueChanged(QWidget& widget, const QString& value)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleValueChangeEvent event(&widget, value);
    QAccessible::updateAccessibility(&event);
}

} // namespace rlc
