/*
 * Decodes the start of each byte string in a table and checks validity, consumed length and, for
 * well-formed input, the code point. Each malformed row expects a length of one byte, whatever its
 * lead byte announces, so a caller can step over it and go on.
 */
#include "core/utf8.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

namespace {

struct Utf8Case {
    const char* name;
    std::string_view bytes;
    char32_t value;
    std::size_t length;
    bool wellFormed;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in failure
// messages.
void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.name; }

class DecodeUtf8 : public testing::TestWithParam<Utf8Case> {};

TEST_P(DecodeUtf8, ReadsOneCodePointOrOneByte)
{
    const Utf8Case& c = GetParam();
    const rlc::CodePoint point = rlc::DecodeUtf8(c.bytes);
    EXPECT_EQ(point.wellFormed, c.wellFormed);
    EXPECT_EQ(point.length, c.length);
    if (c.wellFormed) {
        EXPECT_EQ(point.value, c.value);
    }
}

// The x after MicroSign shows that decoding stops after one code point. C0 AF and E0 80 AF are
// longer spellings of 2F, and F4 90 80 80 would be 110000 hex, one past the last code point.
INSTANTIATE_TEST_SUITE_P(
    Sequences, DecodeUtf8,
    testing::Values(Utf8Case{"Ascii", "A", U'A', 1, true}, Utf8Case{"MicroSign", "\xC2\xB5x", U'\u00b5', 2, true},
                    Utf8Case{"Euro", "\xE2\x82\xAC", U'\u20ac', 3, true},
                    Utf8Case{"Emoji", "\xF0\x9F\x98\x80", U'\U0001F600', 4, true},
                    Utf8Case{"OverlongTwoBytes", "\xC0\xAF", 0, 1, false},
                    Utf8Case{"OverlongThreeBytes", "\xE0\x80\xAF", 0, 1, false},
                    Utf8Case{"Surrogate", "\xED\xA0\x80", 0, 1, false},
                    Utf8Case{"PastTheLastCodePoint", "\xF4\x90\x80\x80", 0, 1, false},
                    Utf8Case{"LeadPastF4", "\xF5\x80\x80\x80", 0, 1, false},
                    Utf8Case{"LoneContinuation", "\x80", 0, 1, false},
                    Utf8Case{"Cut", "\xE2\x82", 0, 1, false},
                    Utf8Case{"ContinuationMissing", "\xE2\x41\x41", 0, 1, false}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
