#pragma once

// The widths in pixels a figure may be drawn at, for the command line and the save dialog alike.

namespace rlc {

/// The narrowest and the widest figure drawn at a width of its own, in pixels.
inline constexpr int kMinFigureWidth = 200;
inline constexpr int kMaxFigureWidth = 10000;

} // namespace rlc
