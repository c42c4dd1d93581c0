// What the form writers produce, compact and pretty, must be JSON that an
// independent reader (jq, installed by tools/deps.sh) reads as the same value,
// with the members where a reader of the format looks for them.

#include "persistence/forms/BassChordJson.h"
#include "persistence/forms/ClipJson.h"
#include "persistence/forms/SongSettingsJson.h"
#include "persistence/forms/TweakJson.h"
#include "persistence/json/JsonWriter.h"

#include "tests/persistence/forms/FormTestHelpers.h"
#include "tests/persistence/json/JsonEquality.h"
#include "tests/support/JqRunner.h"
#include "tests/support/NoteFixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace qv::io {
namespace {

using json::Value;

// Builds one document holding a clip, song settings, bass and chord parameters and tweaks, each
// with non-default values that the member checks below look for.
Value formsSample()
{
    NoteEvent plain = qv::test::note(0.0, 0.5, 36, 3, 110);
    NoteEvent humanised = qv::test::note(1.0 / 3.0, 0.25, 43, 3, 90);
    // A shift and a velocity offset make this note's array ten numbers long, and locked alone
    // gives it flags 2.
    humanised.shift = -12;
    humanised.velocityOffset = -5;
    humanised.locked = true;
    ClipData clip;
    clip.length = 8.0;
    clip.notes = {plain, humanised};
    clip.bends = {{0.5, 16383, 3}};
    clip.ccs = {{0.0, 74, 100, 3}};
    clip.genVariation = 2;

    SongSettings settings;
    settings.key = 9;
    settings.scale = theory::kScaleAeolian;
    settings.tempo = 123.45;
    settings.progression = {{0, theory::kChordMinor7, 0, -1, 0.0, 2.0}, {5, theory::kChordDominant9, 1, 0, 2.0, 2.0}};
    // The largest uint64 seed, a number that a double such as jq's cannot hold exactly.
    settings.seed = 0xFFFFFFFFFFFFFFFFull;
    settings.variation = {4'294'967'295u, 0, 1, 2};
    settings.off[layerIndex(LayerId::Arp)] = true;

    builder::LayerParams params;
    params.bass.style = gen::BassStyle::PedalDrone;
    params.bass.swing = 58.0;
    params.bass.pattern = "R..gR.-.";
    params.chords.style = theory::kVoicingDrop24;
    params.chords.custom = {{0.0, 0.5, 1.2}, {1.5, 0.25, 0.8}};
    params.tweak[layerIndex(LayerId::Melody)].nudge = -0.125;
    params.tweak[layerIndex(LayerId::Chords)].strumDir = editor::TweakStrumDir::Random;

    Value doc = Value::object();
    doc.set("clip", clipToJson(makeClip(clip)));
    doc.set("state", songSettingsToJson(settings));
    doc.set("bass", bassParamsToJson(params.bass));
    doc.set("chords", chordParamsToJson(params.chords));
    doc.set("tweak", tweaksToJson(params));
    return doc;
}

// Runs jq with the filter over the document written at the given indent and returns jq's output,
// passing a name built from the indent: forms_0 for compact and forms_3 for indent 2.
std::string jqOf(const Value& doc, int indent, const std::string& filter)
{
    bool ok = false;
    const std::string output =
        qv::test::runJq(json::write(doc, indent), filter, "forms_" + std::to_string(indent + 1), ok);
    EXPECT_TRUE(ok) << "jq failed (is jq installed? run tools/deps.sh): " << output;
    return output;
}

TEST(FormsJq, JqReadsTheWrittenFormsAsTheSameValue)
{
    const Value doc = formsSample();
    for (int indent : {-1, 2}) {
        // jq's output is parsed back into a Value so that it can be compared with the original.
        const Value back = test::jsonOf(jqOf(doc, indent, "."));
        // jq holds every number as a double.
        EXPECT_TRUE(json::testing::sameJson(doc, back, true)) << "indent " << indent;
    }
}

TEST(FormsJq, JqFindsTheMembersWhereTheFormPutsThem)
{
    const Value doc = formsSample();
    // Two notes: the plain one written as six numbers and the humanised one as ten.
    EXPECT_EQ(jqOf(doc, 2, "[.clip.notes[] | length]"), "[6,10]\n");
    // Index 5 is the flags and index 9 the velocity offset of the humanised note, followed by the
    // set genVariation.
    EXPECT_EQ(jqOf(doc, -1, "[.clip.notes[1][5], .clip.notes[1][9], .clip.genVariation]"), "[2,-5,2]\n");
    // section is left at its default, which is written as Groove.
    EXPECT_EQ(jqOf(doc, -1, "[.state.scale, .state.progression[1].type, .state.section]"),
              "[\"Aeolian (Natural Minor)\",\"Dominant 9th\",\"Groove\"]\n");
    // Key order follows layer order, not alphabetical order, and keys_unsorted keeps it.
    EXPECT_EQ(jqOf(doc, 2, ".state.off | keys_unsorted"), "[\"Bass\",\"Chords\",\"Arp\",\"Melody\"]\n");
    EXPECT_EQ(jqOf(doc, -1, ".state | keys_unsorted | .[0:3]"), "[\"schema\",\"key\",\"scale\"]\n");
    EXPECT_EQ(jqOf(doc, 2, "[.bass.style, .bass.swing, .bass.pattern, .bass.patternTriplet]"),
              "[\"Pedal / Drone\",58,\"R..gR.-.\",false]\n");
    EXPECT_EQ(jqOf(doc, -1, "[.chords.style, (.chords.custom | map(.accent))]"), "[\"Drop 2&4\",[1.2,0.8]]\n");
    EXPECT_EQ(jqOf(doc, 2, "[(.tweak | keys_unsorted), .tweak.Melody.nudge, .tweak.Chords.strumDir]"),
              "[[\"Bass\",\"Chords\",\"Arp\",\"Melody\"],-0.125,\"Random\"]\n");
}

} // namespace
} // namespace qv::io
