#pragma once

// Arithmetic that raises a Fault instead of producing inf or NaN; for the engine's own use.

#include "core/fault.h"

#include <cmath>
#include <string>

namespace rlc::detail {

/// Returns `r` if it is finite, otherwise raises the fault the operation that produced it stands for.
template <class Where>
double Finite(double r, const Where& where)
{
    if (std::isnan(r))
        throw Fault(FaultKind::InvalidOperation, where());
    if (std::isinf(r))
        throw Fault(FaultKind::Overflow, where());
    return r;
}

/// Returns a / b, raising DivisionByZero for x / 0, InvalidOperation for 0 / 0 and Overflow past the double range.
template <class Where>
double Quotient(double a, double b, const Where& where)
{
    if (b == 0.0)
        throw Fault(a == 0.0 ? FaultKind::InvalidOperation : FaultKind::DivisionByZero, where());
    return Finite(a / b, where);
}

/// Returns the shortest text that reads back as `value`, for quoting numbers in messages.
std::string ShortText(double value);

} // namespace rlc::detail
