#pragma once
// The chords of the Chords clip as spans of pitch classes, and the beats the
// piano roll's magnet pulls notes to. Read-only helpers over clips.

#include "plugin/ClipModel.h"
#include "plugin/LayerId.h"

#include <cstdint>
#include <vector>

namespace qv::editor {

// One chord of the Chords clip: [start, end) in beats and its pitch classes.
struct ChordToneSpan {
    double start = 0.0;
    double end = 0.0;
    uint16_t mask = 0; // bit n = pitch class n (C = 0)

    bool operator==(const ChordToneSpan&) const = default;
};

// Notes starting less than 1e-6 beat after a group's first note join that
// group; each group is a span from its first start to the next group's start,
// the last one to the clip's length.
std::vector<ChordToneSpan> chordToneSpans(const ClipData& chords);

// The magnet's targets: every note start of the layers other than the open
// one, and both ends of every span; ascending, a value within 1e-6 of the
// one kept before it left out.
std::vector<double> magnetTargets(const LayerClips& clips, LayerId openLayer, const std::vector<ChordToneSpan>& spans);

} // namespace qv::editor
