#pragma once

// The seven fields as the main window and the page show them: the object name of each text box, the unit or the
// words written beside it, and the field a fault names.

#include "core/circuit_parameters.h"
#include "core/fault.h"

#include <array>
#include <string>
#include <string_view>

namespace rlc {

/// One field on the screen: the engine's field, the main window's object name of its text box (the page's element
/// id), and what is written beside it: "[V]" for a unit, the words for the two counts.
struct FieldView {
    const ParameterField* field;
    std::string_view objectName;
    std::string_view meaning; // empty but for N and NP
};

/// The seven fields in the engine's order: E, R, C, L, f, N, NP.
extern const std::array<FieldView, 7> kFieldViews;

/// Returns the text written beside a field: its meaning for N and NP, its unit in brackets for the others ("[ohm]").
std::string SideLabel(const FieldView& view);

/// Returns the field view whose field is called `name` ("R", "NP"), or nullptr for a name no field has: the field a
/// fault names (Fault::field()), an empty name included.
const FieldView* FieldViewNamed(std::string_view name);

/// Returns the main window's object name of the text box of `field`, one of kParameterFields ("Text2" for R).
std::string_view ObjectNameOf(const ParameterField& field);

/// Returns the words written beside `field`, one of kParameterFields: empty but for N and NP.
std::string_view MeaningOf(const ParameterField& field);

/// Returns the field a fault sends the user to: the one it is about (Fault::field()), or N for a step too long for
/// the circuit, which a larger N mends; nullptr for a fault of the circuit as a whole.
const FieldView* FieldViewOfFault(const Fault& fault);

/// Returns the field view whose text box has the object name `objectName`, or nullptr.
const FieldView* FieldViewWithObjectName(std::string_view objectName);

} // namespace rlc
