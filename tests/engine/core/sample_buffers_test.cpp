/*
 * Pins the edge cases of a peak search over an inclusive index range and of the byte counts for
 * sample buffers, comparing those counts both with worked numbers and with a buffer that was
 * really allocated.
 */
#include "core/peak_search.h"
#include "core/sample_buffers.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>

namespace {

TEST(PeakMagnitude, TakesTheLargestMagnitudeOverTheRangeOnly)
{
    const std::array<double, 6> v{100.0, -0.5, 2.0, -3.0, 1.0, 50.0};
    const auto at = [&](std::int64_t j) { return v[static_cast<std::size_t>(j)]; };
    // Both ends count: indices 1 to 4 hold -0.5, 2, -3 and 1, so the peak is 3, while 100 and 50
    // just outside would expose a bound that is off by one.
    EXPECT_EQ(rlc::PeakMagnitude(1, 4, at), 3.0);
    EXPECT_EQ(rlc::PeakMagnitude(1, 2, at), 2.0);
    EXPECT_EQ(rlc::PeakMagnitude(1, 1, at), 0.5);
    // An empty range leaves the first sample as it is, sign and all.
    EXPECT_EQ(rlc::PeakMagnitude(1, 0, at), -0.5);
    // NaN after the first sample is passed over.
    const std::array<double, 3> withNaN{0.0, -1.0, std::numeric_limits<double>::quiet_NaN()};
    EXPECT_EQ(rlc::PeakMagnitude(1, 2, [&](std::int64_t j) { return withNaN[static_cast<std::size_t>(j)]; }), 1.0);
}

TEST(SampleBuffers, BytesForCountsFourBuffersOfNPlusTwo)
{
    EXPECT_EQ(rlc::SampleBuffers::BytesFor(1000), 4u * 1002u * 8u);
    EXPECT_EQ(rlc::SampleBuffers::BytesFor(0), 64u);
    // N + 2 is 1 here, so 4 * 1 * 8 = 32 bytes; from -2 down the count stays at zero instead of
    // wrapping to a huge unsigned size.
    EXPECT_EQ(rlc::SampleBuffers::BytesFor(-1), 32u);
    EXPECT_EQ(rlc::SampleBuffers::BytesFor(-2), 0u);
    EXPECT_EQ(rlc::SampleBuffers::BytesFor(std::numeric_limits<std::int32_t>::min()), 0u);
    rlc::SampleBuffers buffers;
    buffers.Reallocate(10);
    EXPECT_EQ(rlc::SampleBuffers::BytesFor(10), 4 * buffers.size() * sizeof(double));
    EXPECT_EQ(rlc::SampleBuffers::ColumnBytes(10), buffers.column(rlc::SampleColumn::vC).size_bytes());
    EXPECT_EQ(rlc::SampleBuffers::ColumnBytes(65536), 65538u * 8u);
    EXPECT_EQ(rlc::SampleBuffers::ColumnBytes(-2), 0u);
}

} // namespace
