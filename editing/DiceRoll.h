#pragma once
// The dice's main road, the roll: up to two passes of seeded candidates for
// the selected notes of a clip, the good ones kept (else the valid ones), the
// best by score, a memory of recent results so that repeated presses bring
// something new, and a weighted pick among the top three.

#include "compose/ComposeRecords.h"
#include "editing/DiceCandidates.h"
#include "plugin/ClipModel.h"
#include "plugin/LayerId.h"

#include <array>
#include <cstdint>
#include <vector>

namespace qv::engine {

// What one press hands to the roll road.
struct DiceContext {
    LayerId layer = LayerId::Bass; // the open layer
    LayerClips clips = makeEmptyLayerClips();
    AnchorSnapshot anchor;
    DiceOptions options;
};

// One rolled candidate.
struct RollCandidate {
    std::vector<NoteEvent> notes;
    CandidateVerdict verdict;
    uint64_t hash = 0; // hashNotes(notes)
};

// One changed note.
struct NoteReplacement {
    uint64_t clipIndex = 0; // index of the note in the clip
    NoteEvent before;
    NoteEvent after;
};

struct RollResult {
    std::vector<NoteReplacement> replacements; // in target order
    bool success = false;                      // replacements is not empty
    uint64_t hash = 0;                         // of the picked candidate
};

// The hashes of the last successful rolls of one selection, oldest
// overwritten first. Zeroed it is empty.
struct RecentRolls {
    static constexpr int32_t kCapacity = 16;
    std::array<uint64_t, kCapacity> hashes{};
    int32_t count = 0; // 0..16
    int32_t head = 0;  // 0..15, the next slot to write

    void clear() { *this = RecentRolls{}; }
    bool contains(uint64_t hash) const;
    void remember(uint64_t hash);
};

// New versions of the clip's notes at selectedIndices (out-of-range, repeated,
// locked and muted entries skipped), one of the best of up to two passes of
// options.candidatesPerPass candidates seeded from attemptSeed. The entry of
// the open layer among the four clips is ignored; recent (may be null) steers
// away from recent results and learns the new one on success. Nothing for a
// locked clip or when no candidate differs from the selection.
RollResult rollSelection(LayerId layer, const ClipData& clip, const std::vector<uint64_t>& selectedIndices,
                         const LayerClipRefs& clips, const AnchorSnapshot& anchor, const DiceOptions& options,
                         uint64_t attemptSeed, RecentRolls* recent);

} // namespace qv::engine
