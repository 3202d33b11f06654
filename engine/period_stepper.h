#pragma once

#include "circuit_parameters.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace rlc {

/// The four sample buffers of one period, each indexed 0 to N + 1.
class SampleBuffers {
public:
    SampleBuffers() = default;
    /// Copies the four buffers, raising a Fault if the memory cannot be had.
    SampleBuffers(const SampleBuffers& other);
    /// Replaces these buffers by a copy of `other`, raising a Fault if the memory cannot be had.
    SampleBuffers& operator=(const SampleBuffers& other);
    /// Takes the buffers of `other`, which is left with none.
    SampleBuffers(SampleBuffers&& other) noexcept;
    /// Releases these buffers and takes those of `other`, which is left with none.
    SampleBuffers& operator=(SampleBuffers&& other) noexcept;
    ~SampleBuffers() = default;

    /// Releases the old buffers and allocates four new ones of N + 2 zeros, raising a Fault if that cannot be done.
    void Reallocate(std::int32_t N);

    /// Returns the number of elements in each buffer.
    std::size_t size() const noexcept { return m_size; }

    /// Returns the source voltage of each sample.
    std::span<const double> e() const noexcept { return {m_e.get(), m_size}; }
    /// Returns the series current of each sample.
    std::span<const double> iserie() const noexcept { return {m_iserie.get(), m_size}; }
    /// Returns the capacitor voltage of each sample.
    std::span<const double> vC() const noexcept { return {m_vC.get(), m_size}; }
    /// Returns the inductor voltage of each sample.
    std::span<const double> vL() const noexcept { return {m_vL.get(), m_size}; }

    /// Returns the source voltages for writing.
    std::span<double> e() noexcept { return {m_e.get(), m_size}; }
    /// Returns the series currents for writing.
    std::span<double> iserie() noexcept { return {m_iserie.get(), m_size}; }
    /// Returns the capacitor voltages for writing.
    std::span<double> vC() noexcept { return {m_vC.get(), m_size}; }
    /// Returns the inductor voltages for writing.
    std::span<double> vL() noexcept { return {m_vL.get(), m_size}; }

    /// Tells whether both hold buffers of the same size with equal elements.
    friend bool operator==(const SampleBuffers& a, const SampleBuffers& b) noexcept;

private:
    struct Free {
        void operator()(double* p) const noexcept { std::free(p); }
    };
    // calloc'ed: the kernel's zero pages are touched only when the simulation first writes them.
    using Storage = std::unique_ptr<double[], Free>;

    void Release() noexcept;

    Storage m_e, m_iserie, m_vC, m_vL;
    std::size_t m_size = 0;
};

/// Tells the bytes of memory the machine can still give, or nothing where it cannot tell.
using AvailableMemoryProbe = std::function<std::optional<std::uint64_t>()>;

/// Replaces the probe the buffers consult before they grow and returns the previous one; an empty one restores the system's.
AvailableMemoryProbe SetAvailableMemoryProbe(AvailableMemoryProbe probe);

/// Raises OutOfMemory when `bytes` more would take more than three quarters of the memory the machine can give; `context` ends the message.
void CheckMemory(std::uint64_t bytes, std::string_view purpose, std::string_view context = ".");

/// Raised out of a run whose progress callback asked it to stop.
class Cancelled : public std::exception {
public:
    /// Returns a short description, for logs of tests.
    const char* what() const noexcept override { return "simulazione annullata"; }
};

/// Told the periods done (with a fraction for the one under way) and the periods in all; returns false to stop.
using ProgressCallback = std::function<bool(double periodsDone, std::int64_t periodsTotal)>;

/// Called after period k of a transient run with that period's peak current.
using PeriodDoneCallback = std::function<void(std::int32_t k, double iseriePicco)>;

/// Advances the buffers by one period of the square wave from the state at sample 1; `period` only labels faults.
void SimulatePeriod(const CircuitParameters& parameters, double dt, SampleBuffers& buffers, std::int64_t period = 0);

/// Returns the largest magnitude of the series current over samples 1 to N.
double FindPeakCurrent(const SampleBuffers& buffers, std::int32_t N);

/// Restarts from rest, simulates 100 × NP periods and returns the peak current of the last one, skipping whole cycles once the period-start state repeats.
double RunSteadyState(const CircuitParameters& parameters, double dt, SampleBuffers& buffers,
                      const ProgressCallback& progress = {});

/// Restarts from rest and simulates NP periods, calling `onPeriodDone` after each; returns the last peak, if any period ran;
/// a Fault in period k >= 2 leaves the buffers bit for bit as after period k - 1 before it propagates.
std::optional<double> RunTransient(const CircuitParameters& parameters, double dt, SampleBuffers& buffers,
                                   const PeriodDoneCallback& onPeriodDone, const ProgressCallback& progress = {});

namespace detail {

/// One of the four sample buffers.
enum class Buffer { e, iserie, vC, vL };

/// One element of the sample buffers.
struct Element {
    Buffer buffer;
    std::int32_t index;
};

/// Returns the elements a period of N samples reads before it writes them, or nothing where N leaves that unproven.
std::optional<std::span<const Element>> PeriodReads(std::int32_t N) noexcept;

} // namespace detail

} // namespace rlc
