#pragma once

// The one error the engine raises, with its kind, its Italian message and the field it is about.

#include <exception>
#include <string>
#include <string_view>

namespace rlc {

/// The kinds of fault a command can stop with.
enum class FaultKind {
    Overflow,
    DivisionByZero,
    InvalidOperation,
    SubscriptOutOfRange,
    InvalidArgument,
    OutOfMemory,
    InvalidNumber,
    Unstable,
};

/// Returns the Italian name of a fault kind, as it opens every fault message.
std::string_view FaultKindName(FaultKind kind) noexcept;

/// The one error the engine raises: a kind and a message for the user, in Italian (UTF-8).
class Fault : public std::exception {
public:
    /// Makes a fault whose message is the kind's name followed by `where`.
    Fault(FaultKind kind, std::string_view where);

    /// Returns the kind of the fault.
    FaultKind kind() const noexcept { return m_kind; }

    /// Returns the whole message the user reads.
    const char* what() const noexcept override { return m_message.c_str(); }

    /// Returns the same fault, told to be about the field called `field` ("E", "NP"), whose text or value caused it.
    Fault AboutField(std::string_view field) const;

    /// Returns the name of the field the fault is about, or an empty text when it is about no single field.
    const std::string& field() const noexcept { return m_field; }

private:
    FaultKind m_kind;
    std::string m_message;
    std::string m_field;
};

} // namespace rlc
