/*
 * Ties each engine field to its text box and to the words beside it, in one constant table that
 * every function here reads. Lookups by name or object name search it, while lookups by field go
 * straight to the row at the field's position.
 */
#include "view/field_table.h"

#include <algorithm>

namespace rlc {

// Row i must point to kParameterFields[i], as ObjectNameOf and MeaningOf index by position. The
// object names don't follow that order: the fourth row is "Text6".
const std::array<FieldView, 7> kFieldViews = {{
    {&kParameterFields[0], "Text1", ""},
    {&kParameterFields[1], "Text2", ""},
    {&kParameterFields[2], "Text3", ""},
    {&kParameterFields[3], "Text6", ""},
    {&kParameterFields[4], "Text7", ""},
    {&kParameterFields[5], "Text4", "Numero campioni"},
    {&kParameterFields[6], "Text8", "Numero periodi visualizzati"},
}};

std::string SideLabel(const FieldView& view)
{
    if (!view.meaning.empty())
        return std::string(view.meaning);
    return "[" + std::string(view.field->unit) + "]";
}

const FieldView* FieldViewNamed(std::string_view name)
{
    const auto it = std::find_if(kFieldViews.begin(), kFieldViews.end(),
                                 [name](const FieldView& v) { return v.field->name == name; });
    return it == kFieldViews.end() ? nullptr : &*it;
}

const FieldView* FieldViewOfFault(const Fault& fault)
{
    // A field the fault names wins; the kind counts only when none is found.
    if (const FieldView* named = FieldViewNamed(fault.field()))
        return named;
    return fault.kind() == FaultKind::Unstable ? FieldViewNamed("N") : nullptr;
}

// The pointer difference needs an element of kParameterFields itself, not a copy:
// &kParameterFields[1] gives 1, hence "Text2".
std::string_view ObjectNameOf(const ParameterField& field) { return kFieldViews[static_cast<std::size_t>(&field - kParameterFields.data())].objectName; }

std::string_view MeaningOf(const ParameterField& field) { return kFieldViews[static_cast<std::size_t>(&field - kParameterFields.data())].meaning; }

const FieldView* FieldViewWithObjectName(std::string_view objectName)
{
    const auto it = std::find_if(kFieldViews.begin(), kFieldViews.end(),
                                 [objectName](const FieldView& v) { return v.objectName == objectName; });
    return it == kFieldViews.end() ? nullptr : &*it;
}

} // namespace rlc
