#include "exact_solution.h"

#include "checked_math.h"
#include "fault.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

namespace rlc {

namespace {

// How many times the bracket around the best sample is narrowed: enough for the golden ratio to reach the double's grain.
constexpr int kRefinements = 80;
constexpr double kInverseGolden = 0.6180339887498949;

// The current of the high half period from the state y0 = (iserie, vC − E) at its start, in closed form.
class HalfPeriodCurrent {
public:
    HalfPeriodCurrent(const CircuitParameters& p, double i0, double y0)
        : m_sigma(-p.R / (2.0 * p.L)), m_omega2(1.0 / (p.L * p.C) - m_sigma * m_sigma), m_i0(i0),
          m_b(m_sigma * i0 - y0 / p.L)
    {
    }

    double operator()(double t) const
    {
        double c = 1.0, s = t;
        if (m_omega2 > 0.0) {
            const double w = std::sqrt(m_omega2);
            c = std::cos(w * t);
            s = std::sin(w * t) / w;
        } else if (m_omega2 < 0.0) {
            // e^{σt} cosh(γt) and e^{σt} sinh(γt)/γ as sums of decaying exponentials, which cannot overflow.
            const double g = std::sqrt(-m_omega2);
            const double up = std::exp((m_sigma + g) * t), down = std::exp((m_sigma - g) * t);
            return (m_i0 * (up + down) + m_b * (up - down) / g) / 2.0;
        }
        return std::exp(m_sigma * t) * (m_i0 * c + m_b * s);
    }

    // The angular frequency of the ringing, or 0 where the circuit does not ring.
    double Omega() const { return m_omega2 > 0.0 ? std::sqrt(m_omega2) : 0.0; }

private:
    double m_sigma;  // 1/s, the decay rate −R/(2L)
    double m_omega2; // 1/s², 1/(LC) − σ²
    double m_i0, m_b;
};

struct Matrix {
    double a, b, c, d; // [[a, b], [c, d]]
};

// exp(A h) for A = [[−R/L, −1/L], [1/C, 0]], the map of (iserie, vC − level) over a time h at a constant level.
Matrix HalfPeriodMap(const CircuitParameters& p, double h)
{
    const double sigma = -p.R / (2.0 * p.L);
    const double omega2 = 1.0 / (p.L * p.C) - sigma * sigma;
    double ec = 0.0, es = 0.0; // e^{σh} c(h) and e^{σh} s(h)
    if (omega2 > 0.0) {
        const double w = std::sqrt(omega2);
        ec = std::exp(sigma * h) * std::cos(w * h);
        es = std::exp(sigma * h) * std::sin(w * h) / w;
    } else if (omega2 < 0.0) {
        const double g = std::sqrt(-omega2);
        const double up = std::exp((sigma + g) * h), down = std::exp((sigma - g) * h);
        ec = (up + down) / 2.0;
        es = (up - down) / (2.0 * g);
    } else {
        ec = std::exp(sigma * h);
        es = h * ec;
    }
    return {ec + es * sigma, -es / p.L, es / p.C, ec - es * sigma};
}

} // namespace

double ExactSteadyStatePeak(const CircuitParameters& p)
{
    const std::string values = " (R = " + detail::ShortText(p.R) + ", C = " + detail::ShortText(p.C) +
                               ", L = " + detail::ShortText(p.L) + ", f = " + detail::ShortText(p.f) + ").";
    if (!(p.f > 0.0) || !std::isfinite(p.f))
        throw Fault(FaultKind::InvalidArgument, "nella soluzione esatta: f deve essere positiva e finita" + values);
    if (!(p.R > 0.0) || !(p.L > 0.0) || !(p.C > 0.0))
        throw Fault(FaultKind::InvalidArgument,
                    "nella soluzione esatta: il circuito ha un regime solo con R, L e C positive" + values);
    const double h = 0.5 / p.f;
    const Matrix M = HalfPeriodMap(p, h);
    // The period-start state x0 = (I + M)⁻¹ M (0, E): the high half from it ends where the low half, mirrored, begins.
    const double mx = M.b * p.E, my = M.d * p.E;
    const double det = (1.0 + M.a) * (1.0 + M.d) - M.b * M.c;
    const double i0 = ((1.0 + M.d) * mx - M.b * my) / det;
    const double v0 = ((1.0 + M.a) * my - M.c * mx) / det;
    const HalfPeriodCurrent current(p, i0, v0 - p.E);

    // The low half carries the high half's current with its sign turned, so one half holds the peak.
    const double rings = current.Omega() * h / 3.141592653589793;
    const std::size_t samples = std::clamp<std::size_t>(static_cast<std::size_t>(16.0 * std::min(rings, 1e5)), 256, 1'600'000);
    std::size_t best = 0;
    double bestValue = -1.0;
    for (std::size_t k = 0; k <= samples; ++k) {
        const double value = std::abs(current(h * static_cast<double>(k) / static_cast<double>(samples)));
        if (value > bestValue) {
            bestValue = value;
            best = k;
        }
    }
    double lo = h * static_cast<double>(best == 0 ? 0 : best - 1) / static_cast<double>(samples);
    double hi = h * static_cast<double>(std::min(best + 1, samples)) / static_cast<double>(samples);
    for (int r = 0; r < kRefinements && hi > lo; ++r) {
        const double t1 = hi - (hi - lo) * kInverseGolden, t2 = lo + (hi - lo) * kInverseGolden;
        if (std::abs(current(t1)) >= std::abs(current(t2)))
            hi = t2;
        else
            lo = t1;
    }
    const double peak = std::max(bestValue, std::abs(current((lo + hi) / 2.0)));
    return detail::Finite(peak, [&] { return "nella soluzione esatta: il picco supera l'intervallo dei numeri double" + values; });
}

} // namespace rlc
