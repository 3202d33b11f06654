#include "accessibility.h"

#include "controls.h"
#include "plot_area.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QString>

#include <functional>
#include <utility>

namespace rlc {

namespace {

constexpr char kResultProperty[] = "rlcResult";

// A widget whose value, for assistive technology, is a text it shows: a result or the plot's read-out.
class TextValueAccessible : public QAccessibleWidget {
public:
    TextValueAccessible(QWidget* widget, QAccessible::Role role, std::function<QString()> value)
        : QAccessibleWidget(widget, role), m_value(std::move(value))
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Value ? m_value() : QAccessibleWidget::text(kind);
    }

private:
    std::function<QString()> m_value;
};

QAccessibleInterface* MakeInterface(const QString& className, QObject* object)
{
    if (className == QLatin1String("QLabel") && object->property(kResultProperty).toBool()) {
        auto* label = static_cast<QLabel*>(object);
        return new TextValueAccessible(label, QAccessible::StaticText, [label] { return label->text(); });
    }
    if (className == QLatin1String("rlc::PlotArea")) {
        auto* area = static_cast<PlotArea*>(object);
        return new TextValueAccessible(area, QAccessible::Chart, [area] { return area->readout(); });
    }
    if (className == QLatin1String("rlc::PictureBox"))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Graphic);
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

void NotifyValueChanged(QWidget& widget, const QString& value)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleValueChangeEvent event(&widget, value);
    QAccessible::updateAccessibility(&event);
}

} // namespace rlc
