#include "widgets/field_write.h"

#include "core/fault.h"
#include "core/number_text.h"

#include <QLineEdit>

#include <cmath>

namespace rlc {

QString FieldNumberText(double value)
{
    if (!std::isfinite(value))
        return QString::fromStdString(FormatWithPrefix(value, kWrittenFieldDigits));
    for (int digits = 1; digits < kWrittenFieldDigits; ++digits) {
        const std::string text = FormatWithPrefix(value, digits);
        try {
            if (ParseNumber(text) == value)
                return QString::fromStdString(text);
        } catch (const Fault&) {
        }
    }
    return QString::fromStdString(FormatWithPrefix(value, kWrittenFieldDigits));
}

double WrittenFieldValue(double value)
{
    try {
        return ParseNumber(FieldNumberText(value).toStdString());
    } catch (const Fault&) {
        return value;
    }
}

void WriteFieldText(QLineEdit& field, const QString& text)
{
    if (field.text() == text)
        return;
    // An insertion over the whole text is one step of the field's history, where setText would wipe the history.
    field.selectAll();
    field.insert(text);
}

} // namespace rlc
