#pragma once

#include "core/sample_buffers.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace rlc::testing_support {

/// Tells whether two doubles have the same bits, so that -0.0 differs from 0.0 and a NaN equals itself.
bool SameBits(double a, double b);

/// Tells whether two buffers have the same length and the same bits in every element.
bool SameBits(std::span<const double> a, std::span<const double> b);

/// Tells whether the four buffers of each have the same bits.
bool SameBits(const SampleBuffers& a, const SampleBuffers& b);

/// Describes where `actual` first differs in length or bits from `expected`, naming the buffer; empty where they agree.
std::string BitDifference(std::span<const double> actual, std::span<const double> expected, std::string_view name);

/// Describes, buffer by buffer, where `actual` first differs in bits from `expected`; empty where they agree.
std::string BufferDifference(const SampleBuffers& actual, const SampleBuffers& expected);

/// Returns the peak current as the statements define it: iserie[1], then each |iserie[j]| >= it for j = 1 to N.
double ReferencePeak(std::span<const double> iserie, std::int32_t N);

} // namespace rlc::testing_support
