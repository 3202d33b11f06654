#pragma once

// How the binding's files pass the engine's values to the page and take the page's: the fields' texts, a fault, arrays
// of numbers and boxes, each converted in one place.

#include "core/circuit_parameters.h"
#include "core/fault.h"
#include "view/field_table.h"

#include <emscripten/val.h>

#include <span>
#include <string>
#include <vector>

namespace rlc_web {

/// Returns the seven field texts of a page object { E, R, C, L, f, N, NP }, as typed.
inline rlc::ParameterTexts TextsOf(const emscripten::val& texts)
{
    rlc::ParameterTexts t;
    for (const rlc::ParameterField& field : rlc::kParameterFields)
        t.*field.text = texts[std::string(field.name)].as<std::string>();
    return t;
}

/// Returns a fault as the page shows it: { ok: false, kind, message, field }, `field` the object name of the text box
/// to focus (the field the fault is about, by the view's table) or null.
inline emscripten::val FaultObject(const rlc::Fault& fault)
{
    emscripten::val r = emscripten::val::object();
    r.set("ok", false);
    r.set("kind", std::string(rlc::FaultKindName(fault.kind())));
    r.set("message", std::string(fault.what()));
    const rlc::FieldView* field = rlc::FieldViewOfFault(fault);
    r.set("field", field ? emscripten::val(std::string(field->objectName)) : emscripten::val::null());
    return r;
}

/// Returns a Float64Array holding a copy of `values`, made in one crossing (the view into the engine's memory would
/// be invalidated when that memory grows).
inline emscripten::val Float64Copy(std::span<const double> values)
{
    return emscripten::val::global("Float64Array").new_(emscripten::typed_memory_view(values.size(), values.data()));
}

/// Returns the numbers of a JavaScript array or typed array, copied into a vector in one crossing by the typed
/// array's set().
template <class T = double>
std::vector<T> VectorOf(const emscripten::val& array)
{
    std::vector<T> v(array["length"].as<std::size_t>());
    emscripten::val(emscripten::typed_memory_view(v.size(), v.data())).call<void>("set", array);
    return v;
}

/// Returns a box of the view library's layouts (left, top, width, height) as a page object.
template <class Box>
emscripten::val BoxObject(const Box& box)
{
    emscripten::val r = emscripten::val::object();
    r.set("left", box.left);
    r.set("top", box.top);
    r.set("width", box.width);
    r.set("height", box.height);
    return r;
}

} // namespace rlc_web
