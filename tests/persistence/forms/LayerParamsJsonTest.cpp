/*
 * Checks that layerParamsToJson writes the six sections of a LayerParams in a fixed order, each
 * exactly as its own section writer would, and that layerParamsFromJson reads them back. Sections
 * are compared by their written text through sections(), so no section needs equality. A
 * non-object leaves the target as it was. An object section is read in place of that section, so
 * an empty one gives its defaults. Tweaks change only the layers and members they name, and
 * runtime-only fields are never written.
 */
#include "persistence/forms/LayerParamsJson.h"

#include "persistence/forms/ArpJson.h"
#include "persistence/forms/BassChordJson.h"
#include "persistence/forms/MelodyJson.h"
#include "persistence/forms/MelodyPostJson.h"
#include "persistence/forms/TweakJson.h"
#include "persistence/json/JsonWriter.h"

#include "tests/persistence/forms/FormTestHelpers.h"
#include "tests/support/ProjectFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace qv::io {
namespace {

using builder::LayerParams;
using qv::test::layerParamsText;
using test::jsonOf;

// Parameters with a non-default value in every section and tweak.
LayerParams changedParams()
{
    // Starts from the shared sample project and adds tweak changes so that every section differs
    // from its default, which the object-section test asserts before relying on it.
    LayerParams p = qv::test::sampleProject().layerParams;
    p.tweak[layerIndex(LayerId::Chords)].gate = 0.75;
    p.tweak[layerIndex(LayerId::Arp)].transpose = 5;
    return p;
}

// The written text of one section, to compare a section without equality.
struct Section {
    // The section's key in the written object, and a function that gives that section's compact
    // text for a parameter set.
    const char* key;
    std::function<std::string(const LayerParams&)> text;
};

std::vector<Section> sections()
{
    // Compact text (indent -1), so two sections compare as plain strings.
    auto text = [](json::Value v) { return json::write(v, -1); };
    return {
        {"bass", [=](const LayerParams& p) { return text(bassParamsToJson(p.bass)); }},
        {"chords", [=](const LayerParams& p) { return text(chordParamsToJson(p.chords)); }},
        {"arp", [=](const LayerParams& p) { return text(arpParamsToJson(p.arp)); }},
        {"melody", [=](const LayerParams& p) { return text(melodyParamsToJson(p.melody)); }},
        {"melodyPost", [=](const LayerParams& p) { return text(melodyPostToJson(p.melodyPost)); }},
        {"tweak", [=](const LayerParams& p) { return text(tweaksToJson(p)); }},
    };
}

TEST(LayerParamsJson, WritesTheSixSectionsInOrder)
{
    const LayerParams p = changedParams();
    const json::Value v = layerParamsToJson(p);
    EXPECT_EQ(v.keys, (std::vector<std::string>{"bass", "chords", "arp", "melody", "melodyPost", "tweak"}));
    for (size_t i = 0; i < v.keys.size(); ++i)
        EXPECT_EQ(json::write(v.values[i], -1), sections()[i].text(p)) << v.keys[i];
}

TEST(LayerParamsJson, ValueThatIsNotAnObjectLeavesTheTargetUntouched)
{
    for (const char* text : {"[]", "null", "\"layerParams\"", "3"}) {
        LayerParams p = changedParams();
        p.bass.octave = 99; // even out of range: nothing is read or sanitised
        const std::string before = layerParamsText(p);
        EXPECT_FALSE(layerParamsFromJson(jsonOf(text), p)) << text;
        // layerParamsText covers every section, so any change to p would show.
        EXPECT_EQ(layerParamsText(p), before) << text;
    }
}

TEST(LayerParamsJson, EmptyObjectKeepsTheTarget)
{
    LayerParams p = changedParams();
    const std::string before = layerParamsText(p);
    // An empty object is a valid read that changes nothing.
    EXPECT_TRUE(layerParamsFromJson(jsonOf("{}"), p));
    EXPECT_EQ(layerParamsText(p), before);
}

TEST(LayerParamsJson, ObjectSectionBecomesItsDefaultsAndOtherKindsKeepTheTarget)
{
    const LayerParams start = changedParams();
    const LayerParams defaults;
    for (const Section& s : sections()) {
        if (std::string(s.key) == "tweak")
            continue; // an empty tweak object names no layer: below
        const std::string key = s.key;
        // If start already equalled the defaults, the reset below would prove nothing.
        ASSERT_NE(s.text(start), s.text(defaults)) << key;

        LayerParams p = start;
        // An empty object for one section resets only that section to its defaults; every other
        // section keeps its start value.
        EXPECT_TRUE(layerParamsFromJson(jsonOf("{\"" + key + "\": {}}"), p)) << key;
        for (const Section& other : sections())
            EXPECT_EQ(other.text(p), other.text(other.key == key ? defaults : start)) << key << " " << other.key;

        // A section member of any other kind is ignored, yet the read still succeeds.
        for (const char* wrong : {"\"x\"", "[]", "null", "7"}) {
            LayerParams kept = start;
            EXPECT_TRUE(layerParamsFromJson(jsonOf("{\"" + key + "\": " + wrong + "}"), kept)) << key << wrong;
            EXPECT_EQ(layerParamsText(kept), layerParamsText(start)) << key << " " << wrong;
        }
    }
}

TEST(LayerParamsJson, TweakChangesOnlyTheMembersItNames)
{
    const LayerParams start = changedParams();
    LayerParams p = start;
    // Only the Bass level is named; Drums is not a layer and is ignored.
    EXPECT_TRUE(layerParamsFromJson(jsonOf(R"({"tweak": {"Bass": {"level": 12.5}, "Drums": {"level": 3}}})"), p));
    editor::LayerTweak bass = start.tweak[layerIndex(LayerId::Bass)];
    // 12.5 is rounded to a level of 13, and every other Bass member is kept.
    bass.level = 13;
    EXPECT_EQ(p.tweak[layerIndex(LayerId::Bass)], bass);
    for (LayerId other : {LayerId::Chords, LayerId::Arp, LayerId::Melody})
        EXPECT_EQ(p.tweak[layerIndex(other)], start.tweak[layerIndex(other)]);

    // Empty or non-object tweaks, and layer entries that are not objects, leave all tweaks as they
    // were.
    for (const char* kept : {R"({"tweak": {}})", R"({"tweak": []})", R"({"tweak": {"Bass": 4, "Arp": null}})"}) {
        LayerParams q = start;
        EXPECT_TRUE(layerParamsFromJson(jsonOf(kept), q)) << kept;
        EXPECT_EQ(layerParamsText(q), layerParamsText(start)) << kept;
    }
}

TEST(LayerParamsJson, WriteThenReadGivesTheSameParametersWithoutRuntimeFields)
{
    LayerParams p = changedParams();
    // Gives each runtime-only field a value, so the round trip can show that it is not written.
    p.chords.poolRhythm.resize(2);
    p.arp.chordsClip = qv::test::clipOf({qv::test::note(0.0, 1.0, 60)});
    p.melody.referenceClip = makeEmptyClip();
    for (int indent : {-1, 2}) {
        LayerParams back;
        ASSERT_TRUE(layerParamsFromJson(test::throughText(layerParamsToJson(p), indent), back));
        EXPECT_EQ(layerParamsText(back), layerParamsText(p)) << indent;
        EXPECT_EQ(back.bass, p.bass);
        EXPECT_EQ(back.melodyPost, p.melodyPost);
        EXPECT_EQ(back.tweak, p.tweak);
        // The runtime fields come back empty in a fresh target, so they were never written.
        EXPECT_TRUE(back.chords.poolRhythm.empty());
        EXPECT_EQ(back.arp.chordsClip.noteCount(), 0u);
        EXPECT_FALSE(back.melody.referenceClip.has_value());
    }
}

} // namespace
} // namespace qv::io
