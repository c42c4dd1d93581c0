/*
 * Tests the conversion of SongSettings to and from a JSON value tree. Writer tests check
 * songSettingsToJson either as compact text from json::write with indent -1 or by the kind of each
 * member. Reader tests parse text with jsonOf and read it through songSettingsFromJson, mostly
 * through readSettings. The cases show that the writer sanitises before writing and that the
 * reader clamps, wraps or falls back to a default for out-of-range or wrongly typed members. The
 * last test sends fully sanitised settings through text and back at two indents.
 */
#include "persistence/forms/SongSettingsJson.h"

#include "persistence/json/JsonWriter.h"

#include "tests/persistence/forms/FormTestHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv::io {
namespace {

using json::Kind;
using json::Value;
using test::jsonOf;

// Starts from default settings so that members missing from the text keep their defaults.
// EXPECT_TRUE only records a failure, so the settings are still returned, and the streamed text
// names the failing case.
SongSettings readSettings(std::string_view text)
{
    SongSettings s;
    EXPECT_TRUE(songSettingsFromJson(jsonOf(text), s)) << text;
    return s;
}

// Lets a table of cases give one member each as bare text, such as "scale": 1, which becomes a
// whole object.
std::string withMember(const std::string& member)
{
    return "{" + member + "}";
}

TEST(SongSettingsJson, DefaultSettingsWriteThisText)
{
    // Pins the exact key order and every default value. Whole doubles such as tempo 120 and swing
    // 50 are written without a fraction.
    EXPECT_EQ(json::write(songSettingsToJson(SongSettings{}), -1),
              R"x({"schema":1,"key":0,"scale":"Ionian (Major)","tempo":120,)x"
              R"("timeSig":{"numerator":4,"denominator":4},"loopBars":4,"swing":50,"grooveTemplate":-1,)"
              R"("progression":[],"macros":{"energy":0.5,"tension":0.5,"simplicity":0.5,"emotion":0.5},)"
              R"("section":"Groove","seed":1,"variation":{"Bass":0,"Chords":0,"Arp":0,"Melody":0},)"
              R"("locks":{"layers":{"Bass":false,"Chords":false,"Arp":false,"Melody":false},)"
              R"("rhythmOnly":false,"keyScale":false},"layerStats":{"Bass":0,"Chords":0,"Arp":0,"Melody":0}})");
}

TEST(SongSettingsJson, WritesKindsAndAProgressionChord)
{
    SongSettings s;
    // These are the largest uint64_t and uint32_t values, so both must be written as UInt and keep
    // every bit.
    s.seed = 18'446'744'073'709'551'615ull;
    s.variation = {1, 4'294'967'295u, 0, 7};
    // Chord fields in aggregate order, as the expected text shows: root, type, inversion, bass,
    // startBar, lengthBars.
    s.progression = {{5, theory::kChordMinor7, 1, 0, 2.0, 0.5}};
    const Value v = songSettingsToJson(s);
    // Tempo and swing stay Double even when their values are whole.
    EXPECT_EQ(v.get("tempo").kind, Kind::Double);
    EXPECT_EQ(v.get("swing").kind, Kind::Double);
    EXPECT_EQ(v.get("seed").kind, Kind::UInt);
    EXPECT_EQ(v.get("seed").unsignedInteger, s.seed);
    EXPECT_EQ(v.get("variation").get("Chords").kind, Kind::UInt);
    EXPECT_EQ(v.get("variation").get("Chords").unsignedInteger, 4'294'967'295u);
    EXPECT_EQ(v.get("macros").get("energy").kind, Kind::Double);
    EXPECT_EQ(v.get("layerStats").get("Melody").kind, Kind::Double);
    EXPECT_EQ(json::write(v.get("progression"), -1),
              R"([{"root":5,"type":"Minor 7th","inversion":1,"bass":0,"startBar":2,"lengthBars":0.5}])");
    // startBar 2.0 is written as 2 but keeps the Double kind.
    EXPECT_EQ(v.get("progression").items[0].get("startBar").kind, Kind::Double);
}

TEST(SongSettingsJson, OffIsWrittenOnlyWhenALayerIsOff)
{
    SongSettings s;
    // find gives nullptr for an absent member, so settings with no layer off write no "off" member
    // at all.
    EXPECT_EQ(songSettingsToJson(s).find("off"), nullptr);
    s.off[layerIndex(LayerId::Bass)] = true;
    const Value v = songSettingsToJson(s);
    // When "off" is written, it is the last key.
    EXPECT_EQ(v.keys.back(), "off");
    EXPECT_EQ(json::write(v.get("off"), -1), R"({"Bass":true,"Chords":false,"Arp":false,"Melody":false})");
    // The Chords layer is never off, so its flag alone writes nothing.
    SongSettings chordsOnly;
    chordsOnly.off[layerIndex(LayerId::Chords)] = true;
    EXPECT_EQ(songSettingsToJson(chordsOnly).find("off"), nullptr);
}

TEST(SongSettingsJson, WriterSanitisesFirst)
{
    SongSettings s;
    // Each field is out of range. Key -1 wraps to 11, the unknown scale 77 falls back to the first
    // name, tempo clamps to 300, and section 200 falls back to "Groove".
    s.key = -1;
    s.scale = 77;
    s.tempo = 1000.0;
    s.section = 200;
    // Root 14 wraps to 2, type 99 becomes Major, inversion -1 becomes 0, bass 13 wraps to 1 and
    // lengthBars 0 becomes 1.
    s.progression = {{14, 99, -1, 13, 0.0, 0.0}};
    const Value v = songSettingsToJson(s);
    EXPECT_EQ(v.get("key").integer, 11);
    EXPECT_EQ(v.get("scale").text, "Ionian (Major)");
    EXPECT_EQ(v.get("tempo").number, 300.0);
    EXPECT_EQ(v.get("section").text, "Groove");
    EXPECT_EQ(json::write(v.get("progression"), -1),
              R"([{"root":2,"type":"Major","inversion":0,"bass":1,"startBar":0,"lengthBars":1}])");
}

TEST(SongSettingsJson, NameWritersFallBackToTheDefaultNameOutsideTheirTables)
{
    EXPECT_EQ(scaleToJson(theory::kScaleDorian).text, "Dorian");
    EXPECT_EQ(scaleToJson(theory::kScaleBlues).text, "Blues");
    // Blues is code 11, so 12 is just past the scale table and 255 is far past it.
    EXPECT_EQ(scaleToJson(12).text, "Ionian (Major)");
    EXPECT_EQ(scaleToJson(255).text, "Ionian (Major)");
    EXPECT_EQ(chordTypeToJson(theory::kChordQuintal).text, "Quintal");
    EXPECT_EQ(chordTypeToJson(42).text, "Major");
    // Stats are written in layer order Bass, Chords, Arp, Melody, with 1.0 written as 1.
    EXPECT_EQ(json::write(layerStatsToJson({0.25, 1.0, 0.0, 0.5}), -1),
              R"({"Bass":0.25,"Chords":1,"Arp":0,"Melody":0.5})");
}

TEST(SongSettingsJson, EmptyObjectReadsAsTheDefaults)
{
    // An empty object reads as the sanitised defaults, not the raw SongSettings{}.
    EXPECT_EQ(readSettings("{}"), sanitizeSongSettings(SongSettings{}));
}

TEST(SongSettingsJson, ValueThatIsNotAnObjectLeavesTheSettingsUntouched)
{
    // Key 7 and one chord make s differ from the defaults, so any partial overwrite would show.
    SongSettings s;
    s.key = 7;
    s.progression = {{}};
    const SongSettings before = s;
    // Null, an array, a string and a bool each make the read return false and leave s as it was.
    for (const char* text : {"null", "[]", "\"state\"", "true"}) {
        EXPECT_FALSE(songSettingsFromJson(jsonOf(text), s)) << text;
        EXPECT_EQ(s, before) << text;
    }
}

TEST(SongSettingsJson, EnumerationsReadByExactNameOrByIndex)
{
    struct Case {
        const char* member;
        int code;
    };
    // Names must match exactly, so case and a trailing space matter. Numbers are indices: 10.6
    // rounds to 11. Out-of-range indices, bools and arrays give 0.
    for (const Case& c : {Case{R"("scale": "Dorian")", 1}, Case{R"("scale": 1)", 1},
                          Case{R"("scale": "dorian")", 0}, Case{R"("scale": 12)", 0}, Case{R"("scale": -1)", 0},
                          Case{R"("scale": 10.6)", 11}, Case{R"("scale": "Blues")", 11},
                          Case{R"("scale": "Dorian ")", 0}, Case{R"("scale": true)", 0},
                          Case{R"("scale": ["Dorian"])", 0}})
        EXPECT_EQ(readSettings(withMember(c.member)).scale, c.code) << c.member;

    // The section default is 1, which "Finale", index 10 and null all give. Index 0 and "Chorus"
    // (7) are kept.
    for (const Case& c : {Case{R"("section": "Chorus")", 7}, Case{R"("section": "Finale")", 1},
                          Case{R"("section": 0)", 0}, Case{R"("section": 10)", 1}, Case{R"("section": null)", 1}})
        EXPECT_EQ(readSettings(withMember(c.member)).section, c.code) << c.member;

    // Chord type codes up to 41 are kept and 42 falls back to 0. The name must be the full name,
    // so "m7" is not accepted.
    for (const Case& c : {Case{R"("type": "Minor 7th")", 10}, Case{R"("type": 42)", 0}, Case{R"("type": "m7")", 0},
                          Case{R"("type": 41)", 41}, Case{R"("type": {})", 0}}) {
        // Each type member sits inside a one-chord progression, since type belongs to a chord.
        const SongSettings s = readSettings(R"({"progression": [{)" + std::string(c.member) + "}]}");
        ASSERT_EQ(s.progression.size(), 1u) << c.member;
        EXPECT_EQ(s.progression[0].type, c.code) << c.member;
    }
}

TEST(SongSettingsJson, NumbersAreBroughtIntoRange)
{
    struct Case {
        const char* member;
        int key, loopBars;
        double tempo, swing;
    };
    // These cases show loopBars snapping down (3 to 2, 6 to 4, 12 to 8) within 1 to 16. Tempo
    // clamps to 20..300, swing to 50..75, and key wraps by 12 (-1 to 11, 14 to 2). A string value
    // keeps the default.
    const Case cases[] = {
        {R"("loopBars": 3)", 0, 2, 120, 50},     {R"("loopBars": 6)", 0, 4, 120, 50},
        {R"("loopBars": 12)", 0, 8, 120, 50},    {R"("loopBars": 0)", 0, 1, 120, 50},
        {R"("loopBars": 99)", 0, 16, 120, 50},   {R"("loopBars": "8")", 0, 4, 120, 50},
        {R"("tempo": 1000)", 0, 4, 300, 50},     {R"("tempo": 5)", 0, 4, 20, 50},
        {R"("tempo": "fast")", 0, 4, 120, 50},   {R"("swing": 20)", 0, 4, 120, 50},
        {R"("swing": 66.5)", 0, 4, 120, 66.5},   {R"("swing": 90)", 0, 4, 120, 75},
        {R"("key": -1)", 11, 4, 120, 50},        {R"("key": 14)", 2, 4, 120, 50},
        {R"("key": 4.5)", 5, 4, 120, 50},        {R"("key": 4294967298)", 2, 4, 120, 50},
    };
    for (const Case& c : cases) {
        const SongSettings s = readSettings(withMember(c.member));
        EXPECT_EQ(s.key, c.key) << c.member;
        EXPECT_EQ(s.loopBars, c.loopBars) << c.member;
        EXPECT_EQ(s.tempo, c.tempo) << c.member;
        EXPECT_EQ(s.swing, c.swing) << c.member;
    }
}

TEST(SongSettingsJson, TimeSignaturesTheSongModelCannotHoldBecomeFourFour)
{
    struct Case {
        const char* timeSig;
        int numerator, denominator;
    };
    // 7/8 is kept. A missing denominator reads as 4, so 3 gives 3/4. A zero or large numerator, a
    // denominator of 5 or -4, and an array instead of an object all give 4/4.
    for (const Case& c : {Case{R"({"numerator": 7, "denominator": 8})", 7, 8},
                          Case{R"({"numerator": 3})", 3, 4}, Case{R"({"numerator": 0, "denominator": 8})", 4, 4},
                          Case{R"({"numerator": 5, "denominator": 5})", 4, 4},
                          Case{R"({"numerator": 40, "denominator": 4})", 4, 4},
                          Case{R"({"numerator": 4, "denominator": -4})", 4, 4}, Case{R"([3, 4])", 4, 4}}) {
        const SongSettings s = readSettings(R"({"timeSig": )" + std::string(c.timeSig) + "}");
        EXPECT_EQ(s.numerator, c.numerator) << c.timeSig;
        EXPECT_EQ(s.denominator, c.denominator) << c.timeSig;
    }
}

TEST(SongSettingsJson, ProgressionChordsAreReadAndSanitised)
{
    // The string element is dropped, so four elements give three chords. {} gives a default chord.
    // The first chord is sanitised like the writer's, while a bass of -3 is kept.
    const SongSettings s = readSettings(R"({"progression": [
        {"root": 14, "bass": 13, "inversion": -1, "lengthBars": 0},
        "skipped",
        {},
        {"root": 5, "type": "Dominant 7th", "inversion": 2, "bass": -3, "startBar": 1.5, "lengthBars": 0.5}]})");
    ASSERT_EQ(s.progression.size(), 3u);
    EXPECT_EQ(s.progression[0], (ProgressionChord{2, 0, 0, 1, 0.0, 1.0}));
    EXPECT_EQ(s.progression[1], ProgressionChord{});
    EXPECT_EQ(s.progression[2], (ProgressionChord{5, theory::kChordDominant7, 2, -3, 1.5, 0.5}));
}

TEST(SongSettingsJson, AtMost64ProgressionElementsAreLookedAt)
{
    std::string objects = "[";
    std::string strings = "[";
    // Builds 100 chord objects with startBar i, and 100 string elements that are not chords.
    for (int i = 0; i < 100; ++i) {
        objects += std::string(i ? "," : "") + R"({"startBar": )" + std::to_string(i) + "}";
        strings += std::string(i ? "," : "") + "\"Minor\"";
    }
    const SongSettings a = readSettings(R"({"progression": )" + objects + "]}");
    // Only the first 64 elements are examined, so the last chord kept has startBar 63.
    ASSERT_EQ(a.progression.size(), 64u);
    EXPECT_EQ(a.progression.back().startBar, 63.0);
    // Strings are skipped, and since every one of the first 64 elements is a string, nothing is
    // kept.
    EXPECT_TRUE(readSettings(R"({"progression": )" + strings + "]}").progression.empty());
    // A progression given as an object instead of an array reads as empty.
    EXPECT_TRUE(readSettings(R"({"progression": {"0": {}}})").progression.empty());
}

TEST(SongSettingsJson, SeedVariationLocksStatsAndOff)
{
    struct SeedCase {
        const char* member;
        uint64_t seed;
    };
    // Integer -5 gives 0, but -5.0 and "5" keep the default 1. 7.9 truncates to 7, and the largest
    // uint64_t is kept.
    for (const SeedCase& c : {SeedCase{R"("seed": -5)", 0}, SeedCase{R"("seed": -5.0)", 1},
                              SeedCase{R"("seed": "5")", 1}, SeedCase{R"("seed": 7.9)", 7},
                              SeedCase{R"("seed": 18446744073709551615)", 18'446'744'073'709'551'615ull}})
        EXPECT_EQ(readSettings(withMember(c.member)).seed, c.seed) << c.member;

    // Chords 4294967301 is 2^32 + 5 and reads as 5. Lock flags that are not bools, such as 1 and
    // "yes", read as false, as does the missing Arp lock. Stats clamp to 0..1, and false keeps 0.
    const SongSettings s = readSettings(R"({
        "variation": {"Bass": -3, "Chords": 4294967301, "Arp": 7.9, "Melody": "3"},
        "locks": {"layers": {"Bass": true, "Chords": 1, "Melody": true}, "rhythmOnly": true, "keyScale": "yes"},
        "layerStats": {"Bass": 1.5, "Chords": -2, "Arp": 0.25, "Melody": false},
        "off": {"Bass": true, "Chords": true, "Arp": false, "Melody": true}})");
    EXPECT_EQ(s.variation, (std::array<uint32_t, 4>{0, 5, 7, 0}));
    EXPECT_EQ(s.layerLocks, (std::array<bool, 4>{true, false, false, true}));
    EXPECT_TRUE(s.rhythmOnly);
    EXPECT_FALSE(s.keyScaleLock);
    EXPECT_EQ(s.layerStats, (std::array<double, 4>{1.0, 0.0, 0.25, 0.0}));
    // The Chords layer is never off.
    EXPECT_EQ(s.off, (std::array<bool, 4>{true, false, false, true}));
}

TEST(SongSettingsJson, WriteThenReadGivesTheSameSettings)
{
    SongSettings s;
    s.key = 9;
    s.scale = theory::kScalePhrygianDominant;
    s.tempo = 133.37;
    s.numerator = 7;
    s.denominator = 8;
    s.loopBars = 16;
    s.swing = 57.5;
    s.grooveTemplate = 12;
    // 64 chords, the most a read keeps, with every field varying and bass alternating with -1.
    for (int i = 0; i < 64; ++i)
        s.progression.push_back({i % 12, uint8_t(i % theory::kChordTypeCount), i % 3, i % 2 ? -1 : (i * 5) % 12,
                                 i * 0.25, 0.25 + (i % 4) * 0.5});
    s.energy = 0.1;
    s.tension = 1.0;
    s.simplicity = 0.0;
    s.emotion = 1.0 / 3.0;
    s.section = 9;
    s.seed = 0xFEDCBA9876543210ull;
    s.variation = {0, 1, 4'294'967'295u, 123};
    s.layerLocks = {true, true, false, true};
    s.rhythmOnly = true;
    s.keyScaleLock = true;
    s.layerStats = {0.125, 0.9, 0.0, 1.0};
    s.off = {true, false, true, false};
    // The settings must already equal their sanitised form, or a round trip could not give s back.
    const SongSettings expected = sanitizeSongSettings(s);
    ASSERT_EQ(expected, s);
    // Checks both compact and indented text.
    for (int indent : {-1, 2}) {
        SongSettings back;
        ASSERT_TRUE(songSettingsFromJson(test::throughText(songSettingsToJson(s), indent), back));
        EXPECT_EQ(back, s) << "indent " << indent;
    }
}

} // namespace
} // namespace qv::io
