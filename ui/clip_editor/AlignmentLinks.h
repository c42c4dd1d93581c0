#pragma once

// The note grid's alignment links: for one anchor note of the open layer, the
// nearest onset of each other layer within a sixteenth, so the user sees how
// an edited note lines up with the rest of the loop. Standard C++ only.

#include "plugin/ClipModel.h"
#include "plugin/LayerId.h"

#include <cstdint>
#include <vector>

namespace qv::ui {

// The onset another layer offers to the anchor.
struct AlignmentTarget {
    LayerId layer = LayerId::Bass;
    double start = 0.0;
    double length = 0.0;
    int32_t pitch = 0;
    int64_t tickDistance = 0;
};

// A beat position in ticks, rounded half away from zero.
int64_t onsetTicks(double beat);

// Per layer other than the open one that has a clip, in layer order: of its
// notes that are neither hidden nor muted and whose onset lies at most a
// sixteenth (240 ticks) from the anchor's, the nearest in ticks, then in
// pitch, then the lower pitch.
std::vector<AlignmentTarget> findAlignmentTargets(const NoteEvent& anchor, const LayerClipRefs& clips,
                                                  LayerId openLayer);

} // namespace qv::ui
