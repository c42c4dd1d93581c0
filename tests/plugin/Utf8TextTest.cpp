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

} // namespace
} // namespace qv
