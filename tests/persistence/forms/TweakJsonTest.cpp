/*
 * Tests writing a LayerTweak to JSON and reading one back. tweakFromJson reads onto an existing
 * tweak: a member that is missing or of the wrong kind keeps the target's value. So readOnto
 * starts from currentTweak, whose fields all differ from the defaults, to tell a kept value from a
 * reset one. Read numbers are clamped to each field's range and rounded where the field is whole.
 * The writer emits a sanitised copy in a fixed key order, and a value that is not an object leaves
 * the target exactly as it was.
 */
#include "persistence/forms/TweakJson.h"

#include "persistence/json/JsonWriter.h"

#include "tests/persistence/forms/FormTestHelpers.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace qv::io {
namespace {

using editor::LayerTweak;
using editor::TweakStrumDir;
using test::jsonOf;

// A tweak that is not the default, as the current value of a read.
LayerTweak currentTweak()
{
    LayerTweak t;
    t.level = 5;
    t.dynamics = 1.5;
    t.gate = 0.8;
    t.nudge = 0.25;
    t.transpose = -7;
    t.strumMs = 30.0;
    t.strumDir = TweakStrumDir::Down;
    t.humanize = 0.4;
    return t;
}

// tweakFromJson's return value is not checked here. Each test checks only the resulting tweak.
LayerTweak readOnto(const std::string& text, LayerTweak t = currentTweak())
{
    tweakFromJson(jsonOf(text), t);
    return t;
}

TEST(TweakJson, WritesTheEightKeysInOrderFromASanitisedCopy)
{
    EXPECT_EQ(json::write(tweakToJson(currentTweak()), -1),
              R"({"level":5,"dynamics":1.5,"gate":0.8,"nudge":0.25,"transpose":-7,"strumMs":30,)"
              R"("strumDir":"Down","humanize":0.4})");
    // Level 99 clamps to 40 and transpose -50 to -12. NaN dynamics and infinite gate both come out
    // as 1, and the unknown strumDir 7 is written as "Up".
    LayerTweak wild;
    wild.level = 99;
    wild.dynamics = std::numeric_limits<double>::quiet_NaN();
    wild.gate = std::numeric_limits<double>::infinity();
    wild.transpose = -50;
    wild.strumDir = static_cast<TweakStrumDir>(7);
    EXPECT_EQ(json::write(tweakToJson(wild), -1),
              R"({"level":40,"dynamics":1,"gate":1,"nudge":0,"transpose":-12,"strumMs":0,)"
              R"("strumDir":"Up","humanize":0})");
    // Dynamics 1 is written without a fraction but keeps the Double kind.
    EXPECT_EQ(tweakToJson(wild).get("dynamics").kind, json::Kind::Double);
}

TEST(TweakJson, TweakObjectHoldsTheFourLayersInOrder)
{
    builder::LayerParams params;
    // Only Arp changes, so Melody keeps the default strumDir, "Up".
    params.tweak[layerIndex(LayerId::Arp)].strumDir = TweakStrumDir::Random;
    const json::Value v = tweaksToJson(params);
    EXPECT_EQ(v.keys, (std::vector<std::string>{"Bass", "Chords", "Arp", "Melody"}));
    EXPECT_EQ(v.get("Arp").get("strumDir").text, "Random");
    EXPECT_EQ(v.get("Melody").get("strumDir").text, "Up");
}

TEST(TweakJson, EveryKeyFallsBackToTheCurrentValue)
{
    EXPECT_EQ(readOnto("{}"), currentTweak());
    // Strings, null, an array, a bool, an object and the lowercase "random" are all of the wrong
    // kind or unknown, so every field keeps its current value.
    EXPECT_EQ(readOnto(R"({"level": "7", "dynamics": null, "gate": "1", "nudge": [], "transpose": true,
                           "strumMs": {}, "strumDir": "random", "humanize": false})"),
              currentTweak());
}

TEST(TweakJson, ReadValuesAreClampedAndRounded)
{
    const auto with = [](auto change) {
        LayerTweak t = currentTweak();
        change(t);
        return t;
    };
    // Level -3.5 rounds to -4 and 55 clamps to 40. Transpose clamps to 12, dynamics to at least
    // 0.2, gate to at most 1.5, nudge to at least -0.5, strumMs to at most 200, and humanize to at
    // least 0.
    EXPECT_EQ(readOnto(R"({"level": -3.5})"), with([](LayerTweak& t) { t.level = -4; }));
    EXPECT_EQ(readOnto(R"({"level": 55})"), with([](LayerTweak& t) { t.level = 40; }));
    EXPECT_EQ(readOnto(R"({"transpose": 13.2})"), with([](LayerTweak& t) { t.transpose = 12; }));
    EXPECT_EQ(readOnto(R"({"dynamics": 0})"), with([](LayerTweak& t) { t.dynamics = 0.2; }));
    EXPECT_EQ(readOnto(R"({"gate": 9})"), with([](LayerTweak& t) { t.gate = 1.5; }));
    EXPECT_EQ(readOnto(R"({"nudge": -1})"), with([](LayerTweak& t) { t.nudge = -0.5; }));
    EXPECT_EQ(readOnto(R"({"strumMs": 500})"), with([](LayerTweak& t) { t.strumMs = 200.0; }));
    EXPECT_EQ(readOnto(R"({"humanize": -2})"), with([](LayerTweak& t) { t.humanize = 0.0; }));
}

TEST(TweakJson, StrumDirectionByNameOrCode)
{
    struct Case {
        const char* text;
        TweakStrumDir expected;
    };
    // Code 2 is Random and "Up" matches by exact name. The lowercase name and codes 3 and -1 are
    // rejected, so the current Down stays.
    for (const Case& c : {Case{R"({"strumDir": 2})", TweakStrumDir::Random},
                          Case{R"({"strumDir": "Up"})", TweakStrumDir::Up},
                          Case{R"({"strumDir": "random"})", TweakStrumDir::Down},
                          Case{R"({"strumDir": 3})", TweakStrumDir::Down},
                          Case{R"({"strumDir": -1})", TweakStrumDir::Down}})
        EXPECT_EQ(readOnto(c.text).strumDir, c.expected) << c.text;
}

TEST(TweakJson, ValueThatIsNotAnObjectLeavesTheTargetExactly)
{
    // Level 99 is out of range, so this checks that a failed read does not sanitise the target.
    LayerTweak unsanitised;
    unsanitised.level = 99;
    for (const char* text : {"null", "[]", "1", "\"tweak\""})
        EXPECT_EQ(readOnto(text, unsanitised), unsanitised) << text;
    // An Object read sanitises what it keeps from the target.
    EXPECT_EQ(readOnto("{}", unsanitised).level, 40);
}

TEST(TweakJson, WriteThenReadGivesTheSameTweak)
{
    LayerTweak back;
    // The target starts at the defaults, and every field must be overwritten from the text to
    // equal currentTweak.
    tweakFromJson(test::throughText(tweakToJson(currentTweak()), 2), back);
    EXPECT_EQ(back, currentTweak());
}

} // namespace
} // namespace qv::io
