/*
 * Compares sample buffers bit for bit and puts the first difference into words. One search for the
 * first differing index serves both the yes-or-no comparisons of buffers and the descriptions, so
 * the two cannot disagree. A separate loop works out a reference peak straight from a current
 * buffer.
 */
#include "buffer_checks.h"

#include "core/checked_math.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace rlc::testing_support {

namespace {

// Equal starts with unequal lengths differ at the shorter length: sizes 3 and 5 give 3, an index
// that only the longer buffer has.
std::optional<std::size_t> FirstDifference(std::span<const double> a, std::span<const double> b)
{
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t j = 0; j < common; ++j)
        if (!SameBits(a[j], b[j]))
            return j;
    if (a.size() != b.size())
        return common;
    return std::nullopt;
}

} // namespace

bool SameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

bool SameBits(std::span<const double> a, std::span<const double> b) { return !FirstDifference(a, b); }

bool SameBits(const SampleBuffers& a, const SampleBuffers& b)
{
    return std::all_of(kSampleColumns.begin(), kSampleColumns.end(),
                       [&](SampleColumn c) { return SameBits(a.column(c), b.column(c)); });
}

std::string BitDifference(std::span<const double> actual, std::span<const double> expected, std::string_view name)
{
    const std::optional<std::size_t> j = FirstDifference(actual, expected);
    if (!j)
        return {};
    const std::string where = std::string(name) + "[" + std::to_string(*j) + "]";
    // *j is past the end of the shorter buffer here, so this case must return before the line
    // below reads both elements.
    if (actual.size() != expected.size() && *j == std::min(actual.size(), expected.size()))
        return where + ": " + std::to_string(actual.size()) + " elements instead of " + std::to_string(expected.size()) +
               "\n";
    return where + ": " + detail::ShortText(actual[*j]) + " instead of " + detail::ShortText(expected[*j]) + "\n";
}

std::string BufferDifference(const SampleBuffers& actual, const SampleBuffers& expected)
{
    std::string difference;
    for (const SampleColumn c : kSampleColumns)
        difference += BitDifference(actual.column(c), expected.column(c), ColumnName(c));
    return difference;
}

double ReferencePeak(std::span<const double> iserie, std::int32_t N)
{
    // iserie[1] is read even for N below 1, so index 1 must exist then too: N = 0 needs two
    // elements, N = 4 needs five.
    const auto last = static_cast<std::size_t>(std::max(N, 1));
    if (iserie.size() <= last)
        throw std::out_of_range("ReferencePeak: iserie[" + std::to_string(last) + "] does not exist");
    double peak = iserie[1];
    // The first round turns a negative start into its magnitude: iserie[1] = -2 gives 2, since 2
    // >= -2. With N at 0 or below no round runs and the signed value is returned.
    for (std::size_t j = 1; j <= static_cast<std::size_t>(std::max(N, 0)); ++j)
        peak = std::abs(iserie[j]) >= peak ? std::abs(iserie[j]) : peak;
    return peak;
}

} // namespace rlc::testing_support
