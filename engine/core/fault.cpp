/*
 * Builds a fault's Italian message from its kind and the place it arose, and makes copies tagged
 * with a field.
 */
#include "core/fault.h"

namespace rlc {

std::string_view FaultKindName(FaultKind kind) noexcept
{
    switch (kind) {
    case FaultKind::Overflow: return "Overflow";
    case FaultKind::DivisionByZero: return "Divisione per zero";
    case FaultKind::InvalidOperation: return "Operazione non valida";
    case FaultKind::SubscriptOutOfRange: return "Indice fuori dall'intervallo";
    case FaultKind::InvalidArgument: return "Argomento non valido";
    case FaultKind::OutOfMemory: return "Memoria insufficiente";
    case FaultKind::InvalidNumber: return "Numero non valido";
    case FaultKind::Unstable: return "Simulazione instabile";
    }
    return "Errore";
}

Fault::Fault(FaultKind kind, std::string_view where)
    : m_kind(kind)
{
    m_message.append(FaultKindName(kind));
    // Text opening with a colon or point joins the name directly; other text gets a space, as in
    // "Overflow nel calcolo".
    if (!where.empty() && where.front() != ':' && where.front() != '.')
        m_message.push_back(' ');
    m_message.append(where);
}

Fault Fault::AboutField(std::string_view field) const
{
    // The message is left alone; the field travels beside it.
    Fault fault = *this;
    fault.m_field = field;
    return fault;
}

} // namespace rlc
