/*
 * parseTempoText accepts one positive decimal number, with optional surrounding whitespace and a
 * case-insensitive "bpm", and treats a comma as the decimal point. The value is clamped to
 * 20..300. Signs, hex, inf, NaN, overflow, stray characters and numbers over 16 characters give no
 * value.
 */
#include "plugin/TempoText.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(TempoText, Parses)
{
    struct Case {
        const char* text;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {" 128bpm", 128.0},
        {"\t96 BPM \r\n", 96.0},
        {"140 Bpm", 140.0},
        {"128,5", 128.5},
        {"99.25", 99.25},
        {"1e3", 300.0},
        {"5", 20.0},
        {"1234567890123456", 300.0},     // 16 characters
        {"12345678901234567", {}},       // 17 characters
        {"12345678901234567 bpm", {}},
        {"BPM", {}},
        {"  bpm  ", {}},
        {"", {}},
        {"   ", {}},
        {"0", {}},
        {"-120", {}},
        {"+120", {}},
        {"12 8", {}},
        {"120x", {}},
        {"bpm120", {}},
        {"1,2,3", {}},
        {"inf", {}},
        {"nan", {}},
        {"1e400", {}},
        {"0x10", {}},
    };
    // The quotes in the message make leading and trailing whitespace visible.
    for (const Case& c : cases)
        EXPECT_EQ(parseTempoText(c.text), c.expected) << '"' << c.text << '"';
}

} // namespace
} // namespace qv
