/*
 * Detects the first repeat in a sequence of bit-pattern states, in two stages. Restart takes the
 * first state and must run before Next, since it also builds the table that lookups probe. While
 * fewer states than the limit are held, Next searches the table and stores what is new; from then
 * on it compares each state with a single saved one. After Next has returned a cycle, Restart must
 * come before another Next: the closing state is counted but not stored, so later indexes would
 * not match.
 */
#include "simulation/period_cycle.h"

#include <algorithm>
#include <bit>

namespace rlc {

namespace {

// Must be a power of two, and doubling keeps it one, because slots are wrapped by masking with the
// size − 1.
constexpr std::size_t kFirstTableSize = 64; // slots; the table doubles whenever it is half full

std::uint64_t Mix(std::uint64_t x) noexcept
{
    // The finaliser of splitmix64: every input bit reaches every output bit.
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

} // namespace

PeriodCycleFinder::PeriodCycleFinder(std::size_t words, std::int64_t remembered)
    : m_words(words), m_remembered(std::clamp<std::int64_t>(remembered, 0, kMaxRemembered)), m_saved(words)
{
}

std::uint64_t PeriodCycleFinder::MaxBytes(std::size_t words) noexcept
{
    // Counts the full limit even for a finder told to remember fewer. The table ends at two slots
    // a state, so six words give 786432 + 131072 + 48 = 917552 bytes.
    const auto states = static_cast<std::uint64_t>(kMaxRemembered);
    return states * words * sizeof(std::uint64_t) + 2 * states * sizeof(std::uint32_t) + words * sizeof(std::uint64_t);
}

void PeriodCycleFinder::Restart(std::span<const std::uint64_t> initial)
{
    m_states.clear();
    m_table.assign(kFirstTableSize, 0);
    m_count = 0;
    if (m_remembered > 0)
        Remember(initial);
    else
        ++m_count;
    if (m_count >= m_remembered)
        SaveForBrent(initial, 0);
}

void PeriodCycleFinder::SaveForBrent(std::span<const std::uint64_t> state, std::int64_t p)
{
    std::copy_n(state.begin(), m_words, m_saved.begin());
    m_savedAt = p;
    m_power = 1;
    m_length = 0;
}

std::size_t PeriodCycleFinder::Slot(std::span<const std::uint64_t> state) const noexcept
{
    std::uint64_t h = 0;
    for (std::size_t w = 0; w < m_words; ++w)
        h = Mix(h ^ state[w]);
    return static_cast<std::size_t>(h) & (m_table.size() - 1);
}

bool PeriodCycleFinder::Same(std::int64_t p, std::span<const std::uint64_t> state) const noexcept
{
    return std::equal(state.begin(), state.begin() + static_cast<std::ptrdiff_t>(m_words), State(p).begin());
}

std::span<const std::uint64_t> PeriodCycleFinder::State(std::int64_t p) const noexcept
{
    return std::span(m_states).subspan(static_cast<std::size_t>(p) * m_words, m_words);
}

void PeriodCycleFinder::Remember(std::span<const std::uint64_t> state)
{
    // Growing comes before Slot because the slot depends on the table's size. Adding the 33rd
    // state finds 2 · 33 > 64 and doubles the table to 128, so a probe always meets a free slot.
    if (2 * (static_cast<std::size_t>(m_count) + 1) > m_table.size())
        Grow();
    m_states.insert(m_states.end(), state.begin(), state.begin() + static_cast<std::ptrdiff_t>(m_words));
    std::size_t slot = Slot(state);
    while (m_table[slot] != 0)
        slot = (slot + 1) & (m_table.size() - 1);
    m_table[slot] = static_cast<std::uint32_t>(m_count + 1);
    ++m_count;
}

void PeriodCycleFinder::Grow()
{
    m_table.assign(2 * m_table.size(), 0);
    for (std::int64_t p = 0; p < m_count; ++p) {
        std::size_t slot = Slot(State(p));
        while (m_table[slot] != 0)
            slot = (slot + 1) & (m_table.size() - 1);
        m_table[slot] = static_cast<std::uint32_t>(p + 1);
    }
}

std::optional<PeriodCycle> PeriodCycleFinder::Next(std::span<const std::uint64_t> state)
{
    const std::int64_t p = m_count; // the index of this state
    if (p < m_remembered) {
        for (std::size_t slot = Slot(state); m_table[slot] != 0; slot = (slot + 1) & (m_table.size() - 1)) {
            const std::int64_t seen = std::int64_t{m_table[slot]} - 1;
            if (Same(seen, state)) {
                ++m_count;
                return PeriodCycle{.start = seen, .length = p - seen, .remembered = true};
            }
        }
        Remember(state);
        if (m_count == m_remembered) // Brent's method goes on from the last state remembered
            SaveForBrent(state, p);
        return std::nullopt;
    }
    ++m_count;
    ++m_length;
    if (std::equal(m_saved.begin(), m_saved.end(), state.begin()))
        // The cycle's length is exact; its start is known only to lie at or before the state saved.
        return PeriodCycle{.start = m_savedAt, .length = m_length, .remembered = false};
    // With nothing remembered and states A, B, C, B: A is saved at 0, B replaces it at 1 and the
    // power becomes 2, C differs, and the second B matches after two periods, giving start 1 and
    // length 2.
    if (m_length == m_power) {
        std::copy_n(state.begin(), m_words, m_saved.begin());
        m_savedAt = p;
        m_power *= 2;
        m_length = 0;
    }
    return std::nullopt;
}

} // namespace rlc
