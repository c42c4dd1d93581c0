#pragma once
// A project with something other than its default in every part (name,
// settings, each parameter section, tweaks, two clips). Free of the test
// framework, so that the fuzz targets can restore into it too.

#include "plugin/Project.h"
#include "theory/ChordTypes.h"
#include "theory/Scales.h"

#include "tests/support/NoteFixtures.h"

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

} // namespace qv::test
