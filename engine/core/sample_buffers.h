#pragma once

// The four sample buffers of one period (iserie, vC, vL, e) and their allocation against the memory guard.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string_view>

namespace rlc {

/// One of the four sample buffers.
enum class SampleColumn { e, iserie, vC, vL };

/// The four buffers in the order they are allocated.
inline constexpr std::array<SampleColumn, 4> kSampleColumns{SampleColumn::e, SampleColumn::iserie, SampleColumn::vC,
                                                            SampleColumn::vL};

/// Returns the name the statements and the messages give a buffer.
constexpr std::string_view ColumnName(SampleColumn c) noexcept
{
    constexpr std::array<std::string_view, 4> kNames{"e", "iserie", "vC", "vL"};
    return kNames[static_cast<std::size_t>(c)];
}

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

    /// Returns the bytes of one buffer of a period's samples 0 to N + 1, nothing for an N Reallocate refuses as below
    /// -1; whatever keeps a period's samples of one quantity counts them so.
    static std::uint64_t ColumnBytes(std::int32_t N) noexcept
    {
        return N < -1 ? 0 : (static_cast<std::uint64_t>(N) + 2) * sizeof(double);
    }

    /// Returns the bytes Reallocate(N) asks for: four buffers of ColumnBytes(N).
    static std::uint64_t BytesFor(std::int32_t N) noexcept { return kSampleColumns.size() * ColumnBytes(N); }

    /// Releases the old buffers and allocates four new ones of N + 2 zeros, raising a Fault if that cannot be done.
    void Reallocate(std::int32_t N);

    /// Returns the number of elements in each buffer.
    std::size_t size() const noexcept { return m_size; }

    /// Returns one of the four buffers.
    std::span<const double> column(SampleColumn c) const noexcept { return {Storage(c).get(), m_size}; }
    /// Returns one of the four buffers for writing.
    std::span<double> column(SampleColumn c) noexcept { return {Storage(c).get(), m_size}; }

    /// Returns the source voltage of each sample.
    std::span<const double> e() const noexcept { return column(SampleColumn::e); }
    /// Returns the series current of each sample.
    std::span<const double> iserie() const noexcept { return column(SampleColumn::iserie); }
    /// Returns the capacitor voltage of each sample.
    std::span<const double> vC() const noexcept { return column(SampleColumn::vC); }
    /// Returns the inductor voltage of each sample.
    std::span<const double> vL() const noexcept { return column(SampleColumn::vL); }

    /// Returns the source voltages for writing.
    std::span<double> e() noexcept { return column(SampleColumn::e); }
    /// Returns the series currents for writing.
    std::span<double> iserie() noexcept { return column(SampleColumn::iserie); }
    /// Returns the capacitor voltages for writing.
    std::span<double> vC() noexcept { return column(SampleColumn::vC); }
    /// Returns the inductor voltages for writing.
    std::span<double> vL() noexcept { return column(SampleColumn::vL); }

    /// Tells whether both hold buffers of the same size with equal elements.
    friend bool operator==(const SampleBuffers& a, const SampleBuffers& b) noexcept;

private:
    struct Free {
        void operator()(double* p) const noexcept { std::free(p); }
    };
    // calloc'ed: the kernel's zero pages are touched only when the simulation first writes them.
    using Column = std::unique_ptr<double[], Free>;
    using Columns = std::array<Column, kSampleColumns.size()>;

    const Column& Storage(SampleColumn c) const noexcept { return m_columns[static_cast<std::size_t>(c)]; }
    Column& Storage(SampleColumn c) noexcept { return m_columns[static_cast<std::size_t>(c)]; }
    void Release() noexcept;

    Columns m_columns;
    std::size_t m_size = 0;
};

} // namespace rlc
