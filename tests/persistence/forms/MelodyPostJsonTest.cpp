/*
 * Checks the JSON form of MelodyPostParams in both directions: melodyPostToJson writes a schema
 * member and every field, and melodyPostFromJson replaces a whole record, clamping reals, using
 * defaults for absent or wrongly typed members, and refusing anything that is not an object. Reads
 * start from busyPost, so a field that kept its old value would fail the comparison.
 */
#include "persistence/forms/MelodyPostJson.h"

#include "persistence/json/JsonWriter.h"

#include "tests/persistence/forms/FormTestHelpers.h"

#include <gtest/gtest.h>

#include <string>

namespace qv::io {
namespace {

using gen::CounterInterval;
using gen::MelodyPostParams;
using test::jsonOf;

// A record far from the defaults, so a read shows that it replaces every field.
MelodyPostParams busyPost()
{
    MelodyPostParams p;
    p.smart = false;
    p.swing = 66.5;
    p.ornamentAmount = 0.75;
    p.grace = false;
    p.slide = false;
    p.trill = false;
    p.mordent = false;
    p.octaveJumpChance = 0.2;
    p.vibratoAmount = 0.6;
    p.counter = true;
    p.counterInterval = CounterInterval::Mixed;
    p.followClip = true;
    p.tripletSpice = 0.0;
    return p;
}

MelodyPostParams readPost(const std::string& text)
{
    MelodyPostParams p = busyPost();
    EXPECT_TRUE(melodyPostFromJson(jsonOf(text), p)) << text;
    return p;
}

TEST(MelodyPostJson, DefaultRecordWritesEveryKey)
{
    EXPECT_EQ(json::write(melodyPostToJson(MelodyPostParams{}), -1),
              R"({"schema":1,"smart":true,"swing":50,"ornamentAmount":0,"grace":true,"slide":true,)"
              R"("trill":true,"mordent":true,"octaveJumpChance":0,"vibratoAmount":0,"counter":false,)"
              R"("counterInterval":"Thirds","followClip":false,"tripletSpice":0.35})");
    // All thirteen fields of busyPost differ from the defaults written above, so an empty object
    // must reset each one.
    EXPECT_EQ(readPost("{}"), MelodyPostParams{});
}

TEST(MelodyPostJson, SwingIsClampedBothWays)
{
    // Reading keeps swing within 50 to 75: 40 rises to 50, 90 falls to 75, and 58.5 stays as
    // given.
    EXPECT_EQ(readPost(R"({"swing": 40})").swing, 50.0);
    EXPECT_EQ(readPost(R"({"swing": 90})").swing, 75.0);
    EXPECT_EQ(readPost(R"({"swing": 58.5})").swing, 58.5);
    MelodyPostParams p;
    p.swing = 80.0;
    // Writing clamps swing to the same range, so 80 is stored as 75 and 12 as 50.
    EXPECT_EQ(melodyPostToJson(p).get("swing").number, 75.0);
    p.swing = 12.0;
    EXPECT_EQ(melodyPostToJson(p).get("swing").number, 50.0);
    // Only the swing is clamped on writing.
    p.ornamentAmount = 3.0;
    EXPECT_EQ(melodyPostToJson(p).get("ornamentAmount").number, 3.0);
}

TEST(MelodyPostJson, FlagsEnumerationAndReals)
{
    // A member of the wrong kind reads as the default, not as a converted value: 0 leaves grace at
    // true, and the string "true" leaves counter false.
    EXPECT_TRUE(readPost(R"({"grace": 0})").grace);
    EXPECT_FALSE(readPost(R"({"counter": "true"})").counter);
    EXPECT_TRUE(readPost(R"({"counter": true, "followClip": true})").followClip);
    // On reading, -1 rises to 0 while 1.5 and 2 fall to 1; the string "0.5" is of the wrong kind
    // and gives the default 0.
    EXPECT_EQ(readPost(R"({"tripletSpice": -1})").tripletSpice, 0.0);
    EXPECT_EQ(readPost(R"({"ornamentAmount": 1.5})").ornamentAmount, 1.0);
    EXPECT_EQ(readPost(R"({"vibratoAmount": "0.5", "octaveJumpChance": 2})").vibratoAmount, 0.0);
    EXPECT_EQ(readPost(R"({"octaveJumpChance": 2})").octaveJumpChance, 1.0);

    struct Case {
        const char* member;
        CounterInterval interval;
    };
    // Names must match exactly, so "contrary" gives the default Thirds, as null does; the number 3
    // reads as Contrary, while 4 falls back to Thirds.
    const Case cases[] = {
        {R"("counterInterval": "Contrary")", CounterInterval::Contrary},
        {R"("counterInterval": 3)", CounterInterval::Contrary},
        {R"("counterInterval": 4)", CounterInterval::Thirds},
        {R"("counterInterval": "contrary")", CounterInterval::Thirds},
        {R"("counterInterval": "Sixths")", CounterInterval::Sixths},
        {R"("counterInterval": null)", CounterInterval::Thirds},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readPost("{" + std::string(c.member) + "}").counterInterval, c.interval) << c.member;

    MelodyPostParams p;
    // The value 4, which reading also turns into Thirds, is written as the name "Thirds".
    p.counterInterval = static_cast<CounterInterval>(4);
    EXPECT_EQ(melodyPostToJson(p).get("counterInterval").text, "Thirds");
}

TEST(MelodyPostJson, ValueThatIsNotAnObjectLeavesTheTargetUntouched)
{
    MelodyPostParams p = busyPost();
    p.swing = 99.0; // even out of range: nothing is sanitised
    const MelodyPostParams before = p;
    // Each text parses to a value that is not an object; the read must report failure and change
    // no field.
    for (const char* text : {"null", "[]", "\"melodyPost\"", "true"}) {
        EXPECT_FALSE(melodyPostFromJson(jsonOf(text), p)) << text;
        EXPECT_EQ(p, before) << text;
    }
}

TEST(MelodyPostJson, WriteThenReadGivesTheSameRecord)
{
    // -1 writes compact text and 2 indents by two spaces; both must read back to an equal record.
    for (int indent : {-1, 2}) {
        MelodyPostParams back;
        ASSERT_TRUE(melodyPostFromJson(test::throughText(melodyPostToJson(busyPost()), indent), back));
        EXPECT_EQ(back, busyPost()) << "indent " << indent;
    }
}

} // namespace
} // namespace qv::io
