#pragma once

// A slider bound to one field's value, shown in the field's notation and read as a slider by assistive technology.

#include "view/slider_scale.h"

#include <QSlider>
#include <QString>

namespace rlc {

/// A slider over one field's value: its positions follow a SliderScale, it shows the value in the field's notation
/// with its unit, and assistive technology reads it as a slider of that value.
class FieldSlider : public QSlider {
    Q_OBJECT
public:
    static constexpr int kDigits = SliderScale::kTextDigits;
    static constexpr int kShownDigits = SliderScale::kShownDigits;

    /// Makes a slider for the field whose unit is `unit`, logarithmic or linear.
    FieldSlider(bool logarithmic, QString unit, QWidget* parent = nullptr);

    /// Centres the scale on `value` and moves there; false, disabled, where a logarithmic scale cannot show it.
    bool Recentre(double value);

    /// Shows `value` as the field's, at its nearest position, leaving the scale where it is.
    void ShowValue(double value);

    /// Returns the value the slider shows.
    double fieldValue() const { return m_value; }

    /// Returns the value in the fields' notation with the unit, "4.7u F", as assistive technology reads it.
    QString valueText() const;

    /// Returns the value as the window shows it beside the slider, SI prefix and symbol: "4.7 µF", "25 Ω".
    QString shownText() const;

    /// Returns the current scale.
    const SliderScale& scale() const { return m_scale; }

    /// Asks for `value`, clamped to the scale, as if the slider had been moved there: the way assistive technology sets it.
    void RequestValue(double value);

    /// Returns whether the slider is logarithmic.
    bool logarithmic() const { return m_logarithmic; }

signals:
    /// Sent when the user moves the slider, with the field's new text of kDigits digits.
    void textChosen(const QString& text);

    /// Sent when the value shown changes, with shownText().
    void valueShown(const QString& shownText);

private:
    // Moves to `position` without telling the field.
    void Place(int position);
    void SetShownValue(double value);

    bool m_logarithmic;
    QString m_unit;
    SliderScale m_scale;
    double m_value = 0.0;
    bool m_placing = false;
};

/// Installs, once, the accessible interface of field sliders.
void InstallFieldSliderAccessibility();

} // namespace rlc
