/*
 * Checks melodyParamsToJson and melodyParamsFromJson for the melody generator record and its
 * nested forms: the constraints budget, letter rhythms, harmony, and letter shapes with their
 * curves. Writing puts members in a fixed order and adds an optional key in its slot only when it
 * is set and inside its table. Reading replaces the whole stored record, clamps or rounds each
 * number by its own rule, reads enumerations by exact name from their own table, and clears
 * runtime fields. Rhythm hits are saved only as a library pattern name and reapplied on read.
 */
#include "persistence/forms/MelodyJson.h"

#include "persistence/json/JsonWriter.h"
#include "theory/patterns/MelodyRhythmLibrary.h"

#include "tests/persistence/forms/FormTestHelpers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace qv::io {
namespace {

using gen::LetterRhythm;
using gen::LetterShape;
using gen::MelodyGenParams;
using gen::ShapePreset;
using test::jsonOf;

// Every stored field and the rhythm hits (the record has a runtime clip and
// no equality).
void expectSameStored(const MelodyGenParams& a, const MelodyGenParams& b, const std::string& where)
{
    // Compared field by field so a failure names the field; the referenceClip and poolRhythm
    // runtime members are left out.
    EXPECT_EQ(a.style, b.style) << where;
    EXPECT_EQ(a.form, b.form) << where;
    EXPECT_EQ(a.contour, b.contour) << where;
    EXPECT_EQ(a.bars, b.bars) << where;
    EXPECT_EQ(a.rangeLow, b.rangeLow) << where;
    EXPECT_EQ(a.rangeHigh, b.rangeHigh) << where;
    EXPECT_EQ(a.leadOctave, b.leadOctave) << where;
    EXPECT_EQ(a.budget, b.budget) << where;
    EXPECT_EQ(a.hookLength, b.hookLength) << where;
    EXPECT_EQ(a.restShare, b.restShare) << where;
    EXPECT_EQ(a.leapProb, b.leapProb) << where;
    EXPECT_EQ(a.tensionNote, b.tensionNote) << where;
    EXPECT_EQ(a.tensionAmount, b.tensionAmount) << where;
    EXPECT_EQ(a.noteLength, b.noteLength) << where;
    EXPECT_EQ(a.rhythmA, b.rhythmA) << where;
    EXPECT_EQ(a.rhythmB, b.rhythmB) << where;
    EXPECT_EQ(a.copyRhythmFromA, b.copyRhythmFromA) << where;
    EXPECT_EQ(a.harmony, b.harmony) << where;
    EXPECT_EQ(a.formPreset, b.formPreset) << where;
    EXPECT_EQ(a.formText, b.formText) << where;
    EXPECT_EQ(a.ending, b.ending) << where;
    EXPECT_EQ(a.motifSeed, b.motifSeed) << where;
    EXPECT_EQ(a.letterTransform, b.letterTransform) << where;
    EXPECT_EQ(a.letterShape, b.letterShape) << where;
    EXPECT_EQ(a.velocity, b.velocity) << where;
    EXPECT_EQ(a.velocityJitter, b.velocityJitter) << where;
    EXPECT_EQ(a.channel, b.channel) << where;
}

MelodyGenParams readMelody(const std::string& text)
{
    MelodyGenParams p;
    p.bars = 16; // a read replaces the whole record
    p.formText = "ABAB";
    p.referenceClip = makeEmptyClip();
    p.poolRhythm.resize(1);
    EXPECT_TRUE(melodyParamsFromJson(jsonOf(text), p)) << text;
    // The runtime members set above must be cleared by every read.
    EXPECT_FALSE(p.referenceClip.has_value()) << text;
    EXPECT_TRUE(p.poolRhythm.empty()) << text;
    return p;
}

const gen::MelodyRhythmPreset& libraryPattern(std::string_view name)
{
    // Linear search by exact name; a missing name fails the test and returns the first preset so
    // the caller still has a pattern to use.
    for (const gen::MelodyRhythmPreset& pattern : gen::melodyRhythmPresets)
        if (pattern.name == name)
            return pattern;
    ADD_FAILURE() << "no library pattern " << name;
    return gen::melodyRhythmPresets[0];
}

TEST(MelodyJson, DefaultRecordWritesNoOptionalKeys)
{
    const std::string rhythm = R"({"density":-1,"triplets":0,"rests":-1,"seed":0,"lengthBars":1})";
    // Unset optionals (style, form, contour, budget, pattern, formPreset) and the empty formText
    // are absent, while letterShape writes null for each unset letter.
    EXPECT_EQ(json::write(melodyParamsToJson(MelodyGenParams{}), -1),
              R"({"schema":2,"bars":4,"rangeLow":-1,"rangeHigh":-1,"leadOctave":0,"hookLength":0,)"
              R"("restShare":-1,"leapProb":-1,"tensionNote":true,"tensionAmount":-1,"velocity":96,)"
              R"("velocityJitter":4,"channel":4,"noteLength":-1,"copyRhythmFromA":false,"rhythmA":)" +
                  rhythm + R"(,"rhythmB":)" + rhythm +
                  R"(,"harmony":{"follow":"Chords","chordBias":0.5,"toneSet":"FullScale"},)"
                  R"("endingEvery":0,"endingLength":1,"motifSeed":[0,0,0],"letterTransform":[-1,-1,-1],)"
                  R"("letterShape":[null,null,null]})");
    // Reading an empty object gives back the defaults.
    expectSameStored(readMelody("{}"), MelodyGenParams{}, "{}");
}

TEST(MelodyJson, OptionalKeysAreWrittenInPlace)
{
    // A library pattern's hits can be named by the writer, so the pattern key appears.
    MelodyGenParams p = MelodyGenParams::applyPattern(MelodyGenParams{}, libraryPattern("Half Notes"));
    p.style = gen::MelodyStyle::TechnoMotif;
    p.form = gen::MelodyForm::CallResponse;
    p.contour = gen::MelodyContour::Plateau;
    p.budget = gen::MelodyConstraints{};
    p.formPreset = gen::FormPreset::CallResponse;
    p.formText = "AA'BA";
    const json::Value v = melodyParamsToJson(p);
    // Optional keys sit in fixed slots: style, form and contour after schema, budget after
    // leadOctave, pattern after rhythmB, and formPreset and formText after harmony.
    EXPECT_EQ(v.keys, (std::vector<std::string>{
                          "schema", "style", "form", "contour", "bars", "rangeLow", "rangeHigh", "leadOctave",
                          "budget", "hookLength", "restShare", "leapProb", "tensionNote", "tensionAmount",
                          "velocity", "velocityJitter", "channel", "noteLength", "copyRhythmFromA", "rhythmA",
                          "rhythmB", "pattern", "harmony", "formPreset", "formText", "endingEvery", "endingLength",
                          "motifSeed", "letterTransform", "letterShape"}));
    EXPECT_EQ(v.get("style").text, "Techno motif");
    EXPECT_EQ(v.get("form").text, "CallResponse");
    EXPECT_EQ(v.get("contour").text, "Plateau");
    EXPECT_EQ(v.get("pattern").text, "Half Notes");
    EXPECT_EQ(v.get("formPreset").text, "Call / response");
    EXPECT_EQ(v.get("formText").text, "AA'BA");
    // The default constraints, written in full once a budget is set.
    EXPECT_EQ(json::write(v.get("budget"), -1),
              R"({"c":0,"maxNotesPerBar":2,"shortestNote":4,"ornamentsOnly32":false,"rangeSemitones":5,)"
              R"("leapProbability":0.08,"syncopationProb":0.05,"restShareMin":0.55,"motifLength":2})");

    // Codes outside their tables: the optionals are not written, except the
    // form preset, which is written as the AABA its sanitiser gives it.
    p.style = static_cast<gen::MelodyStyle>(8);
    p.form = static_cast<gen::MelodyForm>(5);
    p.contour = static_cast<gen::MelodyContour>(6);
    p.formPreset = static_cast<gen::FormPreset>(12);
    const json::Value w = melodyParamsToJson(p);
    EXPECT_EQ(w.find("style"), nullptr);
    EXPECT_EQ(w.find("form"), nullptr);
    EXPECT_EQ(w.find("contour"), nullptr);
    EXPECT_EQ(w.get("formPreset").text, "AABA");
}

TEST(MelodyJson, EnumerationsUseTheirOwnTables)
{
    struct Case {
        const char* members;
        std::optional<gen::MelodyStyle> style;
        std::optional<gen::MelodyForm> form;
        std::optional<gen::FormPreset> preset;
        std::optional<gen::MelodyContour> contour;
    };
    using S = gen::MelodyStyle;
    using F = gen::MelodyForm;
    using P = gen::FormPreset;
    using C = gen::MelodyContour;
    // Each row gives member text and the expected optionals, where empty braces mean unset. An
    // unknown name, an out-of-range index or another kind gives the enumeration's fallback, and
    // only null leaves it unset.
    const Case cases[] = {
        {R"("style": "Techno motif")", S::TechnoMotif, {}, {}, {}},
        {R"("style": "Jazz")", S::PopVocal, {}, {}, {}},
        {R"("style": 9)", S::PopVocal, {}, {}, {}},
        {R"("style": true)", S::PopVocal, {}, {}, {}},
        {R"("style": 7)", S::AfroPluck, {}, {}, {}},
        {R"("style": null)", {}, {}, {}, {}},
        {R"("form": "CallResponse", "formPreset": "Call / response")", {}, F::CallResponse, P::CallResponse, {}},
        {R"("form": "Call / response", "formPreset": "CallResponse")", {}, F::AABA, P::AABA, {}},
        {R"("form": 5, "formPreset": 11)", {}, F::AABA, P::Custom, {}},
        {R"("form": null, "formPreset": 12)", {}, {}, P::AABA, {}},
        {R"("contour": "Flat")", {}, {}, {}, C::Arch},
        {R"("contour": "Wave")", {}, {}, {}, C::Wave},
        {R"("contour": "wave")", {}, {}, {}, C::Arch},
    };
    for (const Case& c : cases) {
        const MelodyGenParams p = readMelody("{" + std::string(c.members) + "}");
        EXPECT_EQ(p.style, c.style) << c.members;
        EXPECT_EQ(p.form, c.form) << c.members;
        EXPECT_EQ(p.formPreset, c.preset) << c.members;
        EXPECT_EQ(p.contour, c.contour) << c.members;
    }

    // The code writers fall back inside their tables: style 8 writes Pop vocal, form 200 writes
    // AABA and contour 6 writes Arch.
    EXPECT_EQ(melodyStyleToJson(5).text, "Techno motif");
    EXPECT_EQ(melodyStyleToJson(8).text, "Pop vocal");
    EXPECT_EQ(melodyFormToJson(4).text, "CallResponse");
    EXPECT_EQ(melodyFormToJson(200).text, "AABA");
    EXPECT_EQ(melodyContourToJson(3).text, "Descending");
    EXPECT_EQ(melodyContourToJson(6).text, "Arch");
    EXPECT_EQ(formPresetLabel(4), "Call / response");
    EXPECT_EQ(formPresetLabel(11), "Custom");
    // formPresetLabel gives an empty string outside 0..11 instead of a fallback name.
    EXPECT_EQ(formPresetLabel(12), "");
    EXPECT_EQ(formPresetLabel(-1), "");
}

TEST(MelodyJson, NumbersFollowTheirRules)
{
    // Each number is rounded and then clamped to its own range: bars 0 to 1, leadOctave 3 to 1,
    // hookLength 40 to 32, leapProb 2 to 1, velocity 200 to 127, velocityJitter -1 to 0, channel
    // 17 to 16. restShare -0.2 becomes -1 by the automatic rule, a string noteLength keeps -1, and
    // 0 is no flag, so tensionNote stays true.
    const MelodyGenParams a = readMelody(R"({"bars": 0, "leadOctave": 3, "hookLength": 40, "restShare": -0.2,
        "leapProb": 2, "tensionAmount": 0.25, "noteLength": "0.5", "velocity": 200, "velocityJitter": -1,
        "channel": 17, "tensionNote": 0, "copyRhythmFromA": true})");
    EXPECT_EQ(a.bars, 1);
    EXPECT_EQ(a.leadOctave, 1);
    EXPECT_EQ(a.hookLength, 32);
    EXPECT_EQ(a.restShare, -1.0);
    EXPECT_EQ(a.leapProb, 1.0);
    EXPECT_EQ(a.tensionAmount, 0.25);
    EXPECT_EQ(a.noteLength, -1.0);
    EXPECT_EQ(a.velocity, 127);
    EXPECT_EQ(a.velocityJitter, 0);
    EXPECT_EQ(a.channel, 16);
    EXPECT_TRUE(a.tensionNote);
    EXPECT_TRUE(a.copyRhythmFromA);
    // bars is capped at 256.
    EXPECT_EQ(readMelody(R"({"bars": 300})").bars, 256);

    struct Range {
        const char* members;
        int32_t low;
        int32_t high;
    };
    // A negative end becomes -1, unset, and an end above 127 caps at 127. Ends in the wrong order
    // are swapped (80, 60 to 60, 80), 59.5 rounds to 60, and a string keeps -1.
    const Range ranges[] = {
        {R"("rangeLow": 130)", 127, -1},
        {R"("rangeLow": -20)", -1, -1},
        {R"("rangeLow": 80, "rangeHigh": 60)", 60, 80},
        {R"("rangeLow": -1, "rangeHigh": 60)", -1, 60},
        {R"("rangeLow": 70, "rangeHigh": -5)", 70, -1},
        {R"("rangeLow": 0, "rangeHigh": 300)", 0, 127},
        {R"("rangeLow": 59.5, "rangeHigh": "72")", 60, -1},
    };
    for (const Range& r : ranges) {
        const MelodyGenParams p = readMelody("{" + std::string(r.members) + "}");
        EXPECT_EQ(p.rangeLow, r.low) << r.members;
        EXPECT_EQ(p.rangeHigh, r.high) << r.members;
    }
}

TEST(MelodyJson, Budget)
{
    // Only an object sets a budget; a number or null leaves it unset.
    EXPECT_FALSE(readMelody(R"({"budget": 5})").budget.has_value());
    EXPECT_FALSE(readMelody(R"({"budget": null})").budget.has_value());
    EXPECT_EQ(readMelody(R"({"budget": {}})").budget, gen::MelodyConstraints{});
    // shortestNote takes only certain values: 12 is not one and gives the default 4, while 16 is
    // kept.
    EXPECT_EQ(readMelody(R"({"budget": {"shortestNote": 12}})").budget->shortestNote, 4);
    EXPECT_EQ(readMelody(R"({"budget": {"shortestNote": 16}})").budget->shortestNote, 16);

    // Each constraint has its own range: c 2 to 1, maxNotesPerBar 0 to 1, rangeSemitones 0 to 1,
    // leapProbability -1 to 0, restShareMin 3 to 1, motifLength 99 to 16, and shortestNote 256 to
    // the default 4.
    const gen::MelodyConstraints b = melodyConstraintsFromJson(jsonOf(R"({"c": 2, "maxNotesPerBar": 0,
        "ornamentsOnly32": true, "rangeSemitones": 0, "leapProbability": -1, "syncopationProb": 0.5,
        "restShareMin": 3, "motifLength": 99, "shortestNote": 256})"));
    EXPECT_EQ(b.c, 1.0);
    EXPECT_EQ(b.maxNotesPerBar, 1);
    EXPECT_TRUE(b.ornamentsOnly32);
    EXPECT_EQ(b.rangeSemitones, 1.0);
    EXPECT_EQ(b.leapProbability, 0.0);
    EXPECT_EQ(b.syncopationProb, 0.5);
    EXPECT_EQ(b.restShareMin, 1.0);
    EXPECT_EQ(b.motifLength, 16);
    EXPECT_EQ(b.shortestNote, 4);
    // A non-object gives the default constraints.
    EXPECT_EQ(melodyConstraintsFromJson(jsonOf("[1]")), gen::MelodyConstraints{});
}

TEST(MelodyJson, Ending)
{
    struct Case {
        const char* members;
        gen::MelodyEnding ending;
    };
    // endingEvery is rounded (8.2 to 8) and must be an accepted value such as 4 or 8; 6, a string
    // or a missing member resets the whole ending to {0, 1}. endingLength is rounded and clamped
    // into 1..2, so 5 and 1e30 give 2 and 0 gives 1.
    const Case cases[] = {
        {R"("endingEvery": 8, "endingLength": 5)", {8, 2}},
        {R"("endingEvery": 6, "endingLength": 2)", {0, 1}},
        {R"("endingEvery": 4)", {4, 1}},
        {R"("endingEvery": 4, "endingLength": 0)", {4, 1}},
        {R"("endingEvery": 8.2, "endingLength": 1e30)", {8, 2}},
        {R"("endingEvery": "4", "endingLength": 2)", {0, 1}},
        {R"("endingLength": 2)", {0, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readMelody("{" + std::string(c.members) + "}").ending, c.ending) << c.members;

    MelodyGenParams p;
    p.ending = {6, 2};
    json::Value v = melodyParamsToJson(p);
    // The writer keeps the same rules: an ending of {6, 2} is written as 0 and 1.
    EXPECT_EQ(v.get("endingEvery").integer, 0);
    EXPECT_EQ(v.get("endingLength").integer, 1);
    p.ending = {8, 7};
    v = melodyParamsToJson(p);
    // {8, 7} is written with its length clamped to 2.
    EXPECT_EQ(v.get("endingEvery").integer, 8);
    EXPECT_EQ(v.get("endingLength").integer, 2);
}

TEST(MelodyJson, LetterArrays)
{
    // motifSeed entries are rounded and clamped to 0..1000000 (7.5 to 8), and letterTransform
    // entries are clamped to -1..9.
    const MelodyGenParams a =
        readMelody(R"({"motifSeed": [2000000, -3, 7.5], "letterTransform": [12, -5, 3]})");
    EXPECT_EQ(a.motifSeed, (std::array<int32_t, 3>{1000000, 0, 8}));
    EXPECT_EQ(a.letterTransform, (std::array<int32_t, 3>{9, -1, 3}));
    // Missing entries take their defaults (0 for seeds, -1 for transforms), a mistyped entry takes
    // its default in its own slot, and a fourth entry is ignored.
    const MelodyGenParams b = readMelody(R"({"motifSeed": [5], "letterTransform": ["2", 4, 5, 6]})");
    EXPECT_EQ(b.motifSeed, (std::array<int32_t, 3>{5, 0, 0}));
    EXPECT_EQ(b.letterTransform, (std::array<int32_t, 3>{-1, 4, 5}));
    // Non-array members leave all three letters at their defaults.
    const MelodyGenParams c = readMelody(R"({"motifSeed": {"0": 5}, "letterTransform": 3})");
    EXPECT_EQ(c.motifSeed, (std::array<int32_t, 3>{0, 0, 0}));
    EXPECT_EQ(c.letterTransform, (std::array<int32_t, 3>{-1, -1, -1}));

    LetterShape wave;
    wave.preset = ShapePreset::Wave;
    // null and non-object entries leave a letter unset, while an object sets it and reads only the
    // members it has.
    const MelodyGenParams d = readMelody(R"({"letterShape": [null, {"preset": "Wave"}, 7]})");
    EXPECT_EQ(d.letterShape, (std::array<std::optional<LetterShape>, 3>{std::nullopt, wave, std::nullopt}));
    // An empty object is a set letter with the default shape, unlike null.
    EXPECT_EQ(readMelody(R"({"letterShape": [{}]})").letterShape[0], LetterShape{});
    // An object keyed by index is not an array, so nothing is read.
    EXPECT_FALSE(readMelody(R"({"letterShape": {"0": {}}})").letterShape[0].has_value());
}

TEST(MelodyJson, Shapes)
{
    const auto curveOf = [](const std::string& list) {
        return letterShapeFromJson(jsonOf(R"({"curve": )" + list + "}")).curve;
    };
    // Three points are too few for a curve, so count stays 0, and a string is not a list.
    EXPECT_EQ(curveOf("[0.1, 0.2, 0.3]").count, 0);
    EXPECT_EQ(curveOf(R"("0.1, 0.2, 0.3, 0.4")").count, 0);
    // Numbers are clamped to 0..1 (2 to 1, -1 to 0) and the string x is skipped without a slot,
    // which leaves four points.
    const gen::ShapeCurve four = curveOf(R"([2, -1, 0.5, "x", 0.5])");
    ASSERT_EQ(four.count, 4);
    EXPECT_EQ(std::vector<double>(four.points.begin(), four.points.begin() + 4),
              (std::vector<double>{1.0, 0.0, 0.5, 0.5}));
    std::string twenty = "[";
    for (int i = 0; i < 20; ++i)
        twenty += std::string(i ? "," : "") + std::to_string(i / 19.0);
    // Twenty evenly rising points are resampled to the 16-point maximum; a straight line stays
    // straight, so point 7 lands at 7/15 and the ends stay at 0 and 1.
    const gen::ShapeCurve resampled = curveOf(twenty + "]");
    ASSERT_EQ(resampled.count, 16);
    EXPECT_NEAR(resampled.points[0], 0.0, 1e-12);
    EXPECT_NEAR(resampled.points[7], 7.0 / 15.0, 1e-6);
    EXPECT_NEAR(resampled.points[15], 1.0, 1e-6);

    // Preset and direction are read by exact name, and strength is clamped to at most 1.
    const LetterShape s =
        letterShapeFromJson(jsonOf(R"({"preset": "Zigzag tight", "dir": "Down", "strength": 1.5})"));
    EXPECT_EQ(s.preset, ShapePreset::ZigzagTight);
    EXPECT_EQ(s.dir, gen::ShapeDir::Down);
    EXPECT_EQ(s.strength, 1.0);
    // A lower-case preset name, dir 3 outside the direction table and a string strength each fall
    // back, giving the default shape.
    EXPECT_EQ(letterShapeFromJson(jsonOf(R"({"preset": "zigzag tight", "dir": 3, "strength": "1"})")),
              LetterShape{});
    // A non-object gives the default shape.
    EXPECT_EQ(letterShapeFromJson(jsonOf("[1, 2]")), LetterShape{});

    // The curve is written only when it is used.
    EXPECT_EQ(json::write(letterShapeToJson(LetterShape{}), -1), R"({"preset":"Arch","dir":"Flat","strength":1})");
    // A curve is written only when it holds 4 to 16 points; with 3 or 17 the key is absent.
    LetterShape drawn;
    drawn.curve = four;
    EXPECT_EQ(json::write(letterShapeToJson(drawn), -1),
              R"({"preset":"Arch","dir":"Flat","strength":1,"curve":[1,0,0.5,0.5]})");
    drawn.curve.count = 3;
    EXPECT_EQ(letterShapeToJson(drawn).find("curve"), nullptr);
    drawn.curve.count = 17;
    EXPECT_EQ(letterShapeToJson(drawn).find("curve"), nullptr);
    // Codes outside their tables are written as the defaults Arch and Flat.
    drawn.preset = static_cast<ShapePreset>(15);
    drawn.dir = static_cast<gen::ShapeDir>(3);
    EXPECT_EQ(json::write(letterShapeToJson(drawn), -1), R"({"preset":"Arch","dir":"Flat","strength":1})");
}

TEST(MelodyJson, RhythmsAndHarmony)
{
    struct Case {
        const char* member;
        double lengthBars;
    };
    // lengthBars rounds to the nearest quarter bar with halves going up (1.1 to 1.0, 1.125 to
    // 1.25), then clamps into 0.25..4; a string keeps the default 1.
    const Case cases[] = {
        {R"("lengthBars": 1.1)", 1.0}, {R"("lengthBars": 1.125)", 1.25}, {R"("lengthBars": 0.1)", 0.25},
        {R"("lengthBars": 7)", 4.0},   {R"("lengthBars": "2")", 1.0},    {R"("lengthBars": 2.5)", 2.5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(letterRhythmFromJson(jsonOf("{" + std::string(c.member) + "}")).lengthBars, c.lengthBars)
            << c.member;
    // A negative density becomes -1 by the automatic rule; density, triplets and rests are capped
    // at 1 and the seed at 1000000.
    const LetterRhythm r =
        letterRhythmFromJson(jsonOf(R"({"density": -0.5, "triplets": 2, "rests": 2, "seed": 5000000})"));
    EXPECT_EQ(r.density, -1.0);
    EXPECT_EQ(r.triplets, 1.0);
    EXPECT_EQ(r.rests, 1.0);
    EXPECT_EQ(r.seed, 1000000);
    EXPECT_EQ(letterRhythmFromJson(jsonOf(R"({"density": 2})")).density, 1.0);
    EXPECT_EQ(letterRhythmFromJson(jsonOf("3")), LetterRhythm{});
    // A non-object rhythmA keeps its default while rhythmB is still read.
    EXPECT_EQ(readMelody(R"({"rhythmB": {"seed": 12}, "rhythmA": 4})").rhythmB.seed, 12);

    // follow is read by exact name, toneSet also takes a table index, and chordBias is clamped up
    // to 0.
    EXPECT_EQ(melodyHarmonyFromJson(jsonOf(R"({"follow": "Both"})")).follow, gen::HarmonyFollow::Both);
    EXPECT_EQ(melodyHarmonyFromJson(jsonOf(R"({"follow": "both"})")).follow, gen::HarmonyFollow::Chords);
    EXPECT_EQ(melodyHarmonyFromJson(jsonOf(R"({"toneSet": 2})")).toneSet, gen::ToneSet::ChordPassing);
    EXPECT_EQ(melodyHarmonyFromJson(jsonOf(R"({"chordBias": -3})")).chordBias, 0.0);
    // A non-object harmony gives the default harmony.
    EXPECT_EQ(readMelody(R"({"harmony": [1]})").harmony, gen::MelodyHarmony{});

    gen::MelodyHarmony h;
    h.follow = static_cast<gen::HarmonyFollow>(3);
    h.toneSet = gen::ToneSet::Pentatonic;
    // An out-of-range follow is written as Chords, the default.
    EXPECT_EQ(json::write(melodyHarmonyToJson(h), -1), R"({"follow":"Chords","chordBias":0.5,"toneSet":"Pentatonic"})");
}

TEST(MelodyJson, FormTextIsCutToSixtyFourBytesOnACharacterBoundary)
{
    MelodyGenParams p;
    // Cut to 64 bytes both when written and when read.
    p.formText = std::string(100, 'A');
    const json::Value v = melodyParamsToJson(p);
    EXPECT_EQ(v.get("formText").text, std::string(64, 'A'));
    MelodyGenParams back;
    ASSERT_TRUE(melodyParamsFromJson(v, back));
    EXPECT_EQ(back.formText, std::string(64, 'A'));
    EXPECT_EQ(readMelody(R"({"formText": ")" + std::string(100, 'B') + "\"}").formText, std::string(64, 'B'));
    EXPECT_EQ(readMelody(R"({"formText": 5})").formText, "");

    // A two-byte character across the limit is left out whole, in both directions.
    const std::string accented = std::string(63, 'A') + "\xC3\xA9" + "B";
    // 63 A's followed by a two-byte character in bytes 64 and 65, so a cut at 64 would split it;
    // the whole character is dropped, which leaves 63 bytes.
    p.formText = accented;
    EXPECT_EQ(melodyParamsToJson(p).get("formText").text, std::string(63, 'A'));
    json::Value o = json::Value::object();
    o.set("formText", json::Value(std::string_view(accented)));
    ASSERT_TRUE(melodyParamsFromJson(o, back));
    EXPECT_EQ(back.formText, std::string(63, 'A'));
    // One that ends exactly at the limit stays.
    const std::string fits = std::string(62, 'A') + "\xC3\xA9" + "B";
    o.set("formText", json::Value(std::string_view(fits)));
    ASSERT_TRUE(melodyParamsFromJson(o, back));
    // 62 A's and the two-byte character make exactly 64 bytes, so only the trailing B is cut.
    EXPECT_EQ(back.formText, fits.substr(0, 64));
}

TEST(MelodyJson, LibraryPatternIsNamedAndReapplied)
{
    const gen::MelodyRhythmPreset& echo = libraryPattern("Long Short (Echo)");
    // The pattern reapplies both letters' hits, sets both lengths from the pattern (1 bar here)
    // and clears copyRhythmFromA, overriding the stored values, while other rhythm members such as
    // seed and density are read as stored.
    const MelodyGenParams p = readMelody(R"j({"pattern": "Long Short (Echo)", "copyRhythmFromA": true,
        "rhythmA": {"lengthBars": 3, "seed": 7}, "rhythmB": {"lengthBars": 0.5, "density": 0.4}})j");
    EXPECT_EQ(p.rhythmA.hits, gen::parseMelodyRhythm(echo.stepsA, echo.gridA, echo.lengthPct));
    EXPECT_EQ(p.rhythmB.hits, gen::parseMelodyRhythm(echo.stepsB, echo.gridB, echo.lengthPct));
    EXPECT_EQ(p.rhythmA.lengthBars, 1.0);
    EXPECT_EQ(p.rhythmB.lengthBars, 1.0);
    EXPECT_EQ(p.rhythmA.seed, 7); // the pattern sets only the hits and lengths
    EXPECT_EQ(p.rhythmB.density, 0.4);
    EXPECT_FALSE(p.copyRhythmFromA);

    // Names match exactly, so this lower-case one applies nothing: there are no hits, and the
    // stored lengthBars and copyRhythmFromA stay.
    const MelodyGenParams unknown =
        readMelody(R"j({"pattern": "long short (echo)", "copyRhythmFromA": true, "rhythmA": {"lengthBars": 3}})j");
    EXPECT_TRUE(unknown.rhythmA.hits.empty());
    EXPECT_EQ(unknown.rhythmA.lengthBars, 3.0);
    EXPECT_TRUE(unknown.copyRhythmFromA);
    // A number is not a name, so no pattern is applied.
    EXPECT_TRUE(readMelody(R"({"pattern": 13})").rhythmA.hits.empty());

    // Written by name and read back to the same hits; a longer letter B too.
    const MelodyGenParams longB = MelodyGenParams::applyPattern(MelodyGenParams{}, libraryPattern("Half Notes (Long B)"));
    const json::Value v = melodyParamsToJson(longB);
    EXPECT_EQ(v.get("pattern").text, "Half Notes (Long B)");
    // This pattern's letter B is two bars long, and that length is written too.
    EXPECT_EQ(v.get("rhythmB").get("lengthBars").number, 2.0);
    MelodyGenParams back;
    ASSERT_TRUE(melodyParamsFromJson(test::throughText(v), back));
    expectSameStored(back, longB, "Half Notes (Long B)");
}

TEST(MelodyJson, HitsThatNameNoPatternAreNotSaved)
{
    // A pattern is written only when the hits match a library pattern and letter B is not copied
    // from A.
    MelodyGenParams p = MelodyGenParams::applyPattern(MelodyGenParams{}, libraryPattern("Half Notes"));
    p.copyRhythmFromA = true;
    EXPECT_EQ(melodyParamsToJson(p).find("pattern"), nullptr);
    p.copyRhythmFromA = false;
    // A changed hit matches no pattern, so no pattern key is written.
    p.rhythmA.hits[0].length += 0.01;
    EXPECT_EQ(melodyParamsToJson(p).find("pattern"), nullptr);
    MelodyGenParams back;
    ASSERT_TRUE(melodyParamsFromJson(melodyParamsToJson(p), back));
    // Hits are kept only through a pattern name, so unmatched hits are lost on reading.
    EXPECT_TRUE(back.rhythmA.hits.empty());
    EXPECT_TRUE(back.rhythmB.hits.empty());
}

TEST(MelodyJson, ValueThatIsNotAnObjectLeavesTheTargetUntouched)
{
    MelodyGenParams p;
    p.bars = 999; // even out of range: nothing is sanitised
    p.formText = std::string(80, 'A');
    for (const char* text : {"null", "[]", "\"melody\"", "2"}) {
        // Returns false and leaves every field as it was, even out-of-range ones.
        EXPECT_FALSE(melodyParamsFromJson(jsonOf(text), p)) << text;
        EXPECT_EQ(p.bars, 999) << text;
        EXPECT_EQ(p.formText.size(), 80u) << text;
    }
}

TEST(MelodyJson, WriteThenReadGivesTheSameRecord)
{
    // Every stored field is set away from its default, with some values at the ends of their
    // ranges (seed 1000000, channel 16, velocity 1), so an equal round trip through compact and
    // indented text shows nothing was clamped or lost.
    MelodyGenParams p = MelodyGenParams::applyPattern(MelodyGenParams{}, libraryPattern("Eighth Notes (Legato)"));
    p.style = gen::MelodyStyle::TranceLead;
    p.form = gen::MelodyForm::ABAC;
    p.contour = gen::MelodyContour::Descending;
    p.bars = 8;
    p.rangeLow = 62;
    p.rangeHigh = 86;
    p.leadOctave = -1;
    p.budget = gen::MelodyConstraints{0.75, 3, 16, true, 12.5, 0.2, 0.3, 0.4, 5};
    p.hookLength = 6;
    p.restShare = 0.3;
    p.leapProb = -1.0;
    p.tensionNote = false;
    p.tensionAmount = 0.9;
    p.noteLength = 0.8;
    p.rhythmA.density = 0.6;
    p.rhythmA.triplets = 0.25;
    p.rhythmA.seed = 1000000;
    p.rhythmB.rests = 0.1;
    p.harmony = {gen::HarmonyFollow::Scale, 0.8, gen::ToneSet::Pentatonic};
    p.formPreset = gen::FormPreset::Custom;
    p.formText = "A B A' C";
    p.ending = {4, 2};
    p.motifSeed = {1, 99, 1000000};
    p.letterTransform = {-1, 0, 9};
    LetterShape drawn;
    drawn.preset = ShapePreset::Sawtooth;
    drawn.dir = gen::ShapeDir::Up;
    drawn.strength = 0.35;
    const std::vector<double> points{0.0, 0.25, 1.0, 0.5, 0.125};
    // Five drawn points, inside the 4..16 count that gets written.
    drawn.curve = gen::ShapeCurve::fromPoints(points);
    // One unset letter, one default shape and one drawn shape cover the three forms a letter can
    // take.
    p.letterShape = {std::nullopt, LetterShape{}, drawn};
    p.velocity = 1;
    p.velocityJitter = 40;
    p.channel = 16;
    for (int indent : {-1, 2}) {
        MelodyGenParams back;
        ASSERT_TRUE(melodyParamsFromJson(test::throughText(melodyParamsToJson(p), indent), back));
        expectSameStored(back, p, "indent " + std::to_string(indent));
    }
}

} // namespace
} // namespace qv::io
