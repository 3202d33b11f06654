#pragma once

/// The harmonics of the source, the current and the two voltages at steady state, exact and simulated, with the current's distortion.

#include "core/circuit_parameters.h"
#include "simulation/period_stepper.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rlc {

/// Harmonics shown when none are asked for.
inline constexpr std::int32_t kDefaultHarmonics = 15;

/// One harmonic k of the steady state: every value its peak amplitude (k = 0: the mean).
struct SpectrumLine {
    std::int32_t k = 0;
    double f = 0.0;                         // Hz, k·f
    double e = 0.0;                         // V: 2E/(kπ) at odd k, 0 at even k > 0, E/2 at k = 0
    double iserieExact = 0.0;               // A: the harmonic of e over the circuit's impedance at k·f
    std::optional<double> iserieSimulated;  // A: the DFT bin k of the simulated period; empty where it faulted
    double vCExact = 0.0;                   // V
    double vLExact = 0.0;                   // V

    bool operator==(const SpectrumLine&) const = default;
};

/// How far a current is from a sinusoid over the harmonics 1 … K.
struct HarmonicDistortion {
    double thd = 0.0;              // √(I₂² + … + I_K²) / I₁
    double fundamentalShare = 0.0; // I₁ / √(I₁² + … + I_K²)

    bool operator==(const HarmonicDistortion&) const = default;
};

/// The spectrum of one circuit at steady state, k = 0 … K.
struct Spectrum {
    CircuitParameters parameters;
    std::int32_t K = 0;
    std::vector<SpectrumLine> lines;             // k = 0 … K
    HarmonicDistortion exact;                    // of the exact current
    std::optional<HarmonicDistortion> simulated; // of the simulated current; empty where the simulation faulted
    std::optional<std::string> simulationFault;  // the simulation's fault, where it faulted
    double exactPeak = 0.0;                      // A: the circuit's steady-state peak of |iserie|
    std::optional<double> simulatedPeak;         // A: what a compute command prints
    double estimate = 0.0;                       // A: the main window's estimate of the peak, |2E/(πR)|
};

/// Returns the exact harmonics k = 0 … K of e, iserie, vC and vL from the circuit's impedance, iserieSimulated left
/// empty; raises the exact solution's Fault where the circuit has no steady state, and InvalidArgument for K < 0.
std::vector<SpectrumLine> ExactHarmonics(const CircuitParameters& parameters, std::int32_t K);

/// Returns the peak amplitudes of bins 0 … K of the DFT of one period of samples (bin 0: the mean), K·N operations.
std::vector<double> DftAmplitudes(std::span<const double> period, std::int32_t K);

/// Returns the distortion of amplitudes indexed by k (element 0, the mean, plays no part); 0 and 0 where all are 0.
HarmonicDistortion DistortionOf(std::span<const double> amplitudes);

/// Raises an InvalidArgument Fault, naming the bounds, unless 1 ≤ K ≤ N / 2.
void CheckHarmonicCount(std::int32_t K, std::int32_t N);

/// Computes the exact spectrum and, from a steady-state run as a compute command runs it, the simulated current's;
/// a fault of the simulation is kept in the result, a fault of the exact solution or of K is raised; a cancel raises Cancelled.
Spectrum ComputeSpectrum(const CircuitParameters& parameters, std::int32_t K, const ProgressCallback& progress = {});

namespace detail {

/// Returns cos(2π m / N) and sin(2π m / N) from +, -, ×, ÷ alone, which round alike on every IEEE 754 machine, so that
/// the page's engine finds the same bits as the native one; within 2e-16 of the true values.
std::pair<double, double> UnitRoot(std::int64_t m, std::int64_t N);

} // namespace detail

/// The header of the spectrum's CSV.
inline constexpr std::string_view kSpectrumCsvHeader =
    "k,f [Hz],e [V],iserie esatta [A],iserie simulata [A],vC esatta [V],vL esatta [V]";

/// Returns the spectrum's CSV: the header and one row a harmonic, k = 0 … K, in the shortest digits that read back to
/// the same double, the simulated cell empty where the simulation faulted; lines end with \n.
std::string SpectrumCsv(const Spectrum& spectrum);

} // namespace rlc
