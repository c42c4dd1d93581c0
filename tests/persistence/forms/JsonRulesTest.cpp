/*
 * Checks the shared rules the JSON forms use to read single members: integers and reals rounded
 * and clamped into a range, automatic reals, flags, optional values, enumerations read by exact
 * name or index, name writers that stay inside their table, and element limits on lists. Each rule
 * takes a fallback that it returns for a member of the wrong kind. So each case lists a member
 * text and the value the rule gives for it.
 */
#include "persistence/forms/JsonRules.h"
#include "plugin/BassParams.h"
#include "plugin/ChordParams.h"

#include "tests/persistence/forms/FormTestHelpers.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <string_view>

namespace qv::io {
namespace {

using test::jsonOf;

// Small test ranges and a three-name table, so clamps and fallbacks are easy to see.
constexpr gen::IntRange kInt{-40, 40};
constexpr gen::RealRange kReal{1.0, 200.0};
constexpr std::array<std::string_view, 3> kNames{"Up", "Down", "Random"};

TEST(JsonRules, IntegerRule)
{
    struct Case {
        const char* member;
        int32_t expected;
    };
    // Numbers round half away from zero (-3.5 to -4, 2.5 to 3) and are then clamped to -40..40.
    // Every non-number, even the string 7, gives the fallback 5, and integers past the int64 range
    // still clamp to the nearest end.
    const Case cases[] = {
        {"7", 7},      {"-3.5", -4},   {"2.5", 3},     {"55", 40},  {"-1e300", -40},
        {"\"7\"", 5},  {"true", 5},    {"null", 5},    {"[1]", 5},  {"18446744073709551615", 40},
        {"-9223372036854775808", -40},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readInt(jsonOf(c.member), 5, kInt), c.expected) << c.member;
    // A missing member is the shared Null.
    EXPECT_EQ(readInt(jsonOf("{}").get("level"), 5, kInt), 5);
    // readInt64 saturates a value above the int64 range at its maximum instead of wrapping.
    EXPECT_EQ(readInt64(jsonOf("18446744073709551615"), 0), std::numeric_limits<int64_t>::max());
    // low32 keeps the low 32 bits: 4294967298 is 2^32 + 2, so it gives 2, and -1 stays -1.
    EXPECT_EQ(low32(4'294'967'298), 2);
    EXPECT_EQ(low32(-1), -1);
}

TEST(JsonRules, RealAndAutomaticRealRules)
{
    struct Case {
        const char* member;
        double real, automatic;
    };
    // readReal clamps into 1..200. readAutoReal does the same except that any negative number
    // becomes -1, while 0 and 0.5 are still raised to 1. Non-numbers give the fallback 80 under
    // both rules.
    const Case cases[] = {
        {"50", 50, 50},     {"350", 200, 200}, {"0", 1, 1},        {"0.5", 1, 1},     {"-7", 1, -1},
        {"-0.25", 1, -1},   {"\"60\"", 80, 80}, {"null", 80, 80},  {"false", 80, 80}, {"18446744073709551615", 200, 200},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readReal(jsonOf(c.member), 80.0, kReal), c.real) << c.member;
        EXPECT_EQ(readAutoReal(jsonOf(c.member), 80.0, kReal), c.automatic) << c.member;
    }
    // An automatic fallback stays automatic.
    EXPECT_EQ(readAutoReal(json::nullValue(), -1.0, kReal), -1.0);
    // Without a range, the number is taken as it is.
    EXPECT_EQ(readReal(jsonOf("3"), 1.0), 3.0);
}

TEST(JsonRules, FlagsAndOptionals)
{
    EXPECT_TRUE(readFlag(jsonOf("true"), false));
    EXPECT_FALSE(readFlag(jsonOf("false"), true));
    // Only true and false are flags; 0 and the string false keep the fallback.
    EXPECT_TRUE(readFlag(jsonOf("0"), true));
    EXPECT_TRUE(readFlag(jsonOf("\"false\""), true));

    EXPECT_EQ(readOptionalFlag(jsonOf("false")), std::optional<bool>(false));
    // Any non-boolean gives no value rather than a fallback.
    EXPECT_EQ(readOptionalFlag(jsonOf("1")), std::nullopt);
    EXPECT_EQ(readOptionalFlag(jsonOf("null")), std::nullopt);

    // Optional reals are clamped into kSwingRange, which is 50..75 here, and non-numbers give no
    // value.
    EXPECT_EQ(readOptionalReal(jsonOf("40"), gen::kSwingRange), std::optional<double>(50.0));
    EXPECT_EQ(readOptionalReal(jsonOf("90"), gen::kSwingRange), std::optional<double>(75.0));
    EXPECT_EQ(readOptionalReal(jsonOf("60.5"), gen::kSwingRange), std::optional<double>(60.5));
    EXPECT_EQ(readOptionalReal(jsonOf("\"60\""), gen::kSwingRange), std::nullopt);
    EXPECT_EQ(readOptionalReal(jsonOf("true"), gen::kSwingRange), std::nullopt);
}

TEST(JsonRules, EnumerationRule)
{
    struct Case {
        const char* member;
        int32_t expected;
    };
    // Names match exactly, case and spaces included. Numbers are rounded and taken as an index
    // only inside the table (1.6 to 2, -0.4 to 0); otherwise, and for every other kind, the result
    // is the fallback 1.
    const Case cases[] = {
        {"\"Up\"", 0},    {"\"Random\"", 2}, {"\"random\"", 1}, {"\"Up \"", 1}, {"\"\"", 1},
        {"2", 2},         {"1.6", 2},        {"3", 1},          {"-1", 1},      {"-0.4", 0},
        {"true", 1},      {"null", 1},       {"[0]", 1},        {"{}", 1},      {"18446744073709551615", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readEnumCode(jsonOf(c.member), kNames, 1), c.expected) << c.member;

    // Optional enumerations are unset only by a missing or Null member.
    EXPECT_EQ(readOptionalEnum(json::nullValue(), gen::BassStyle::Root), std::nullopt);
    EXPECT_EQ(readOptionalEnum(jsonOf("\"Reese\""), gen::BassStyle::Root), gen::BassStyle::Reese);
    // A non-null member that names nothing gives the fallback passed in, not an unset value.
    EXPECT_EQ(readOptionalEnum(jsonOf("false"), gen::BassStyle::Walking), gen::BassStyle::Walking);
}

TEST(JsonRules, NameWritersNeverReadPastTheirTable)
{
    // An index outside the table writes the fallback's name: 3 falls to index 0 and -1 to index 1.
    EXPECT_EQ(nameValue(kNames, 2, 0).text, "Random");
    EXPECT_EQ(nameValue(kNames, 3, 0).text, "Up");
    EXPECT_EQ(nameValue(kNames, -1, 1).text, "Down");
    EXPECT_EQ(enumValue(static_cast<gen::ChordRhythm>(9), gen::ChordRhythm::Hold).text, "Hold");

    json::Value o = json::Value::object();
    // Out-of-range codes and unset optionals are both left unwritten, so the object keeps no keys.
    setOptionalEnum(o, "style", std::optional<gen::BassStyle>(static_cast<gen::BassStyle>(11)));
    setOptionalEnum(o, "unset", std::optional<gen::BassStyle>());
    EXPECT_TRUE(o.keys.empty());
    setOptionalEnum(o, "style", std::optional<gen::BassStyle>(gen::BassStyle::PopRootFifth));
    EXPECT_EQ(o.get("style").text, "Pop (root-fifth)");
}

TEST(JsonRules, ListsAreBoundedAndOnlyArraysHaveElements)
{
    const json::Value list = jsonOf(R"([1, "a", 2, 3])");
    int visited = 0;
    // The limit counts mistyped elements too: three elements of [1, "a", 2, 3] are visited.
    forEachElement(list, 3, [&](const json::Value&) { ++visited; });
    EXPECT_EQ(visited, 3);
    EXPECT_EQ(elementCount(list, 3), 3u);
    EXPECT_EQ(elementCount(list, 64), 4u);
    // Objects, strings, null and numbers have no elements, whatever the limit.
    for (const char* other : {"{\"0\": 1}", "\"[1]\"", "null", "5"}) {
        forEachElement(jsonOf(other), 64, [&](const json::Value&) { ADD_FAILURE() << other; });
        EXPECT_EQ(elementCount(jsonOf(other), 64), 0u) << other;
    }
}

} // namespace
} // namespace qv::io
