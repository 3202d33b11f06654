#pragma once

// The one reader of UTF-8 the program has, for the texts it checks and the file names it shows.

#include <cstddef>
#include <string_view>

namespace rlc {

/// One code point read from the start of a UTF-8 text; a byte that starts no well-formed sequence reads alone.
struct CodePoint {
    char32_t value = 0;
    std::size_t length = 1; // bytes read: the sequence's, or 1 where it is not well-formed
    bool wellFormed = false;
};

/// Reads the code point at the start of `s`, which is not empty; overlong forms, surrogates, values past U+10FFFF and
/// cut sequences are not well-formed.
CodePoint DecodeUtf8(std::string_view s) noexcept;

} // namespace rlc
