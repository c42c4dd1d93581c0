/*
 * Tests the JSON forms of the bass and chord parameter records. The bass writer uses a fixed key
 * order and leaves out its style, slide and swing optionals while unset, along with the pattern
 * trio while the pattern is empty; the chord writer writes every key. Each reader replaces the
 * whole record, accepts exact enum names or in-table codes, clamps numbers, and returns false
 * without touching the target on a non-object value. Round trips through compact and indented text
 * must give an equal record.
 */
#include "persistence/forms/BassChordJson.h"

#include "persistence/json/JsonWriter.h"

#include "tests/persistence/forms/FormTestHelpers.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace qv::io {
namespace {

using gen::BassGenParams;
using gen::BassStyle;
using gen::ChordGenParams;
using gen::ChordHit;
using test::jsonOf;

// Seeds octave 2 and a valid pattern so that tests on missing keys show the reader resets them. A
// failed read fails the calling test.
BassGenParams readBass(const std::string& text)
{
    BassGenParams p;
    p.octave = 2; // a read replaces the whole record
    p.pattern = "R.R.";
    EXPECT_TRUE(bassParamsFromJson(jsonOf(text), p)) << text;
    return p;
}

// Seeds one custom hit, which a missing custom key must clear.
ChordGenParams readChords(const std::string& text)
{
    ChordGenParams p;
    p.custom = {ChordHit{}};
    EXPECT_TRUE(chordParamsFromJson(jsonOf(text), p)) << text;
    return p;
}

// ---------------------------------------------------------------------------
// Bass

TEST(BassJson, DefaultRecordWritesNoOptionalKeys)
{
    // In a default bass record, style, slide, swing and the pattern trio are absent, and
    // fifthProb, octaveProb, approachProb and glideMs write the -1 sentinel.
    EXPECT_EQ(json::write(bassParamsToJson(BassGenParams{}), -1),
              R"({"schema":1,"octave":0,"gatePct":-1,"velocity":100,"velocityJitter":3,"channel":3,"bars":0,)"
              R"("fifthProb":-1,"octaveProb":-1,"approachProb":-1,"ghostProb":0,"movement":0,"diceFlavour":true,)"
              R"("glideMs":-1,"bendRangeSemitones":12,"detuneCents":20,"smartPattern":true})");
    EXPECT_EQ(readBass("{}"), BassGenParams{});
    // Reading {} and writing it again reproduces the default text exactly.
    EXPECT_EQ(json::write(bassParamsToJson(readBass("{}")), -1), json::write(bassParamsToJson(BassGenParams{}), -1));
}

TEST(BassJson, SetOptionalsAndPatternAreWrittenInPlace)
{
    BassGenParams p;
    p.style = BassStyle::Reese;
    p.slide = false;
    p.swing = 62.5;
    p.pattern = "R...R...R...R...";
    p.patternDiv = 8;
    p.patternTriplet = 2;
    const json::Value v = bassParamsToJson(p);
    // The full order shows each set optional in its slot: style after schema, slide after
    // diceFlavour, swing after detuneCents, and the pattern trio last.
    EXPECT_EQ(v.keys, (std::vector<std::string>{
                          "schema", "style", "octave", "gatePct", "velocity", "velocityJitter", "channel", "bars",
                          "fifthProb", "octaveProb", "approachProb", "ghostProb", "movement", "diceFlavour", "slide",
                          "glideMs", "bendRangeSemitones", "detuneCents", "swing", "smartPattern", "pattern",
                          "patternDiv", "patternTriplet"}));
    EXPECT_EQ(v.get("style").text, "Reese");
    // slide is written as a JSON boolean, patternTriplet 2 as true, and gatePct as a double even
    // when it is whole.
    EXPECT_EQ(v.get("slide").kind, json::Kind::Bool);
    EXPECT_EQ(v.get("swing").number, 62.5);
    EXPECT_EQ(v.get("patternDiv").integer, 8);
    EXPECT_TRUE(v.get("patternTriplet").boolean);
    EXPECT_EQ(v.get("gatePct").kind, json::Kind::Double);

    // A style code outside the table is written as the field's default: unset.
    p.style = static_cast<BassStyle>(11);
    EXPECT_EQ(bassParamsToJson(p).find("style"), nullptr);
}

TEST(BassJson, StyleByNameOrCode)
{
    struct Case {
        const char* member;
        std::optional<BassStyle> style;
    };
    // Names must match exactly. A number is turned into a code and looked up (3.4 gives
    // Rolling16), an out-of-range code or a boolean gives Root, and null or a missing key leaves
    // the style unset.
    const Case cases[] = {
        {R"("style": "Reese")", BassStyle::Reese},  {R"("style": "reese")", BassStyle::Root},
        {R"("style": 42)", BassStyle::Root},        {R"("style": 3.4)", BassStyle::Rolling16},
        {R"("style": null)", std::nullopt},         {R"("style": true)", BassStyle::Root},
        {R"("style": "808 Sub")", BassStyle::Sub808}, {R"("other": 1)", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readBass("{" + std::string(c.member) + "}").style, c.style) << c.member;
}

TEST(BassJson, NumbersFollowTheirRules)
{
    // Worked clamps: gatePct -7 and fifthProb -0.5 become the -1 sentinel, but ghostProb -1
    // becomes 0. octave -9→-2, velocity 0→1, velocityJitter 41.2→40, channel 17→16, bars 300→256,
    // movement 5→1, glideMs 5000→2000, bendRangeSemitones -1→0, detuneCents 250→200.
    const BassGenParams a = readBass(R"({"gatePct": -7, "octave": -9, "velocity": 0, "velocityJitter": 41.2,
        "channel": 17, "bars": 300, "fifthProb": -0.5, "octaveProb": 2, "approachProb": 0.3, "ghostProb": -1,
        "movement": 5, "glideMs": 5000, "bendRangeSemitones": -1, "detuneCents": 250})");
    EXPECT_EQ(a.gatePct, -1.0);
    EXPECT_EQ(a.octave, -2);
    EXPECT_EQ(a.velocity, 1);
    EXPECT_EQ(a.velocityJitter, 40);
    EXPECT_EQ(a.channel, 16);
    EXPECT_EQ(a.bars, 256);
    EXPECT_EQ(a.fifthProb, -1.0);
    EXPECT_EQ(a.octaveProb, 1.0);
    EXPECT_EQ(a.approachProb, 0.3);
    EXPECT_EQ(a.ghostProb, 0.0);
    EXPECT_EQ(a.movement, 1.0);
    EXPECT_EQ(a.glideMs, 2000.0);
    EXPECT_EQ(a.bendRangeSemitones, 0.0);
    EXPECT_EQ(a.detuneCents, 200.0);

    // For bass, gatePct 0 is raised to 1 and the cap is 200, while glideMs accepts 0 unchanged.
    EXPECT_EQ(readBass(R"({"gatePct": 0})").gatePct, 1.0);
    EXPECT_EQ(readBass(R"({"gatePct": 350})").gatePct, 200.0);
    EXPECT_EQ(readBass(R"({"glideMs": 0})").glideMs, 0.0);
}

TEST(BassJson, OptionalFlagAndOptionalReal)
{
    // slide accepts only a boolean, so 1 leaves it unset. swing must be a number and is clamped to
    // 50..75.
    EXPECT_EQ(readBass(R"({"slide": 1})").slide, std::nullopt);
    EXPECT_EQ(readBass(R"({"slide": false})").slide, std::optional<bool>(false));
    EXPECT_EQ(readBass(R"({"swing": "60"})").swing, std::nullopt);
    EXPECT_EQ(readBass(R"({"swing": 40})").swing, std::optional<double>(50.0));
    EXPECT_EQ(readBass(R"({"swing": 90})").swing, std::optional<double>(75.0));
    EXPECT_EQ(readBass(R"({"swing": 58})").swing, std::optional<double>(58.0));
    EXPECT_FALSE(readBass(R"({"diceFlavour": false, "smartPattern": 0})").diceFlavour);
    EXPECT_TRUE(readBass(R"({"diceFlavour": false, "smartPattern": 0})").smartPattern);
}

TEST(BassJson, PatternIsKeptOnlyWhenValid)
{
    // A kept pattern brings its companions with it, and patternTriplet true is stored as 2.
    const BassGenParams kept = readBass(R"({"pattern": "R...R...R...R...", "patternDiv": 8, "patternTriplet": true})");
    EXPECT_EQ(kept.pattern, "R...R...R...R...");
    EXPECT_EQ(kept.patternDiv, 8);
    EXPECT_EQ(kept.patternTriplet, 2);

    const std::string thirtyTwo(32, 'R');
    // 32 characters is still accepted, while 33 is rejected below.
    EXPECT_EQ(readBass(R"({"pattern": ")" + thirtyTwo + "\"}").pattern, thirtyTwo);
    EXPECT_EQ(readBass(R"({"pattern": "gr.-3-4567DO"})").pattern, "gr.-3-4567DO");

    // Each of these strings is rejected, and the companions then revert to 16 and 0 even though
    // valid values were given beside them.
    for (const std::string& bad : {std::string("-R.R."), std::string("...."), std::string("R"),
                                   std::string(33, 'R'), std::string("R..x"), std::string("R .R"),
                                   std::string("")}) {
        const BassGenParams p =
            readBass(R"({"pattern": ")" + bad + R"(", "patternDiv": 8, "patternTriplet": true})");
        EXPECT_TRUE(p.pattern.empty()) << bad;
        EXPECT_EQ(p.patternDiv, 16) << bad;
        EXPECT_EQ(p.patternTriplet, 0) << bad;
    }
    // A pattern that is not a string gives an empty pattern.
    EXPECT_TRUE(readBass(R"({"pattern": ["R.R."]})").pattern.empty());
}

TEST(BassJson, PatternCompanions)
{
    struct Case {
        const char* members;
        int32_t div;
        uint8_t triplet;
    };
    // With a valid pattern, patternDiv keeps 4, 8 and 32, and 8.4 rounds to 8. The values 12 and
    // 64 and a string give 16, and only true sets patternTriplet, to 2.
    const Case cases[] = {
        {R"("patternDiv": 12)", 16, 0},   {R"("patternDiv": 8.4)", 8, 0},   {R"("patternDiv": 32)", 32, 0},
        {R"("patternDiv": 4)", 4, 0},     {R"("patternDiv": "8")", 16, 0},  {R"("patternDiv": 64)", 16, 0},
        {R"("patternTriplet": 1)", 16, 0}, {R"("patternTriplet": false)", 16, 0},
        {R"("patternTriplet": true)", 16, 2},
    };
    for (const Case& c : cases) {
        const BassGenParams p = readBass(R"({"pattern": "R.R.", )" + std::string(c.members) + "}");
        EXPECT_EQ(p.patternDiv, c.div) << c.members;
        EXPECT_EQ(p.patternTriplet, c.triplet) << c.members;
    }
}

TEST(BassJson, ValueThatIsNotAnObjectLeavesTheTargetUntouched)
{
    BassGenParams p;
    p.pattern = "R.R.";
    p.octave = 9; // even out of range: nothing is sanitised
    const BassGenParams before = p;
    // BassGenParams has equality, so the whole record is compared against its copy after each
    // failed read.
    for (const char* text : {"null", "[]", "\"bass\"", "0"}) {
        EXPECT_FALSE(bassParamsFromJson(jsonOf(text), p)) << text;
        EXPECT_EQ(p, before) << text;
    }
}

TEST(BassJson, WriteThenReadGivesTheSameRecord)
{
    // Every field is set away from its default, including sentinels (octaveProb -1) and a zero
    // glideMs, so the comparison covers each reader rule.
    BassGenParams p;
    p.style = BassStyle::PopRootFifth;
    p.octave = -1;
    p.gatePct = 85.5;
    p.velocity = 111;
    p.velocityJitter = 0;
    p.channel = 12;
    p.bars = 8;
    p.fifthProb = 0.25;
    p.octaveProb = -1.0;
    p.approachProb = 1.0 / 3.0;
    p.slide = true;
    p.glideMs = 0.0;
    p.bendRangeSemitones = 2.0;
    p.detuneCents = 7.5;
    p.swing = 75.0;
    p.pattern = "R.-gO..r3-4.5-6.7D";
    p.patternDiv = 32;
    p.patternTriplet = 2;
    p.diceFlavour = false;
    p.smartPattern = false;
    p.movement = 0.6;
    p.ghostProb = 0.05;
    for (int indent : {-1, 2}) {
        BassGenParams back;
        ASSERT_TRUE(bassParamsFromJson(test::throughText(bassParamsToJson(p), indent), back));
        EXPECT_EQ(back, p) << "indent " << indent;
    }
}

// ---------------------------------------------------------------------------
// Chords

TEST(ChordsJson, DefaultRecordWritesEveryKey)
{
    // Chords have no optional members, so a default record writes every key, with its enums as
    // names.
    EXPECT_EQ(json::write(chordParamsToJson(ChordGenParams{}), -1),
              R"({"schema":1,"style":"Close","leading":"Smooth","rhythm":"Hold","custom":[],"strumMs":0,)"
              R"("strumDirection":"Up","octave":0,"gatePct":100,"velocity":90,"bassActive":true,)"
              R"("bassStrong":false,"channel":1,"bars":0,"richProb":0})");
    EXPECT_EQ(readChords("{}"), ChordGenParams{});
}

TEST(ChordsJson, EnumerationsAndOutOfTableCodes)
{
    // style 11 is in the table as Pluck, while 12 is out of range and a lower-case name does not
    // match, so both give Close.
    EXPECT_EQ(readChords(R"({"style": "Drop 2&4"})").style, theory::kVoicingDrop24);
    EXPECT_EQ(readChords(R"({"style": 12})").style, theory::kVoicingClose);
    EXPECT_EQ(readChords(R"({"style": "drop 2&4"})").style, theory::kVoicingClose);
    EXPECT_EQ(readChords(R"({"style": 11})").style, theory::kVoicingPluck);
    EXPECT_EQ(readChords(R"({"leading": 7})").leading, gen::VoiceLeading::Smooth);
    EXPECT_EQ(readChords(R"({"leading": "Free"})").leading, gen::VoiceLeading::Free);
    EXPECT_EQ(readChords(R"({"rhythm": "Custom"})").rhythm, gen::ChordRhythm::Custom);
    EXPECT_EQ(readChords(R"({"strumDirection": 2})").strumDirection, gen::ChordStrumDirection::Random);

    // Out-of-table values are written as each field's default name rather than being left out.
    ChordGenParams p;
    p.style = 12;
    p.leading = static_cast<gen::VoiceLeading>(3);
    p.rhythm = static_cast<gen::ChordRhythm>(200);
    p.strumDirection = static_cast<gen::ChordStrumDirection>(3);
    const json::Value v = chordParamsToJson(p);
    EXPECT_EQ(v.get("style").text, "Close");
    EXPECT_EQ(v.get("leading").text, "Smooth");
    EXPECT_EQ(v.get("rhythm").text, "Hold");
    EXPECT_EQ(v.get("strumDirection").text, "Up");
    p.style = theory::kVoicingPianoPop;
    EXPECT_EQ(chordParamsToJson(p).get("style").text, "Piano pop (LH root+5th, RH triad)");
}

TEST(ChordsJson, NumbersFollowTheirRules)
{
    // Unlike bass and arp, a negative gatePct is clamped to 1, with no -1 sentinel. strumMs
    // 250→200, octave -4→-3, velocity 128→127, channel 0→1, bars -1→0, richProb 1.5→1, and
    // bassActive 0 is ignored.
    const ChordGenParams p = readChords(R"({"gatePct": -7, "strumMs": 250, "octave": -4, "velocity": 128,
        "channel": 0, "bars": -1, "richProb": 1.5, "bassActive": 0, "bassStrong": true})");
    EXPECT_EQ(p.gatePct, 1.0);
    EXPECT_EQ(p.strumMs, 200.0);
    EXPECT_EQ(p.octave, -3);
    EXPECT_EQ(p.velocity, 127);
    EXPECT_EQ(p.channel, 1);
    EXPECT_EQ(p.bars, 0);
    EXPECT_EQ(p.richProb, 1.0);
    EXPECT_TRUE(p.bassActive);
    EXPECT_TRUE(p.bassStrong);
}

TEST(ChordsJson, CustomHits)
{
    // A non-object element is skipped, and a hit given only an offset takes length 0.5 and accent
    // 1. A non-array value, or an array nested inside, gives no hits.
    EXPECT_EQ(readChords(R"({"custom": [1, {"offset": 2}]})").custom, (std::vector<ChordHit>{{2.0, 0.5, 1.0}}));
    EXPECT_TRUE(readChords(R"({"custom": {}})").custom.empty());
    EXPECT_TRUE(readChords(R"({"custom": [[0, 1, 1]]})").custom.empty());
    // offset is clamped to 0..64, length to 0.01..64 and accent to 0..2.
    EXPECT_EQ(readChords(R"({"custom": [{"offset": 80, "length": 0, "accent": 3}, {"offset": -1, "length": 99,
                            "accent": -1}]})").custom,
              (std::vector<ChordHit>{{64.0, 0.01, 2.0}, {0.0, 64.0, 0.0}}));

    std::string seventy = "[";
    for (int i = 0; i < 70; ++i)
        seventy += std::string(i ? "," : "") + R"({"offset": )" + std::to_string(i * 0.5) + "}";
    // Of 70 hits with offsets i*0.5, the first 64 are kept, so the last offset is 63*0.5 = 31.5.
    const ChordGenParams p = readChords(R"({"custom": )" + seventy + "]}");
    ASSERT_EQ(p.custom.size(), 64u);
    EXPECT_EQ(p.custom.back().offset, 31.5);
    // Skipped elements count toward the 64.
    std::string skipped = "[";
    for (int i = 0; i < 64; ++i)
        skipped += "1,";
    // The 64 non-object elements use up the cap, so the trailing {} is never read.
    EXPECT_TRUE(readChords(R"({"custom": )" + skipped + "{}]}").custom.empty());
}

TEST(ChordsJson, WriterWritesEveryHit)
{
    ChordGenParams p;
    // The writer applies no cap, so all 70 hits are written.
    p.custom.assign(70, ChordHit{0.25, 0.125, 1.5});
    const json::Value v = chordParamsToJson(p);
    EXPECT_EQ(v.get("custom").items.size(), 70u);
    EXPECT_EQ(json::write(chordHitToJson({0.25, 0.125, 1.5}), -1), R"({"offset":0.25,"length":0.125,"accent":1.5})");
}

TEST(ChordsJson, ValueThatIsNotAnObjectLeavesTheTargetUntouched)
{
    ChordGenParams p;
    p.custom = {ChordHit{1, 1, 1}};
    p.velocity = 500;
    const ChordGenParams before = p;
    // velocity 500 is out of range but survives each failed read, showing that nothing is
    // sanitised.
    for (const char* text : {"null", "[]", "\"chords\"", "false"}) {
        EXPECT_FALSE(chordParamsFromJson(jsonOf(text), p)) << text;
        EXPECT_EQ(p, before) << text;
    }
}

TEST(ChordsJson, WriteThenReadGivesTheSameRecord)
{
    ChordGenParams p;
    p.style = theory::kVoicingRootlessB;
    p.leading = gen::VoiceLeading::Strict;
    p.rhythm = gen::ChordRhythm::Custom;
    // The 64 hits stay inside the clamps (the last offset is 47.25 and the last length 31.51), so
    // the round trip is exact.
    for (int i = 0; i < 64; ++i)
        p.custom.push_back({i * 0.75, 0.01 + i * 0.5, (i % 9) * 0.25});
    p.strumMs = 12.5;
    p.strumDirection = gen::ChordStrumDirection::Down;
    p.octave = 3;
    p.gatePct = 95.5;
    p.velocity = 1;
    p.bassActive = false;
    p.bassStrong = true;
    p.channel = 16;
    p.bars = 256;
    p.richProb = 0.3;
    for (int indent : {-1, 2}) {
        ChordGenParams back;
        ASSERT_TRUE(chordParamsFromJson(test::throughText(chordParamsToJson(p), indent), back));
        EXPECT_EQ(back, p) << "indent " << indent;
    }
}

} // namespace
} // namespace qv::io
