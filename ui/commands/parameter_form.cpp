/*
 * Finds the text box a fault concerns, through the field table and the form's own Field, and the
 * form a widget belongs to.
 */
#include "commands/parameter_form.h"

#include "core/fault.h"
#include "view/field_table.h"

#include <QWidget>

namespace rlc {

QLineEdit* ParameterForm::FaultField(const Fault& fault) const
{
    const FieldView* named = FieldViewNamed(fault.field());
    return named ? &Field(named->field->text) : nullptr;
}

QLineEdit* ParameterForm::FieldToMend(const Fault& fault) const
{
    const FieldView* mend = FieldViewOfFault(fault);
    return mend ? &Field(mend->field->text) : nullptr;
}

ParameterForm* ParameterForm::OfWindow(const QWidget* widget)
{
    // ParameterForm is no QWidget, so only a dynamic_cast can cross over.
    return widget ? dynamic_cast<ParameterForm*>(widget->window()) : nullptr;
}

} // namespace rlc
