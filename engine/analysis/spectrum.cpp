#include "analysis/spectrum.h"

#include "core/fault.h"
#include "core/sample_buffers.h"
#include "platform/portable.h"
#include "simulation/exact_solution.h"

#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <tuple>
#include <utility>

namespace rlc {

namespace {

double SquareWaveHarmonic(double E, std::int32_t k)
{
    if (k == 0)
        return E / 2.0; // the mean keeps its sign
    return k % 2 == 0 ? 0.0 : 2.0 * std::abs(E) / (k * std::numbers::pi);
}

// The page's engine is the same code compiled to WebAssembly, whose C library rounds cos, sin and hypot otherwise than
// the native one; from +, -, ×, ÷ and √ alone, which IEEE 754 rounds alike everywhere, the spectrum is the same bits
// on both.

// The cosine and sine of x in [-π/4, π/4], from their Taylor series in Horner's form: the first term left out is
// below 1e-24 of the sum.
constexpr int kSeriesTerms = 11;

constexpr std::array<double, kSeriesTerms + 1> SeriesFactors(int offset)
{
    std::array<double, kSeriesTerms + 1> factors{};
    for (int n = 1; n <= kSeriesTerms; ++n)
        factors[static_cast<std::size_t>(n)] = 1.0 / ((2.0 * n - 1.0 + offset) * (2.0 * n + offset));
    return factors;
}

std::pair<double, double> CosSinNearZero(double x)
{
    static constexpr std::array<double, kSeriesTerms + 1> kCosine = SeriesFactors(0), kSine = SeriesFactors(1);
    const double z = x * x;
    double c = 1.0, s = 1.0;
    for (std::size_t n = kSeriesTerms; n >= 1; --n) {
        c = 1.0 - z * kCosine[n] * c;
        s = 1.0 - z * kSine[n] * s;
    }
    return {c, x * s};
}

// √(a² + b²) without overflow or underflow in the squares.
double Magnitude(double a, double b)
{
    a = std::abs(a);
    b = std::abs(b);
    if (a < b)
        std::swap(a, b);
    if (a == 0.0 || !std::isfinite(a))
        return a + b;
    const double r = b / a;
    return a * std::sqrt(1.0 + r * r);
}

} // namespace

std::pair<double, double> detail::UnitRoot(std::int64_t m, std::int64_t N)
{
    // The nearest quarter turn q to m / N, exactly in integers, and the rest of the angle, within an eighth of a turn.
    m %= N;
    const std::int64_t q = (4 * m + N / 2) / N;
    const double x = (std::numbers::pi / 2.0) * static_cast<double>(4 * m - q * N) / static_cast<double>(N);
    const auto [c, s] = CosSinNearZero(x);
    switch (q % 4) {
    case 0: return {c, s};
    case 1: return {-s, c};
    case 2: return {-c, -s};
    default: return {s, -c};
    }
}

namespace {

void AppendNumber(std::string& row, double value)
{
    std::array<char, 32> digits{};
    row.append(digits.data(), detail::WriteShortest(digits.data(), digits.data() + digits.size(), value));
}

} // namespace

void CheckHarmonicCount(std::int32_t K, std::int32_t N)
{
    if (K < 1 || K > N / 2)
        throw Fault(FaultKind::InvalidArgument,
                    "nel numero di armoniche: K = " + std::to_string(K) + " deve andare da 1 a N / 2 = " +
                        std::to_string(N / 2) + " (N = " + std::to_string(N) + ").");
}

std::vector<SpectrumLine> ExactHarmonics(const CircuitParameters& p, std::int32_t K)
{
    if (K < 0)
        throw Fault(FaultKind::InvalidArgument, "nel numero di armoniche: K = " + std::to_string(K) + " è negativo.");
    // The exact solution names the circuits without a steady state, where no harmonic settles.
    static_cast<void>(ExactSolution(p).SteadyStateStart());
    std::vector<SpectrumLine> lines(static_cast<std::size_t>(K) + 1);
    for (std::int32_t k = 0; k <= K; ++k) {
        SpectrumLine& line = lines[static_cast<std::size_t>(k)];
        line.k = k;
        line.f = k * p.f;
        line.e = SquareWaveHarmonic(p.E, k);
        if (k == 0) {
            // At DC the capacitor holds the whole mean and no current flows.
            line.vCExact = line.e;
            continue;
        }
        if (line.e == 0.0)
            continue;
        const double w = 2.0 * std::numbers::pi * line.f;
        const double xL = w * p.L, xC = 1.0 / (w * p.C);
        line.iserieExact = line.e / Magnitude(p.R, xL - xC);
        line.vCExact = line.iserieExact * std::abs(xC);
        line.vLExact = line.iserieExact * std::abs(xL);
    }
    return lines;
}

std::vector<double> DftAmplitudes(std::span<const double> period, std::int32_t K)
{
    const std::size_t N = period.size();
    std::vector<double> amplitudes(static_cast<std::size_t>(K < 0 ? 0 : K) + 1, 0.0);
    if (N == 0)
        return amplitudes;
    // One table of the N roots of unity serves every bin: bin k at sample m takes the root of index k·m mod N.
    std::vector<double> cosine(N), sine(N);
    for (std::size_t m = 0; m < N; ++m)
        std::tie(cosine[m], sine[m]) = detail::UnitRoot(static_cast<std::int64_t>(m), static_cast<std::int64_t>(N));
    for (std::size_t k = 0; k < amplitudes.size(); ++k) {
        double re = 0.0, im = 0.0;
        std::size_t index = 0;
        const std::size_t stride = k % N;
        for (std::size_t m = 0; m < N; ++m) {
            re += period[m] * cosine[index];
            im -= period[m] * sine[index];
            index += stride;
            if (index >= N)
                index -= N;
        }
        // Bin 0 is the mean, with its sign; the others are peak amplitudes.
        amplitudes[k] = k == 0 ? re / static_cast<double>(N) : 2.0 * Magnitude(re, im) / static_cast<double>(N);
    }
    return amplitudes;
}

HarmonicDistortion DistortionOf(std::span<const double> amplitudes)
{
    double harmonics = 0.0;
    for (std::size_t k = 2; k < amplitudes.size(); ++k)
        harmonics += amplitudes[k] * amplitudes[k];
    const double first = amplitudes.size() > 1 ? amplitudes[1] : 0.0;
    const double all = std::sqrt(first * first + harmonics);
    if (all == 0.0)
        return {};
    return {first == 0.0 ? std::numeric_limits<double>::infinity() : std::sqrt(harmonics) / first, first / all};
}

Spectrum ComputeSpectrum(const CircuitParameters& parameters, std::int32_t K, const ProgressCallback& progress)
{
    CheckHarmonicCount(K, parameters.N);
    Spectrum spectrum;
    spectrum.parameters = parameters;
    spectrum.K = K;
    spectrum.lines = ExactHarmonics(parameters, K);
    spectrum.exactPeak = ExactSteadyStatePeak(parameters);
    spectrum.estimate = std::abs(2.0 * parameters.E / (std::numbers::pi * parameters.R));
    std::vector<double> exact(spectrum.lines.size());
    for (std::size_t k = 0; k < exact.size(); ++k)
        exact[k] = spectrum.lines[k].iserieExact;
    spectrum.exact = DistortionOf(exact);
    try {
        SampleBuffers buffers;
        spectrum.simulatedPeak = RunSteadyState(parameters, ComputeTimeStep(parameters), buffers, progress);
        // Samples 1 to N are one period, sample 1 at its start.
        const std::vector<double> simulated =
            DftAmplitudes(buffers.iserie().subspan(1, static_cast<std::size_t>(parameters.N)), K);
        for (std::size_t k = 0; k < simulated.size(); ++k)
            spectrum.lines[k].iserieSimulated = simulated[k];
        spectrum.simulated = DistortionOf(simulated);
    } catch (const Fault& fault) {
        spectrum.simulatedPeak.reset();
        spectrum.simulationFault = fault.what();
    }
    return spectrum;
}

std::string SpectrumCsv(const Spectrum& spectrum)
{
    std::string text(kSpectrumCsvHeader);
    text += '\n';
    for (const SpectrumLine& line : spectrum.lines) {
        text += std::to_string(line.k);
        for (const std::optional<double> value : {std::optional<double>(line.f), std::optional<double>(line.e),
                                                  std::optional<double>(line.iserieExact), line.iserieSimulated,
                                                  std::optional<double>(line.vCExact), std::optional<double>(line.vLExact)}) {
            text += ',';
            if (value)
                AppendNumber(text, *value);
        }
        text += '\n';
    }
    return text;
}

} // namespace rlc
