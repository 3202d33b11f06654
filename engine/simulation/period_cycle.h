#pragma once

/// Finds the first repeat of a run's period-start states exactly, for the stepper, the sweep and the transient graph.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace rlc {

/// Where a run's period-start states s_0, s_1, ... start repeating: s_(start + length) is s_start, and so on for ever.
struct PeriodCycle {
    std::int64_t start = 0;  // the first state that comes back
    std::int64_t length = 0; // periods between its returns
    bool remembered = false; // the states s_0 to s_(start + length − 1) are kept, so any state of the run can be given

    /// Returns the index at or below start + length − 1 whose state equals s_p, for p at or after start.
    std::int64_t Equivalent(std::int64_t p) const noexcept
    {
        return p < start + length ? p : start + (p - start) % length;
    }
};

/// Takes a run's period-start states one after the other, each as up to six 64-bit patterns, and tells the cycle at the
/// state that first repeats an earlier one: it remembers the first states (kMaxRemembered by default) in a hash table, and past them
/// goes on by Brent's method, which needs no memory and finds the cycle within a few of its lengths.
class PeriodCycleFinder {
public:
    /// States remembered before Brent's method takes over.
    static constexpr std::int64_t kMaxRemembered = std::int64_t{1} << 14;

    /// Makes a finder for states of `words` patterns that remembers at most `remembered` of them (none: Brent's method alone).
    explicit PeriodCycleFinder(std::size_t words, std::int64_t remembered = kMaxRemembered);

    /// Returns the most bytes a finder for states of `words` patterns holds.
    static std::uint64_t MaxBytes(std::size_t words) noexcept;

    /// Forgets every state, keeping its memory, for a new run that starts from `initial` (its state s_0).
    void Restart(std::span<const std::uint64_t> initial);

    /// Takes the state after one more period; returns the cycle once this state is one seen before, and nothing until then.
    std::optional<PeriodCycle> Next(std::span<const std::uint64_t> state);

    /// Returns remembered state s_p (p within the states remembered).
    std::span<const std::uint64_t> State(std::int64_t p) const noexcept;

    /// Returns the states taken so far, s_0 and one that closed a cycle included.
    std::int64_t count() const noexcept { return m_count; }

private:
    std::size_t Slot(std::span<const std::uint64_t> state) const noexcept;
    bool Same(std::int64_t p, std::span<const std::uint64_t> state) const noexcept;
    void Remember(std::span<const std::uint64_t> state);
    void Grow();
    void SaveForBrent(std::span<const std::uint64_t> state, std::int64_t p);

    std::size_t m_words;
    std::int64_t m_remembered; // the most states kept
    std::vector<std::uint64_t> m_states; // the remembered states, m_words patterns each
    std::vector<std::uint32_t> m_table;  // open addressing: index + 1 of a remembered state, 0 for a free slot
    std::int64_t m_count = 0;
    // Brent's method, once the memory is full: the state saved at the last power of two and the periods since.
    std::vector<std::uint64_t> m_saved;
    std::int64_t m_savedAt = 0, m_power = 1, m_length = 0;
};

} // namespace rlc
