#pragma once
// A project with something other than its default in every part (name,
// settings, each parameter section, tweaks, two clips), and a comparison of
// two projects field by field, for the project document and state chunk tests.

#include "persistence/forms/LayerParamsJson.h"
#include "persistence/json/JsonWriter.h"
#include "plugin/Project.h"
#include "theory/ChordTypes.h"
#include "theory/Scales.h"

#include "tests/support/NoteFixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace qv::test {

inline Project sampleProject()
{
    Project p;
    p.name = "Night drive \xC3\xA9t\xC3\xA9";
    p.settings.key = 9;
    p.settings.scale = theory::kScaleAeolian;
    p.settings.tempo = 98.5;
    p.settings.loopBars = 8;
    p.settings.progression = {{0, theory::kChordMinor7, 0, -1, 0.0, 4.0}, {5, theory::kChordDominant9, 1, 0, 4.0, 4.0}};
    p.settings.seed = 0xFEDCBA9876543210ull;
    p.settings.off[layerIndex(LayerId::Arp)] = true;

    builder::LayerParams& lp = p.layerParams;
    lp.bass.style = gen::BassStyle::PedalDrone;
    lp.bass.octave = -1;
    lp.chords.style = theory::kVoicingDrop24;
    lp.chords.custom = {{0.0, 0.5, 1.2}, {1.5, 0.25, 0.8}};
    lp.arp.octaves = 2;
    lp.arp.accentPattern = {10, -20};
    lp.melody.bars = 8;
    lp.melody.formText = "ABAC";
    lp.melodyPost.swing = 62.0;
    lp.tweak[layerIndex(LayerId::Bass)].level = -7;
    lp.tweak[layerIndex(LayerId::Melody)].nudge = -0.125;

    NoteEvent locked = note(1.0, 0.5, 64, 4, 90);
    locked.locked = true;
    locked.shift = -12;
    p.clips[layerIndex(LayerId::Bass)] = clipOf({note(0.0, 1.0, 33, 3, 110), note(4.0, 2.0, 38, 3, 100)}, 8.0);
    p.clips[layerIndex(LayerId::Melody)] = clipOf({note(0.5, 0.25, 76, 4), locked}, 8.0, true);
    return p;
}

// The layer parameters as their written text: equal texts mean equal stored fields.
inline std::string layerParamsText(const builder::LayerParams& params)
{
    return json::write(io::layerParamsToJson(params), -1);
}

inline void expectSameProject(const Project& a, const Project& b, const std::string& where = {})
{
    EXPECT_EQ(a.name, b.name) << where;
    EXPECT_EQ(a.settings, b.settings) << where;
    EXPECT_EQ(layerParamsText(a.layerParams), layerParamsText(b.layerParams)) << where;
    for (size_t layer = 0; layer < a.clips.size(); ++layer) {
        ASSERT_EQ(a.clips[layer].has_value(), b.clips[layer].has_value()) << where << " layer " << layer;
        if (a.clips[layer]) {
            EXPECT_EQ(a.clips[layer]->data(), b.clips[layer]->data()) << where << " layer " << layer;
        }
    }
}

} // namespace qv::test
