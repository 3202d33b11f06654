#include "commands/parameter_form.h"

#include "core/fault.h"

#include <QWidget>

#include <algorithm>

namespace rlc {

QLineEdit* ParameterForm::FaultField(const Fault& fault) const
{
    const std::string& name = fault.field();
    if (name.empty())
        return nullptr;
    const auto field = std::find_if(kParameterFields.begin(), kParameterFields.end(),
                                    [&name](const ParameterField& f) { return f.name == name; });
    return field == kParameterFields.end() ? nullptr : &Field(field->text);
}

ParameterForm* ParameterForm::OfWindow(const QWidget* widget)
{
    return widget ? dynamic_cast<ParameterForm*>(widget->window()) : nullptr;
}

} // namespace rlc
