/*
 * Keeps a slider and the value of a numeric field in step. A move by the user leaves as text
 * through textChosen, while values arriving through Recentre and ShowValue place the handle
 * silently and end in SetShownValue, which announces a change only if the text differs. The exact
 * value is held in m_value, apart from the handle's whole-number position. FieldSliderAccessible
 * exposes the same value to assistive technology, and its requests also leave through textChosen.
 */
#include "widgets/field_slider.h"

#include "widgets/accessibility.h"
#include "core/number_text.h"
#include "widgets/si_text.h"
#include "widgets/spoken_text.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <utility>

namespace rlc {

// The scale built here only fills the member until Recentre builds one around a real value.
FieldSlider::FieldSlider(bool logarithmic, QString unit, QWidget* parent)
    : QSlider(Qt::Horizontal, parent), m_logarithmic(logarithmic), m_unit(std::move(unit)),
      m_scale(logarithmic ? SliderScale::Logarithmic(1.0) : SliderScale::Linear(0.0))
{
    setSingleStep(1);
    setPageStep(SliderScale::kPageSteps);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QSlider::valueChanged, this, [this](int position) {
        // Without this guard, placing the handle for a new value would send the value of the
        // nearest position back as if the user had chosen it.
        if (m_placing)
            return;
        const QString text = QString::fromStdString(FormatWithPrefix(m_scale.ValueAt(position), kDigits));
        emit textChosen(text);
    });
}

void FieldSlider::Place(int position)
{
    // Raised before the maximum changes, since lowering it can pull the position down and emit
    // valueChanged by itself.
    m_placing = true;
    setMaximum(m_scale.maximum());
    setValue(position);
    m_placing = false;
}

bool FieldSlider::Recentre(double value)
{
    // A value the logarithmic scale cannot show disables the slider and leaves the old scale and
    // position, but its text is still updated.
    if (m_logarithmic && !SliderScale::ShowsOnLogarithmic(value)) {
        setEnabled(false);
        SetShownValue(value);
        return false;
    }
    setEnabled(true);
    m_scale = m_logarithmic ? SliderScale::Logarithmic(value) : SliderScale::Linear(value);
    Place(m_scale.centre());
    SetShownValue(value);
    return true;
}

void FieldSlider::ShowValue(double value)
{
    // While disabled, the scale belongs to an earlier value, so the handle stays put until
    // Recentre accepts a value.
    if (isEnabled())
        Place(m_scale.PositionOf(value));
    SetShownValue(value);
}

void FieldSlider::SetShownValue(double value)
{
    // Read before m_value changes, because valueText is computed from it and the text event needs
    // both versions.
    const QString before = valueText();
    m_value = value;
    const QString text = valueText();
    if (text == before)
        return;
    setAccessibleDescription(SpokenUnits(shownText()));
    // The value event carries the number and the text event the old and new wording; both are
    // built only while assistive technology is active.
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent changed(this, m_value);
        QAccessible::updateAccessibility(&changed);
        QAccessibleTextUpdateEvent spoken(this, 0, before, text);
        QAccessible::updateAccessibility(&spoken);
    }
    emit valueShown(shownText());
}

QString FieldSlider::valueText() const
{
    return QString::fromStdString(SliderValueText(m_value, m_unit.toStdString()));
}

QString FieldSlider::shownText() const
{
    return QString::fromStdString(SliderShownText(m_value, m_unit.toStdString()));
}

// Moves nothing itself: the request goes out as text, limited to the scale. On a scale from 0 to
// 10, a request for 25 sends the text for 10. NaN is refused first because clamping would let it
// through.
void FieldSlider::RequestValue(double value)
{
    if (!isEnabled() || std::isnan(value))
        return;
    const double low = m_scale.ValueAt(0);
    const double high = m_scale.ValueAt(m_scale.maximum());
    emit textChosen(QString::fromStdString(FormatWithPrefix(std::clamp(value, low, high), kDigits)));
}

namespace {

// A field slider for assistive technology: its value is the field's, from one end of the scale to the other, and
// its text is that value with its unit, since the desktop's bridge carries no value text of its own.
class FieldSliderAccessible : public QAccessibleWidget,
                              public QAccessibleValueInterface,
                              public ReadOnlyAccessibleText {
public:
    explicit FieldSliderAccessible(FieldSlider* slider)
        : QAccessibleWidget(slider, QAccessible::Slider)
    {
    }

    // The caller gets a bare void pointer, so each cast must name the exact interface for the
    // address to point at the right base.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Value ? slider()->valueText() : QAccessibleWidget::text(kind);
    }

    QVariant currentValue() const override { return slider()->fieldValue(); }
    void setCurrentValue(const QVariant& value) override { slider()->RequestValue(value.toDouble()); }
    QVariant minimumValue() const override { return slider()->scale().ValueAt(0); }
    QVariant maximumValue() const override { return slider()->scale().ValueAt(slider()->scale().maximum()); }
    QVariant minimumStepSize() const override
    {
        // The step of one arrow key from where the slider stands, upwards.
        const SliderScale& scale = slider()->scale();
        // At the top end there is no step upwards, so the last one is used: with a maximum of 200,
        // position 200 gives the step from 199 to 200.
        const int at = std::min(slider()->value(), scale.maximum() - 1);
        return scale.ValueAt(at + 1) - scale.ValueAt(at);
    }

private:
    FieldSlider* slider() const { return static_cast<FieldSlider*>(widget()); }
    QString ReadText() const override { return slider()->valueText(); }
};

QAccessibleInterface* MakeSliderInterface(const QString& className, QObject* object)
{
    // The class name is checked before the cast, which slider() later relies on. Returning null
    // leaves other objects to the other factories.
    if (className == QLatin1String("rlc::FieldSlider") && object && object->isWidgetType())
        return new FieldSliderAccessible(static_cast<FieldSlider*>(object));
    return nullptr;
}

} // namespace

void InstallFieldSliderAccessibility()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(MakeSliderInterface);
}

} // namespace rlc
