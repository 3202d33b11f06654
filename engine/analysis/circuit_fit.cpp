/*
 * Fits E, R, L and C to measurements of the circuit's steady state, either a waveform over time or
 * readings at several frequencies. FitCircuit checks its input, finds a starting shift for a
 * waveform, makes sure the data can fix the free values, runs Eigen's Levenberg-Marquardt search,
 * then turns the final Jacobian into uncertainties. FitProblem is the functor between the two: it
 * maps the solver's variables to a circuit and returns scaled residuals and their derivatives. A
 * failed or cancelled model evaluation is recorded in it and reported as a negative return, which
 * FitCircuit raises as a FitError once the solver has given control back.
 */
#include "analysis/circuit_fit.h"

#include "core/fault.h"
#include "core/checked_math.h"
#include "core/number_text.h"
#include "simulation/exact_solution.h"

#include <Eigen/Dense>
#include <unsupported/Eigen/NonLinearOptimization>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace rlc {

namespace {

// Returns a reference, so that the same switch serves to read a value and to write it. C leaves
// the switch and is returned at the end, which gives every path a return.
double& ValueOf(CircuitParameters& circuit, FitParameter parameter)
{
    switch (parameter) {
    case FitParameter::E:
        return circuit.E;
    case FitParameter::R:
        return circuit.R;
    case FitParameter::L:
        return circuit.L;
    case FitParameter::C:
        break;
    }
    return circuit.C;
}

// The cast only borrows the switch above: the value is read and copied out, and the circuit is not
// written.
double ValueOf(const CircuitParameters& circuit, FitParameter parameter)
{
    return ValueOf(const_cast<CircuitParameters&>(circuit), parameter);
}

/// The RMS of the steady-state current over a period, from samples of the closed form: the current is continuous
/// and periodic, so the mean of its squares at equal steps converges fast.
double SteadyStateRms(const ExactSolution& solution, double f)
{
    // The step follows from f, so that 1024 steps make one whole period: at 50 Hz it is 1/51200 s,
    // about 19.5 µs. A span that was not a whole period would bias the mean.
    constexpr std::size_t kSamples = 1024;
    std::array<double, kSamples> current{};
    solution.SampleSteadyState(1.0 / (f * static_cast<double>(kSamples)), current);
    double sum = 0.0;
    for (const double i : current)
        sum += i * i;
    return std::sqrt(sum / static_cast<double>(kSamples));
}

/// The factor from the series current to the value as read: through the measuring resistor and the probe.
double ReadingScale(const FitMeasurements& measurements, const FitSetup& setup)
{
    // With a 10 ohm resistor and a probe factor of 1, 0.1 A reads as 1 V; with a factor of 10 it
    // reads as 0.1 V. The probe factor divides current readings too.
    return (measurements.resistorVoltage ? setup.measuringResistor : 1.0) / setup.probeFactor;
}

/// The least-squares problem in the solver's variables: ln(p/p0) for R, L and C (which stay positive), E/E0 for E,
/// and the shift in periods; residuals (y − model)/σ over the points included.
class FitProblem {
public:
    using Scalar = double;
    using InputType = Eigen::VectorXd;
    using ValueType = Eigen::VectorXd;
    using JacobianType = Eigen::MatrixXd;
    // Dynamic tells Eigen to ask inputs() and values() for the sizes at run time.
    enum { InputsAtCompileTime = Eigen::Dynamic, ValuesAtCompileTime = Eigen::Dynamic };

    FitProblem(const FitMeasurements& measurements, const FitSetup& setup, const FitProgress& progress)
        : m_measurements(measurements), m_setup(setup), m_progress(progress), m_scale(ReadingScale(measurements, setup))
    {
        // The order in which the values are pushed here is the order of the variables in x, of the
        // Jacobian's columns and of the covariance's rows.
        for (const FitParameter p : kFitParameters)
            if (setup.free[static_cast<std::size_t>(p)])
                m_free.push_back(p);
        // Indices into the full arrays are kept, so residual k belongs to measurement m_points[k].
        // An empty inclusion list takes every point.
        for (std::size_t i = 0; i < measurements.x.size(); ++i)
            if (measurements.included.empty() || measurements.included[i])
                m_points.push_back(i);
        m_weighted = !measurements.uncertainty.empty();
        if (!m_weighted) {
            // One σ for every point, of the data's size, so that the solver's tolerances mean the same for any unit.
            double sum = 0.0;
            for (const std::size_t i : m_points)
                sum += measurements.y[i] * measurements.y[i];
            // The RMS of the included values: readings of 3 and 4 give √12.5, about 3.54.
            m_sigma = m_points.empty() ? 1.0 : std::sqrt(sum / static_cast<double>(m_points.size()));
            // Written as a negation so that a NaN is caught along with zero; readings that are all
            // zero would otherwise make every residual a division by zero.
            if (!(m_sigma > 0.0))
                m_sigma = 1.0;
        }
    }

    // A waveform adds one variable, the shift, which is the last in x.
    int inputs() const { return static_cast<int>(m_free.size()) + (m_measurements.waveform ? 1 : 0); }
    int values() const { return static_cast<int>(m_points.size()); }
    bool waveform() const { return m_measurements.waveform; }
    const std::vector<FitParameter>& free() const { return m_free; }
    const std::vector<std::size_t>& points() const { return m_points; }
    bool weighted() const { return m_weighted; }
    int evaluations() const { return m_evaluations; }
    const std::string& fault() const { return m_fault; }
    bool cancelled() const { return m_cancelled; }

    /// The circuit and the shift the variables stand for.
    CircuitParameters Circuit(const Eigen::VectorXd& x) const
    {
        // Starting from the setup's circuit keeps the values that are not free, and f, as they
        // were given.
        CircuitParameters circuit = m_setup.circuit;
        for (std::size_t k = 0; k < m_free.size(); ++k) {
            const double start = ValueOf(m_setup.circuit, m_free[k]);
            const auto xk = x[static_cast<Eigen::Index>(k)];
            // The exponential keeps R, L and C above zero for any finite variable: from 100 ohm,
            // 0.1 gives about 110.5 ohm. E is scaled linearly instead, so it may be negative. The
            // starting values correspond to 1 for E and 0 for the others.
            ValueOf(circuit, m_free[k]) = m_free[k] == FitParameter::E ? start * xk : start * std::exp(xk);
        }
        return circuit;
    }
    double Shift(const Eigen::VectorXd& x) const
    {
        // From periods to seconds: 0.25 at 50 Hz is 5 ms. Readings by frequency have no phase,
        // hence zero.
        return m_measurements.waveform ? x[x.size() - 1] / m_setup.circuit.f : 0.0;
    }

    /// The derivative of each physical value (and of the shift, last) by its variable at x.
    Eigen::VectorXd Scales(const Eigen::VectorXd& x) const
    {
        // The derivative of p0·exp(x) is the value itself, so R, L and C use the circuit at x,
        // while E0·x has the constant derivative E0.
        const CircuitParameters circuit = Circuit(x);
        Eigen::VectorXd d(inputs());
        for (std::size_t k = 0; k < m_free.size(); ++k)
            d[static_cast<Eigen::Index>(k)] = m_free[k] == FitParameter::E ? m_setup.circuit.E : ValueOf(circuit, m_free[k]);
        if (m_measurements.waveform)
            d[d.size() - 1] = 1.0 / m_setup.circuit.f;
        return d;
    }

    // Takes the index of the measurement, not of the residual. Without uncertainties the index is
    // ignored and all points share one σ.
    double Sigma(std::size_t i) const { return m_weighted ? m_measurements.uncertainty[i] : m_sigma; }

    /// The model at every point, included or not, in the unit of the values read.
    std::vector<double> Model(const CircuitParameters& circuit, double shift) const
    {
        std::vector<double> model(m_measurements.x.size());
        if (m_measurements.waveform) {
            const ExactSolution solution(circuit);
            for (std::size_t i = 0; i < model.size(); ++i)
                model[i] = m_scale * solution.SteadyStateAt(m_measurements.x[i] + shift).iserie;
        } else {
            // PeakModel has already applied the reading scale, which the waveform branch applies
            // itself.
            for (std::size_t i = 0; i < model.size(); ++i)
                model[i] = PeakModel(circuit, m_measurements.x[i]);
        }
        return model;
    }

    // The circuit is taken by value because its f is replaced by the frequency of the reading;
    // each frequency therefore needs a solution of its own.
    double PeakModel(CircuitParameters circuit, double f) const
    {
        circuit.f = f;
        const ExactSolution solution(circuit);
        switch (m_setup.reading) {
        case ReadingKind::Peak:
            break;
        case ReadingKind::PeakToPeak:
            // The steady state repeats a half period later with the opposite current: from −peak to +peak.
            return 2.0 * m_scale * solution.SteadyStatePeak();
        case ReadingKind::Rms:
            return m_scale * SteadyStateRms(solution, f);
        }
        return m_scale * solution.SteadyStatePeak();
    }

    // Eigen calls this with residuals already sized to values(). A negative return makes the
    // solver stop at once; the reason stays in m_cancelled or m_fault.
    int operator()(const Eigen::VectorXd& x, Eigen::VectorXd& residuals) const
    {
        if (!Continue())
            return -1;
        try {
            const CircuitParameters circuit = Circuit(x);
            const double shift = Shift(x);
            // All points of a waveform share one circuit and one f, so the solution is built once,
            // outside the loop. It stays empty for readings by frequency, and that selects the
            // model below.
            std::optional<ExactSolution> solution;
            if (m_measurements.waveform)
                solution.emplace(circuit);
            for (std::size_t k = 0; k < m_points.size(); ++k) {
                const std::size_t i = m_points[k];
                const double model = solution ? m_scale * solution->SteadyStateAt(m_measurements.x[i] + shift).iserie
                                              : PeakModel(circuit, m_measurements.x[i]);
                residuals[static_cast<Eigen::Index>(k)] = (m_measurements.y[i] - model) / Sigma(i);
            }
            // Stored only after every point has succeeded, so that df can trust the pair: these
            // residuals belong to exactly this x.
            m_last = x;
            m_lastResiduals = residuals;
        } catch (const Fault& fault) {
            // The fault is kept as text instead of passing through the solver as an exception;
            // failIfStopped raises it later.
            m_fault = fault.what();
            return -1;
        }
        return 0;
    }

    /// Differences in the variables, forward while searching and central for the covariance, but for the shift,
    /// whose derivative is the current's slope vL/L.
    int df(const Eigen::VectorXd& x, Eigen::MatrixXd& jacobian) const
    {
        const Eigen::Index n = inputs();
        // The shift's column is left out of this count, since it has an analytic derivative and
        // needs no differences.
        const Eigen::Index circuitInputs = static_cast<Eigen::Index>(m_free.size());
        Eigen::VectorXd up(values()), down(values());
        Eigen::VectorXd atX;
        // Forward differences need the residuals at x itself. Central ones do not, nor does a fit
        // of the shift alone.
        if (!m_central && circuitInputs > 0) {
            if (m_last.size() == x.size() && m_last == x) {
                // The solver has usually just evaluated x, which saves one pass over the model. A
                // copy is needed because each shifted evaluation below overwrites m_lastResiduals.
                atX = m_lastResiduals;
            } else {
                atX.resize(values());
                if (operator()(x, atX) < 0)
                    return -1;
            }
        }
        for (Eigen::Index k = 0; k < circuitInputs; ++k) {
            // A step in a logarithm is a relative change: 1e-6 moves 100 ohm by 1e-4 ohm. For E
            // the step grows with the variable once that exceeds 1, so it is not lost in rounding.
            // Central differences have a smaller truncation error and can afford the larger step,
            // which lessens rounding noise.
            const double h = (m_central ? 1e-6 : 1e-7) *
                             (m_free[static_cast<std::size_t>(k)] == FitParameter::E ? std::max(1.0, std::abs(x[k])) : 1.0);
            Eigen::VectorXd shifted = x;
            shifted[k] = x[k] + h;
            if (operator()(shifted, up) < 0)
                return -1;
            if (m_central) {
                shifted[k] = x[k] - h;
                if (operator()(shifted, down) < 0)
                    return -1;
                jacobian.col(k) = (up - down) / (2.0 * h);
            } else {
                jacobian.col(k) = (up - atX) / h;
            }
        }
        if (m_measurements.waveform) {
            try {
                const CircuitParameters circuit = Circuit(x);
                const ExactSolution solution(circuit);
                const double shift = Shift(x);
                for (std::size_t k = 0; k < m_points.size(); ++k) {
                    const std::size_t i = m_points[k];
                    // The inductor's law gives di/dt = vL/L. Dividing by f turns a derivative per
                    // second into one per period, the variable's unit, and the minus sign comes
                    // from the residual being y − model.
                    const double slope = solution.SteadyStateAt(m_measurements.x[i] + shift).vL / circuit.L;
                    jacobian(static_cast<Eigen::Index>(k), n - 1) = -m_scale * slope / circuit.f / Sigma(i);
                }
            } catch (const Fault& fault) {
                m_fault = fault.what();
                return -1;
            }
        }
        return 0;
    }

private:
    // Called at the start of every residual evaluation, including those df makes for its
    // differences. Progress is asked at every fourth one; a false answer cancels, and the flag is
    // never cleared, so all later evaluations fail too.
    bool Continue() const
    {
        ++m_evaluations;
        if (m_progress && m_evaluations % 4 == 0 && !m_progress(std::min(1.0, m_evaluations / kProgressScale)))
            m_cancelled = true;
        return !m_cancelled;
    }
    // Only sets the pace of the progress shown: evaluation 100 reports 0.25, and from 400 on it
    // stays at 1. It does not limit the search.
    static constexpr double kProgressScale = 400.0;

    // The measurements and the setup are referenced, not copied, so they must outlive the problem
    // and stay unchanged during the fit: m_points and m_sigma were derived from them once.
    const FitMeasurements& m_measurements;
    const FitSetup& m_setup;
    const FitProgress& m_progress;
    double m_scale;
    std::vector<FitParameter> m_free;
    std::vector<std::size_t> m_points;
    bool m_weighted = false;
    double m_sigma = 1.0;
    // Mutable because operator() and df are const and still have to count, cancel, record faults
    // and cache.
    mutable int m_evaluations = 0;
    mutable bool m_cancelled = false;
    mutable std::string m_fault;
    mutable Eigen::VectorXd m_last, m_lastResiduals; // the latest evaluation, which a forward difference starts from

public:
    /// Central differences from now on: for the Jacobian the covariance is taken from.
    void UseCentralDifferences() { m_central = true; }

private:
    // False during the search, where one extra evaluation for each free circuit value is enough;
    // true makes df spend two on each.
    bool m_central = false;
};

// The index after the last free circuit value is the shift, which is named by a phrase of its own
// in the messages.
std::string InputName(const FitProblem& problem, Eigen::Index k)
{
    if (static_cast<std::size_t>(k) < problem.free().size())
        return std::string(FitParameterName(problem.free()[static_cast<std::size_t>(k)]));
    return "lo sfasamento";
}

/// The covariance of the variables from the Jacobian of the weighted residuals, raising where the data cannot fix one.
Eigen::MatrixXd Covariance(const FitProblem& problem, const Eigen::MatrixXd& jacobian)
{
    // Only V is needed. RequireSetup guarantees more rows than columns, so there is one singular
    // value for each variable, and Eigen sorts them in decreasing order.
    const Eigen::JacobiSVD<Eigen::MatrixXd> svd(jacobian, Eigen::ComputeThinV);
    const Eigen::VectorXd& s = svd.singularValues();
    const Eigen::Index last = s.size() - 1;
    // A smallest singular value this far below the largest means that some combination of the
    // variables leaves the model unchanged. With all four free this is so: doubling E, R and L and
    // halving C gives the same current. The negation also catches a Jacobian that is all zeros or
    // holds a NaN.
    if (!(s[last] > 1e-7 * s[0])) {
        // The values that move together without changing the model: the large components of the null direction.
        const Eigen::VectorXd null = svd.matrixV().col(last).cwiseAbs();
        std::vector<std::string> names;
        // The cut is relative to the largest component, which itself passes it, so the list has at
        // least one name.
        for (Eigen::Index k = 0; k < null.size(); ++k)
            if (null[k] > 0.1 * null.maxCoeff())
                names.push_back(InputName(problem, k));
        std::string list = names.front();
        // Commas between the names and "e" before the last: "E, R, L e C".
        for (std::size_t k = 1; k < names.size(); ++k)
            list += (k + 1 == names.size() ? " e " : ", ") + names[k];
        // A waveform is sampled at one f: what it lacks is samples at other times.
        throw FitError("i dati non bastano a fissare " + std::string(names.size() > 1 ? "insieme " : "") + list +
                       ": cambiandoli in un certo modo il modello non cambia (servono punti " +
                       (problem.waveform() ? "a tempi diversi" : "a frequenze diverse") + ", o meno valori liberi)");
    }
    // This is the inverse of JᵀJ, written as V·S⁻²·Vᵀ. Going through the singular values avoids
    // forming JᵀJ, which would square the condition number. The check above keeps the division
    // away from zero.
    const Eigen::MatrixXd v = svd.matrixV();
    return v * s.cwiseInverse().cwiseAbs2().asDiagonal() * v.transpose();
}

/// The shift, in periods, whose waveform best matches the data's shape at the starting circuit: the peak of the
/// correlation over a grid, which the solver then refines.
double StartingShift(const FitProblem& problem, const FitMeasurements& measurements, const CircuitParameters& circuit)
{
    const ExactSolution solution(circuit);
    // Thins long records, since the grid visits the points 64 times: 2000 points give a stride of
    // 3 and 667 points used. Fewer than 1024 points are all used.
    const std::size_t stride = std::max<std::size_t>(1, problem.points().size() / 512);
    constexpr int kGrid = 64;
    double best = 0.0, bestScore = -1.0;
    for (int g = 0; g < kGrid; ++g) {
        const double periods = static_cast<double>(g) / kGrid;
        double yy = 0.0, ym = 0.0, mm = 0.0;
        for (std::size_t k = 0; k < problem.points().size(); k += stride) {
            const std::size_t i = problem.points()[k];
            const double m = solution.SteadyStateAt(measurements.x[i] + periods / circuit.f).iserie;
            yy += measurements.y[i] * measurements.y[i];
            ym += measurements.y[i] * m;
            mm += m * m;
        }
        // The part of the data's sum of squares that the waveform explains at its best amplitude,
        // so a wrong starting amplitude does not matter. A negative correlation scores zero,
        // because it would match the current upside down, half a period off.
        const double score = ym > 0.0 && mm > 0.0 ? ym * ym / mm : 0.0;
        // The score starts at -1, so the first grid step is accepted even if it scores zero; equal
        // scores keep the smallest shift.
        if (score > bestScore) {
            bestScore = score;
            best = periods;
        }
        (void)yy;
    }
    return best;
}

// Runs before any model is computed. Of the circuit values it checks only the free ones, as the
// starting points of the variables.
void RequireSetup(const FitMeasurements& measurements, const FitSetup& setup, const FitProblem& problem)
{
    if (problem.free().empty() && !measurements.waveform)
        throw FitError("nessun valore libero: scegliere almeno uno fra E, R, L e C");
    for (const FitParameter p : problem.free()) {
        const double v = ValueOf(setup.circuit, p);
        // A start of zero could never move, since both maps multiply the starting value. E may be
        // negative, R, L and C may not, and the negated tests refuse NaN as well.
        if (p == FitParameter::E ? !(v != 0.0 && std::isfinite(v)) : !(v > 0.0 && std::isfinite(v)))
            throw FitError("il valore di partenza di " + std::string(FitParameterName(p)) + " (" +
                           detail::ShortText(v) +
                           (p == FitParameter::E ? ") deve essere diverso da zero" : ") deve essere maggiore di zero"));
    }
    if (measurements.resistorVoltage && !(setup.measuringResistor > 0.0))
        throw FitError("la resistenza di misura deve essere maggiore di zero");
    if (!(setup.probeFactor > 0.0))
        throw FitError("il fattore della sonda deve essere maggiore di zero");
    // Needed for a waveform only, whose shift is divided by f; readings bring their own
    // frequencies.
    if (measurements.waveform && !(setup.circuit.f > 0.0))
        throw FitError("la frequenza f deve essere maggiore di zero");
    // One point more than the variables leaves at least one degree of freedom, by which the
    // residual variance is divided: three variables need four points.
    const auto needed = static_cast<std::size_t>(problem.inputs()) + 1;
    if (problem.points().size() < needed)
        throw FitError("troppo pochi punti: " + std::to_string(problem.points().size()) + " nel fit per " +
                       std::to_string(problem.inputs()) + (problem.inputs() == 1 ? " valore libero" : " valori liberi") +
                       ", ne servono almeno " + std::to_string(needed));
}

} // namespace

std::string_view FitParameterName(FitParameter parameter) noexcept
{
    // Indexed by the enumerator's value, so the order here and in the units below must follow the
    // enum.
    static constexpr std::array<std::string_view, 4> names = {"E", "R", "L", "C"};
    return names[static_cast<std::size_t>(parameter)];
}

std::string_view FitParameterUnit(FitParameter parameter) noexcept
{
    static constexpr std::array<std::string_view, 4> units = {"V", "ohm", "H", "F"};
    return units[static_cast<std::size_t>(parameter)];
}

// Accepts lists such as "R, L": blanks around a name are dropped, case matters, and a repeated
// name has no further effect. One unknown or empty name refuses the whole list, so "R,,L", "R,"
// and an empty text all give nullopt.
std::optional<std::array<bool, 4>> ParseFitParameters(std::string_view list)
{
    std::array<bool, 4> free{};
    bool any = false;
    while (true) {
        const std::size_t comma = list.find(',');
        // Without a comma the count is npos, and the name is all that remains.
        std::string_view name = list.substr(0, comma);
        while (!name.empty() && name.front() == ' ')
            name.remove_prefix(1);
        while (!name.empty() && name.back() == ' ')
            name.remove_suffix(1);
        bool known = false;
        for (const FitParameter p : kFitParameters)
            if (name == FitParameterName(p)) {
                free[static_cast<std::size_t>(p)] = known = any = true;
            }
        if (!known)
            return std::nullopt;
        if (comma == std::string_view::npos)
            break;
        list.remove_prefix(comma + 1);
    }
    return any ? std::optional(free) : std::nullopt;
}

std::vector<std::string> DescribeFit(const FitResult& result, const FitMeasurements& measurements)
{
    const auto withUncertainty = [](const FitValue& v) {
        return FormatNumber(v.value, NumberFormat::Scientific4) + " ± " +
               FormatNumber(v.uncertainty, NumberFormat::Scientific1);
    };
    std::vector<std::string> lines;
    // Values that were held fixed have no entry in the result and get no line.
    for (const FitParameter p : kFitParameters)
        if (const auto& v = result.values[static_cast<std::size_t>(p)])
            lines.push_back(std::string(FitParameterName(p)) + " = " + withUncertainty(*v) + " " +
                            std::string(FitParameterUnit(p)));
    if (result.shift)
        lines.push_back("sfasamento = " + withUncertainty(*result.shift) + " s");
    // Without uncertainties FitCircuit sets chi2 to the degrees of freedom, so this line then
    // reads 1.00 and the scatter line that follows tells the quality of the fit.
    lines.push_back("chi2/gdl = " + FormatNumber(result.reducedChi2(), NumberFormat::Fixed2));
    if (!result.weighted)
        lines.push_back("dispersione dei residui = " + FormatNumber(result.scatter, NumberFormat::Scientific1) +
                        (measurements.resistorVoltage ? " V" : " A") + " (le misure non hanno incertezze: è la loro)");
    lines.push_back("fris = " + withUncertainty(result.fris) + " Hz");
    lines.push_back("Qris = " + withUncertainty(result.Qris));
    return lines;
}

// Undoes the resistor and the probe for every reading, included in the fit or not. A peak-to-peak
// value of 4 V across 10 ohm, with a probe factor of 1, becomes 0.2 A. The factor √2 for RMS
// readings holds for a sine, whereas the fit's own model takes the RMS from the sampled current.
// Missing uncertainties become 0.
std::vector<PeakCurrent> AsPeakCurrents(const FitMeasurements& measurements, const FitSetup& setup)
{
    double scale = 1.0 / ReadingScale(measurements, setup);
    if (setup.reading == ReadingKind::PeakToPeak)
        scale /= 2.0;
    else if (setup.reading == ReadingKind::Rms)
        scale *= std::numbers::sqrt2;
    std::vector<PeakCurrent> peaks;
    for (std::size_t k = 0; k < measurements.y.size(); ++k)
        peaks.push_back({measurements.y[k] * scale,
                         measurements.uncertainty.empty() ? 0.0 : measurements.uncertainty[k] * scale});
    return peaks;
}

// The model at a single x, in the unit of the readings: x is a time for a waveform, where the
// shift in seconds is added, and a frequency otherwise, where the shift is ignored.
double FitModelAt(const FitMeasurements& measurements, const FitSetup& setup, const CircuitParameters& circuit,
                  double x, double shift)
{
    const FitProblem problem(measurements, setup, {});
    if (measurements.waveform)
        return ReadingScale(measurements, setup) * ExactSolution(circuit).SteadyStateAt(x + shift).iserie;
    return problem.PeakModel(circuit, x);
}

// The order matters: input checks, starting point, rank check, search, then uncertainties at the
// solution. Only a fit that passes all of these returns a result; a stop on the way is raised as
// an error.
FitResult FitCircuit(const FitMeasurements& measurements, const FitSetup& setup, const FitProgress& progress)
{
    FitProblem problem(measurements, setup, progress);
    RequireSetup(measurements, setup, problem);

    Eigen::VectorXd x(problem.inputs());
    // These variables reproduce the starting circuit exactly: a factor of 1 for E and a logarithm
    // of 0 for the rest.
    for (std::size_t k = 0; k < problem.free().size(); ++k)
        x[static_cast<Eigen::Index>(k)] = problem.free()[k] == FitParameter::E ? 1.0 : 0.0;
    try {
        if (measurements.waveform)
            x[x.size() - 1] = StartingShift(problem, measurements, setup.circuit);
    } catch (const Fault& fault) {
        // The starting shift is the first use of a waveform's solution, so a fault here can only
        // come from the starting circuit and is reported as such.
        throw FitError(std::string("il circuito di partenza non ha un regime: ") + fault.what());
    }

    // A negative return does not say why, so the flags are read afterwards. Cancellation is tested
    // first.
    auto failIfStopped = [&problem] {
        if (problem.cancelled())
            throw FitError("adattamento annullato");
        if (!problem.fault().empty())
            throw FitError("il modello non si calcola: " + problem.fault());
    };
    Eigen::MatrixXd jacobian(problem.values(), problem.inputs());
    if (problem.df(x, jacobian) < 0)
        failIfStopped();
    // The result is dropped: the call is made for the error it raises.
    Covariance(problem, jacobian); // data that cannot fix a value are told before the search

    Eigen::LevenbergMarquardt<FitProblem, double> solver(problem);
    // With three variables the limit is 1600. Eigen counts its own calls of operator() against it,
    // not those inside df, so the total told in the message below can be higher.
    solver.parameters.maxfev = 400 * (problem.inputs() + 1);
    solver.parameters.xtol = 1e-10;
    solver.parameters.ftol = 1e-10;
    const auto status = solver.minimize(x);
    // Must come before the status is read: a cancelled or failed evaluation ends the search with a
    // status that neither test below looks for.
    failIfStopped();
    using Eigen::LevenbergMarquardtSpace::Status;
    if (status == Status::TooManyFunctionEvaluation)
        throw FitError("l'adattamento non converge dopo " + std::to_string(problem.evaluations()) +
                       " calcoli del modello: provare altri valori di partenza o meno valori liberi");
    if (status == Status::ImproperInputParameters)
        throw FitError("l'adattamento non può partire con questi dati");

    // Forward differences are accurate enough to steer the search, but their error would pass
    // straight into the uncertainties.
    problem.UseCentralDifferences();
    if (problem.df(x, jacobian) < 0)
        failIfStopped();
    Eigen::VectorXd residuals(problem.values());
    // Evaluated again because the last evaluations inside df were at shifted variables, not at the
    // solution.
    if (problem(x, residuals) < 0)
        failIfStopped();

    FitResult result;
    result.weighted = problem.weighted();
    result.chi2 = residuals.squaredNorm();
    result.degreesOfFreedom = problem.values() - problem.inputs();
    result.evaluations = problem.evaluations();
    // The rank is tested again here, as the values found may be poorly fixed even if the starting
    // ones were not.
    Eigen::MatrixXd covariance = Covariance(problem, jacobian);
    // Without uncertainties each point's σ is the one the residuals show, s² = Σ r² / dof.
    if (!result.weighted) {
        // Both uses of reducedChi2() must precede the replacement of chi2 below. The residuals
        // were divided by the common σ, so the scatter multiplies it back: σ = 2 with a reduced
        // chi2 of 0.01 gives 0.2 in the unit of the readings.
        covariance *= result.reducedChi2();
        result.scatter = problem.Sigma(0) * std::sqrt(result.reducedChi2());
        result.chi2 = result.degreesOfFreedom;
    }
    // For R, L and C the variables' variances are relative ones: at 100 ohm a variance of 1e-4
    // becomes an uncertainty of 1 ohm.
    const Eigen::VectorXd d = problem.Scales(x);
    covariance = d.asDiagonal() * covariance * d.asDiagonal(); // into the physical values
    result.circuit = problem.Circuit(x);
    for (std::size_t k = 0; k < problem.free().size(); ++k) {
        const auto index = static_cast<Eigen::Index>(k);
        result.values[static_cast<std::size_t>(problem.free()[k])] =
            FitValue{ValueOf(result.circuit, problem.free()[k]), std::sqrt(covariance(index, index))};
    }
    double shift = problem.Shift(x);
    if (measurements.waveform) {
        const double period = 1.0 / setup.circuit.f;
        // Rounds to the nearest whole period and removes it: 0.75 periods become -0.25. Whole
        // periods leave the steady state unchanged, and a constant offset does not affect the
        // uncertainty.
        shift -= period * std::floor(shift / period + 0.5); // the same alignment, within half a period of zero
        const Eigen::Index last = x.size() - 1;
        result.shift = FitValue{shift, std::sqrt(covariance(last, last))};
    }

    // fris = 1/(2π√(LC)) and Qris = √(L/C)/R: their logarithmic derivatives by L, C and R.
    const ResonanceFigures figures = ComputeResonance(result.circuit);
    // The gradients start at zero and stay so for E and the shift, on which neither figure
    // depends, and R enters Qris only.
    Eigen::VectorXd gf = Eigen::VectorXd::Zero(x.size()), gq = Eigen::VectorXd::Zero(x.size());
    for (std::size_t k = 0; k < problem.free().size(); ++k) {
        const FitParameter p = problem.free()[k];
        const double v = ValueOf(result.circuit, p);
        const auto index = static_cast<Eigen::Index>(k);
        if (p == FitParameter::L) {
            gf[index] = -0.5 * figures.fris / v;
            gq[index] = 0.5 * figures.Qris / v;
        } else if (p == FitParameter::C) {
            gf[index] = -0.5 * figures.fris / v;
            gq[index] = -0.5 * figures.Qris / v;
        } else if (p == FitParameter::R) {
            gq[index] = -figures.Qris / v;
        }
    }
    // The full covariance is used, so errors in L and C that move in opposite directions partly
    // cancel in fris. The floor at zero guards the root against a tiny negative sum from rounding.
    result.fris = {figures.fris, std::sqrt(std::max(0.0, gf.dot(covariance * gf)))};
    result.Qris = {figures.Qris, std::sqrt(std::max(0.0, gq.dot(covariance * gq)))};

    // Covers the excluded points too, so they can be compared with the fit. The residuals below
    // are in the unit of the readings, not divided by σ as the solver's are.
    result.model = problem.Model(result.circuit, shift);
    result.residuals.resize(result.model.size());
    for (std::size_t i = 0; i < result.model.size(); ++i)
        result.residuals[i] = measurements.y[i] - result.model[i];
    return result;
}

} // namespace rlc
