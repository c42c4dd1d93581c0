#include "plugin/Utf8Text.h"

#include "plugin/MelodyParams.h"

#include <gtest/gtest.h>

#include <string>

namespace qv {
namespace {

TEST(Utf8Text, PrefixNeverEndsInsideACharacter)
{
    struct Case {
        std::string text;
        size_t limit;
        std::string prefix;
    };
    const std::string e = "\xC3\xA9";             // two bytes
    const std::string euro = "\xE2\x82\xAC";      // three bytes
    const std::string clef = "\xF0\x9D\x84\x9E";  // four bytes
    const Case cases[] = {
        {"ABCDEF", 4, "ABCD"},
        {"AB", 4, "AB"},
        {"ABC" + e, 4, "ABC"},
        {"AB" + e + "C", 4, "AB" + e},
        {"AB" + euro, 4, "AB"},
        {"A" + euro + "B", 4, "A" + euro},
        {"A" + clef, 4, "A"},
        {clef + clef, 5, clef},
        {clef, 3, ""},
        {"ABC" + e, 0, ""},
        // Bytes that make no character are cut at the limit.
        {"ABC\x80\x80\x80\x80\x80", 5, "ABC\x80\x80"},
        {std::string("\x80\x80\x80\x80\x80\x80", 6), 5, std::string("\x80\x80\x80\x80\x80", 5)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(utf8Prefix(c.text, c.limit)), c.prefix) << c.text << " / " << c.limit;
}

TEST(Utf8Text, MelodySanitiserCutsTheFormTextOnACharacterBoundary)
{
    gen::MelodyGenParams p;
    p.formText = std::string(63, 'A') + "\xC3\xA9";
    EXPECT_EQ(p.sanitized().formText, std::string(63, 'A'));
    p.formText = std::string(62, 'A') + "\xC3\xA9" + "B";
    EXPECT_EQ(p.sanitized().formText, std::string(62, 'A') + "\xC3\xA9");
}

TEST(Utf8Text, IllFormedSequencesBecomeOneReplacementEach)
{
    const std::string r = "\xEF\xBF\xBD"; // U+FFFD
    struct Case {
        std::string text;
        std::string valid;
    };
    const Case cases[] = {
        {"", ""},
        {"plain ASCII", "plain ASCII"},
        {"\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9D\x84\x9E", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9D\x84\x9E"},
        {"a\x80" "b", "a" + r + "b"},                 // stray continuation byte
        {"\xBF\xBF", r + r},                          // each stray byte on its own
        {"a\xC3", "a" + r},                            // cut short at the end
        {"\xE2\x82" "b", r + "b"},                    // cut short: one replacement for the two bytes
        {"\xC0\xAF", r + r},                          // overlong: C0 never starts a character
        {"\xE0\x80\xAF", r + r + r},                 // overlong three-byte form
        {"\xED\xA0\x80", r + r + r},                 // a surrogate
        {"\xF4\x90\x80\x80", r + r + r + r},        // above U+10FFFF
        {"\xF5\x80", r + r},                          // F5 never starts a character
        {"\xF0\x9F\x98" "x", r + "x"},               // four-byte form cut short
        {std::string("a\0b", 3), "a" + r + "b"},       // NUL would end the text early
        {"\xFF", r},
    };
    for (const Case& c : cases)
        EXPECT_EQ(validUtf8(c.text), c.valid) << c.text;
}

} // namespace
} // namespace qv
