#include "simulation/exact_solution.h"

#include "core/checked_math.h"
#include "core/fault.h"
#include "simulation/growth_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

namespace rlc {

namespace {

using detail::HalfPeriodModel;
using detail::WideNumber;

using Scaled = detail::ScaledState;

// The free evolution over tau half periods: the deviation from the half's equilibrium (0, level) it maps.
struct Evolution {
    std::array<double, 4> m{}; // row by row

    Scaled operator()(Scaled d) const { return {m[0] * d.x + m[1] * d.y, m[2] * d.x + m[3] * d.y}; }
};

// An affine map of states, u -> m·u + b.
struct Affine {
    Evolution linear{{1.0, 0.0, 0.0, 1.0}};
    Scaled shift;

    Scaled operator()(Scaled u) const
    {
        const Scaled v = linear(u);
        return {v.x + shift.x, v.y + shift.y};
    }

    // This map after `first`.
    Affine After(const Affine& first) const
    {
        const auto& a = linear.m;
        const auto& b = first.linear.m;
        return {{{a[0] * b[0] + a[1] * b[2], a[0] * b[1] + a[1] * b[3], a[2] * b[0] + a[3] * b[2],
                  a[2] * b[1] + a[3] * b[3]}},
                (*this)(first.shift)};
    }
};

constexpr double kModalFrom = 1.0; // g·tau from which two real exponentials beat cosh and sinh

// The two rates of an overdamped circuit, in the forms that lose nothing to cancellation.
std::array<double, 2> Rates(const HalfPeriodModel& m)
{
    const double sum = std::abs(m.a) + m.g;
    const double product = m.w0 / sum * m.w0; // the smaller rate in magnitude: r1 × r2 = w0²
    return m.a > 0.0 ? std::array<double, 2>{-product, -sum} : std::array<double, 2>{sum, product};
}

// e^(-a·tau) times the even and odd solutions c(tau), S(tau) of c'' = (a² − w0²)·c.
std::array<double, 2> Decay(const HalfPeriodModel& m, double tau)
{
    const double envelope = std::exp(-m.a * tau);
    const double phase = m.g * tau;
    switch (m.kind) {
    case -1: return {envelope * std::cos(phase), envelope * (std::sin(phase) / m.g)};
    case 0: return {envelope, envelope * tau};
    default: break;
    }
    if (phase < kModalFrom)
        return {envelope * std::cosh(phase), envelope * (std::sinh(phase) / m.g)};
    const auto [r1, r2] = Rates(m);
    const double e1 = std::exp(r1 * tau), e2 = std::exp(r2 * tau);
    return {(e1 + e2) / 2.0, (e1 - e2) / (2.0 * m.g)};
}

// The free evolution over tau half periods: e^(M·tau), M = [[-2a, -w0], [w0, 0]].
Evolution Free(const HalfPeriodModel& m, double tau)
{
    const auto [ec, es] = Decay(m, tau);
    const double off = m.w0 * es;
    if (m.kind > 0 && m.g * tau >= kModalFrom) {
        const auto [r1, r2] = Rates(m);
        const double e1 = std::exp(r1 * tau), e2 = std::exp(r2 * tau);
        return {{(r1 * e1 - r2 * e2) / (2.0 * m.g), -off, off, (r1 * e2 - r2 * e1) / (2.0 * m.g)}};
    }
    return {{ec - m.a * es, -off, off, ec + m.a * es}};
}

// The first time in (0, 1] at which the current from deviation d has a zero derivative, and for a growing envelope
// the last; each 2 where there is none.
std::array<double, 2> TurningPoints(const HalfPeriodModel& m, Scaled d)
{
    constexpr double kNone = 2.0;
    // x(tau) = e^(-a·tau)·(p·c + q·S), x' = e^(-a·tau)·(alpha·c + gamma·S). The rates are taken in units of a power of
    // two near the largest, which changes no bit, so that gamma, a product of two rates, cannot overflow where f is
    // tiny and the rates huge (about 1/f each).
    const double largest = std::max({std::abs(m.a), m.w0, m.g});
    const double unit = largest > 0.0 && std::isfinite(largest) ? std::ldexp(1.0, std::ilogb(largest)) : 1.0;
    const double a = m.a / unit, w0 = m.w0 / unit, g = m.g / unit;
    const double p = d.x, q = -a * d.x - w0 * d.y;
    const double alpha = q - a * p;             // in units of `unit`
    const double D = m.kind < 0 ? -g * g : g * g;
    const double gamma = p * D - a * q;         // in units of unit²
    if (m.kind < 0) {
        // alpha·cos(g·tau) + gamma·sin(g·tau)/g = 0: one turning point every π/g
        double theta = std::atan2(-g * alpha, gamma);
        if (theta <= 0.0)
            theta += std::numbers::pi;
        const double first = theta / m.g;
        if (!(first < 1.0))
            return {kNone, kNone};
        const double last = (theta + std::floor((m.g - theta) / std::numbers::pi) * std::numbers::pi) / m.g;
        return {first, m.a < 0.0 && last < 1.0 ? last : kNone};
    }
    if (gamma == 0.0)
        return {kNone, kNone};
    if (m.kind == 0) {
        const double tau = -alpha / gamma / unit;
        return {tau > 0.0 && tau < 1.0 ? tau : kNone, kNone};
    }
    // alpha·cosh(g·tau) + gamma·sinh(g·tau)/g = 0
    const double z = -g * alpha / gamma;
    if (!(z > 0.0 && z < 1.0))
        return {kNone, kNone};
    const double tau = std::atanh(z) / m.g;
    return {tau < 1.0 ? tau : kNone, kNone};
}

// The largest |x| over a half period that starts at deviation d from its equilibrium.
double HalfPeak(const HalfPeriodModel& m, Scaled d)
{
    const auto current = [&](double tau) { return std::abs(Free(m, tau)(d).x); };
    double peak = std::max(std::abs(d.x), current(1.0));
    // With a decaying envelope every later turning point is lower than the first, with a growing one than the last.
    for (double tau : TurningPoints(m, d))
        if (tau <= 1.0)
            peak = std::max(peak, current(tau));
    return peak;
}

std::string ValuesText(const CircuitParameters& p)
{
    return " (R = " + detail::ShortText(p.R) + ", L = " + detail::ShortText(p.L) + ", C = " + detail::ShortText(p.C) +
           ", f = " + detail::ShortText(p.f) + ")";
}

std::string CircuitText(const CircuitParameters& p)
{
    return " (E = " + detail::ShortText(p.E) + ", L = " + detail::ShortText(p.L) + ", C = " + detail::ShortText(p.C) + ")";
}

// The steady state at the start of the high half, as a deviation from (0, 1): -(I + P)⁻¹·(0, 1), P = e^M.
Scaled SteadyDeviation(const HalfPeriodModel& m)
{
    const auto [ec, es] = Decay(m, 1.0); // e^(-a)·c(1), e^(-a)·S(1)
    double A = 1.0 + ec;                 // the diagonal of I + P, less a·es and plus it
    double det = 0.0;                    // det(I + P) = (1 + μ1)(1 + μ2), the μ the eigenvalues of P
    if (m.kind < 0) {
        const double c = std::cos(m.g);
        if (c < 0.0) {
            const double half = std::cos(m.g / 2.0);
            A = 2.0 * half * half + std::expm1(-m.a) * c; // two terms of one sign near 1 + e^(-a)·cos g = 0
        }
        const double gs = m.g * es;
        det = A * A + gs * gs;
    } else if (m.kind == 0) {
        det = A * A;
    } else {
        const auto [r1, r2] = Rates(m);
        det = (1.0 + std::exp(r1)) * (1.0 + std::exp(r2));
    }
    return {-es * m.w0 / det, -(A - es * m.a) / det};
}

} // namespace

ExactSolution::ExactSolution(const CircuitParameters& parameters)
    : m_parameters(parameters)
{
    const CircuitParameters& p = parameters;
    if (p.f == 0.0)
        throw Fault(FaultKind::DivisionByZero, "nella soluzione esatta: il periodo 1/f non esiste, il campo f vale 0.");
    if (!(p.f > 0.0) || !std::isfinite(p.f))
        throw Fault(FaultKind::InvalidArgument, "nella soluzione esatta: f = " + detail::ShortText(p.f) +
                                                    " non è una frequenza positiva, e l'onda quadra non ha un periodo.");
    if (p.L == 0.0 || p.C == 0.0)
        throw Fault(FaultKind::DivisionByZero, std::string("nella soluzione esatta: il campo ") + (p.L == 0.0 ? "L" : "C") +
                                                   " vale 0." + ValuesText(p));
    if ((p.L < 0.0) != (p.C < 0.0))
        throw Fault(FaultKind::InvalidArgument,
                    "nella soluzione esatta: L e C hanno segni opposti, quindi L × C è negativo e la corrente cresce"
                    " esponenzialmente senza oscillare; la soluzione esatta richiede L e C dello stesso segno." +
                        ValuesText(p));
    // L, C and R all of the opposite sign make the same equations with the current reversed.
    m_sign = p.L < 0.0 ? -1.0 : 1.0;
    m_R = m_sign * p.R;
    const WideNumber L(m_sign * p.L), C(m_sign * p.C), f(p.f);
    const WideNumber a = WideNumber(m_R) / (WideNumber(4.0) * L * f);
    const WideNumber w0 = WideNumber(1.0) / (WideNumber(2.0) * f * Sqrt(L * C));
    m_model.a = detail::Finite(a.ToDouble(), [&] {
        return "nella soluzione esatta: lo smorzamento R/(4·L·f) supera l'intervallo dei numeri double." + ValuesText(p);
    });
    m_model.w0 = detail::Finite(w0.ToDouble(), [&] {
        return "nella soluzione esatta: la fase 1/(2·f·√(L·C)) supera l'intervallo dei numeri double (f è troppo"
               " piccola rispetto a fris)." + ValuesText(p);
    });
    const double damping = std::abs(m_model.a);
    m_model.kind = damping < m_model.w0 ? -1 : damping > m_model.w0 ? 1 : 0;
    m_model.g = std::sqrt(std::abs(damping - m_model.w0)) * std::sqrt(damping + m_model.w0);
    m_currentUnit = WideNumber(m_sign * p.E) * Sqrt(C / L);
}

double ExactSolution::Current(double x) const
{
    return detail::Finite((WideNumber(x) * m_currentUnit).ToDouble(), [&] {
        return "nella soluzione esatta: iserie supera l'intervallo dei numeri double." + CircuitText(m_parameters);
    });
}

CircuitValues ExactSolution::Values(double x, double y, bool high) const
{
    const CircuitParameters& p = m_parameters;
    const auto where = [&](const char* what) {
        return [&p, what] {
            return std::string("nella soluzione esatta: ") + what + " supera l'intervallo dei numeri double." +
                   CircuitText(p);
        };
    };
    CircuitValues v;
    v.iserie = Current(x);
    v.vC = detail::Finite(y * p.E, where("vC"));
    const auto vLWhere = where("vL = e - vC - R × iserie");
    v.vL = detail::Finite(detail::Finite((high ? p.E : 0.0) - v.vC, vLWhere) - detail::Finite(p.R * v.iserie, vLWhere),
                          vLWhere);
    return v;
}

void ExactSolution::RequireSteadyState() const
{
    if (hasSteadyState())
        return;
    const CircuitParameters& p = m_parameters;
    throw Fault(FaultKind::InvalidArgument, "nella soluzione esatta: il circuito non ha uno stato di regime, " +
                                                NoSteadyStateReason(p) +
                                                rlc::ValuesText(p));
}

CircuitState ExactSolution::SteadyStateStart() const
{
    RequireSteadyState();
    const Scaled d = SteadyDeviation(m_model);
    const CircuitValues v = Values(d.x, 1.0 + d.y, true);
    return {v.iserie, v.vC};
}

double ExactSolution::SteadyStatePeak() const
{
    RequireSteadyState();
    return std::abs(Current(HalfPeak(m_model, SteadyDeviation(m_model))));
}

namespace {

// The deviation from its half's equilibrium at tau half periods into a half, the half's number and whether it is high.
struct HalfDeviation {
    Scaled d;
    double half = 0.0;
    bool high = true;
};

// The steady state's deviation at tau half periods from the start of a period; the low half mirrors the high one about
// (0, 1/2), so a low half's state is the deviation's opposite.
HalfDeviation SteadyDeviationAt(const HalfPeriodModel& m, double tau)
{
    const double halves = std::floor(tau);
    return {Free(m, tau - halves)(SteadyDeviation(m)), halves, std::fmod(halves, 2.0) == 0.0};
}

// The run's deviation at tau half periods from a period's start: from (0, 1) up to the half period, then from (0, 0).
HalfDeviation TransientDeviationAt(const HalfPeriodModel& m, Scaled start, double tau)
{
    const Scaled high{start.x, start.y - 1.0};
    if (tau <= 1.0)
        return {Free(m, tau)(high), 0.0, true};
    const Scaled mid = Free(m, 1.0)(high);
    return {Free(m, tau - 1.0)({mid.x, mid.y + 1.0}), 1.0, false};
}

} // namespace

CircuitValues ExactSolution::SteadyStateAt(double t) const
{
    RequireSteadyState();
    const HalfDeviation h = SteadyDeviationAt(m_model, 2.0 * m_parameters.f * t);
    if (h.high)
        return Values(h.d.x, 1.0 + h.d.y, true);
    return Values(-h.d.x, -h.d.y, false);
}

template <class ValuesAt>
void ExactSolution::Fill(const ValuesAt& at, double dt, std::span<double> iserie, std::span<double> vC,
                         std::span<double> vL)
{
    const std::size_t count = std::max({iserie.size(), vC.size(), vL.size()});
    for (std::size_t m = 0; m < count; ++m) {
        const CircuitValues v = at(static_cast<double>(m) * dt);
        if (m < iserie.size())
            iserie[m] = v.iserie;
        if (m < vC.size())
            vC[m] = v.vC;
        if (m < vL.size())
            vL[m] = v.vL;
    }
}

void ExactSolution::SampleSteadyState(double dt, std::span<double> iserie, std::span<double> vC,
                                      std::span<double> vL) const
{
    RequireSteadyState();
    Fill([&](double t) { return SteadyStateAt(t); }, dt, iserie, vC, vL);
}

namespace {

// One period from rest's point of view: the high half towards (0, 1), then the low half towards (0, 0).
Affine PeriodMap(const HalfPeriodModel& m)
{
    const Evolution P = Free(m, 1.0);
    const Affine high{P, {-P.m[1], 1.0 - P.m[3]}}; // u -> (0, 1) + P·(u − (0, 1))
    const Affine low{P, {}};
    return low.After(high);
}

bool Finite(const Affine& map)
{
    return std::all_of(map.linear.m.begin(), map.linear.m.end(), [](double v) { return std::isfinite(v); }) &&
           std::isfinite(map.shift.x) && std::isfinite(map.shift.y);
}

} // namespace

Scaled ExactSolution::StartOfPeriod(std::int64_t k) const
{
    if (k < 1)
        throw Fault(FaultKind::SubscriptOutOfRange, "nella soluzione esatta: il periodo " + std::to_string(k) +
                                                        " non esiste, i periodi si contano da 1.");
    // The k − 1 periods before by squaring: each product is of maps no larger than the whole run's.
    const auto overflow = [&] {
        return Fault(FaultKind::Overflow, "nella soluzione esatta, nel periodo " + std::to_string(k) +
                                              ": la corrente dalla quiete supera l'intervallo dei numeri double." +
                                              ValuesText(m_parameters));
    };
    Affine result, power = PeriodMap(m_model);
    for (std::uint64_t n = static_cast<std::uint64_t>(k - 1); n != 0; n >>= 1) {
        if (n & 1U)
            result = power.After(result);
        if (!Finite(result))
            throw overflow();
        if (n > 1) {
            power = power.After(power);
            if (!Finite(power))
                throw overflow();
        }
    }
    return result.shift;
}

CircuitState ExactSolution::TransientPeriodStart(std::int64_t k) const
{
    const Scaled u = StartOfPeriod(k);
    const CircuitValues v = Values(u.x, u.y, true);
    return {v.iserie, v.vC};
}

double ExactSolution::TransientPeriodPeak(std::int64_t k) const
{
    const Scaled u = StartOfPeriod(k);
    const Scaled high{u.x, u.y - 1.0};
    const Scaled low = Free(m_model, 1.0)(high);
    const double peak = std::max(HalfPeak(m_model, high), HalfPeak(m_model, {low.x, low.y + 1.0}));
    return std::abs(Current(peak));
}

CircuitValues ExactSolution::TransientAt(std::int64_t k, double t) const
{
    return TransientFrom(StartOfPeriod(k), 2.0 * m_parameters.f * t);
}

CircuitValues ExactSolution::TransientFrom(Scaled start, double tau) const
{
    const HalfDeviation h = TransientDeviationAt(m_model, start, tau);
    return h.high ? Values(h.d.x, h.d.y + 1.0, true) : Values(h.d.x, h.d.y, false);
}

void ExactSolution::SampleTransient(std::int64_t k, double dt, std::span<double> iserie, std::span<double> vC,
                                    std::span<double> vL) const
{
    const Scaled start = StartOfPeriod(k);
    Fill([&](double t) { return TransientFrom(start, 2.0 * m_parameters.f * t); }, dt, iserie, vC, vL);
}

template <class DeviationAt>
void ExactSolution::StepCurrent(const DeviationAt& at, double dt, std::span<double> iserie) const
{
    // Within a half the deviation from its equilibrium evolves by the free map alone, the same over every step.
    const Evolution step = Free(m_model, 2.0 * m_parameters.f * dt);
    const double unit = m_currentUnit.ToDouble();
    const bool plainUnit = std::isnormal(unit);
    HalfDeviation h;
    h.half = -1.0;
    std::size_t stepped = 0;
    for (std::size_t m = 0; m < iserie.size(); ++m) {
        const double tau = 2.0 * m_parameters.f * (static_cast<double>(m) * dt);
        if (at.Half(tau) != h.half || stepped == kAnchorEvery) {
            h = at(tau);
            stepped = 0;
        } else {
            h.d = step(h.d);
            ++stepped;
        }
        const double x = h.high || !at.mirrored ? h.d.x : -h.d.x;
        // The product rounds as the wide one does wherever it is a normal number; elsewhere the wide one names the fault.
        const double i = plainUnit ? x * unit : 0.0;
        iserie[m] = plainUnit && std::isfinite(i) && (i == 0.0 || std::abs(i) >= std::numeric_limits<double>::min())
                        ? i
                        : Current(x);
    }
}

namespace {

struct SteadyStepping {
    const HalfPeriodModel& model;
    bool mirrored = true;
    static double Half(double tau) { return std::floor(tau); }
    HalfDeviation operator()(double tau) const { return SteadyDeviationAt(model, tau); }
};

struct TransientStepping {
    const HalfPeriodModel& model;
    Scaled start;
    bool mirrored = false;
    static double Half(double tau) { return tau <= 1.0 ? 0.0 : 1.0; }
    HalfDeviation operator()(double tau) const { return TransientDeviationAt(model, start, tau); }
};

} // namespace

void ExactSolution::StepSteadyStateCurrent(double dt, std::span<double> iserie) const
{
    RequireSteadyState();
    StepCurrent(SteadyStepping{.model = m_model, .mirrored = true}, dt, iserie);
}

void ExactSolution::StepTransientCurrent(std::int64_t k, double dt, std::span<double> iserie) const
{
    StepCurrent(TransientStepping{.model = m_model, .start = StartOfPeriod(k), .mirrored = false}, dt, iserie);
}

double ExactSteadyStatePeak(const CircuitParameters& parameters)
{
    return ExactSolution(parameters).SteadyStatePeak();
}

} // namespace rlc
