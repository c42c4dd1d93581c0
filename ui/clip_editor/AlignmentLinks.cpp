/*
 * Finds, for one anchor note, the closest-starting note in each other layer's clip. onsetTicks
 * turns beat positions into whole ticks. findAlignmentTargets compares each candidate's tick
 * distance from the anchor's onset, keeps the best per layer, and returns one target per layer
 * that has a match.
 */
#include "ui/clip_editor/AlignmentLinks.h"

#include "plugin/MusicalTime.h"

#include <cmath>
#include <cstdlib>

namespace qv::ui {

int64_t onsetTicks(double beat)
{
    const double ticks = beat * kTicksPerBeat;
    // The cast truncates toward zero, so adding or subtracting 0.5 first rounds half away from
    // zero: 2.5 ticks gives 3, and -2.5 gives -3.
    return static_cast<int64_t>(ticks < 0.0 ? ticks - 0.5 : ticks + 0.5);
}

std::vector<AlignmentTarget> findAlignmentTargets(const NoteEvent& anchor, const LayerClipRefs& clips,
                                                  LayerId openLayer)
{
    std::vector<AlignmentTarget> targets;
    const int64_t t0 = onsetTicks(anchor.start);
    for (int layer = 0; layer < kNumLayers; ++layer) {
        // Clips are indexed by layer number; the open layer and layers without a clip are skipped.
        const Clip* clip = clips[static_cast<size_t>(layer)];
        if (layer == layerIndex(openLayer) || clip == nullptr)
            continue;
        const NoteEvent* best = nullptr;
        int64_t bestTicks = 0;
        int32_t bestPitchDistance = 0;
        for (const NoteEvent& n : (*clip)->notes) {
            if (n.ghost || n.muted)
                continue;
            const int64_t ticks = std::llabs(onsetTicks(n.start) - t0);
            if (ticks > kTicksPerSixteenth)
                continue;
            const int32_t pitchDistance = std::abs(n.pitch - anchor.pitch);
            // Ties break by pitch distance, then lower pitch: for an anchor at pitch 60, notes at
            // 58 and 62 with equal tick distance both lie 2 away, so 58 wins; full equals keep the
            // first in clip order.
            const bool better = best == nullptr || ticks < bestTicks ||
                                (ticks == bestTicks && (pitchDistance < bestPitchDistance ||
                                                        (pitchDistance == bestPitchDistance && n.pitch < best->pitch)));
            if (better) {
                best = &n;
                bestTicks = ticks;
                bestPitchDistance = pitchDistance;
            }
        }
        if (best != nullptr)
            targets.push_back({static_cast<LayerId>(layer), best->start, best->length, best->pitch, bestTicks});
    }
    return targets;
}

} // namespace qv::ui
