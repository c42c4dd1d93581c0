#pragma once
// The candidate builder: turns one seed index of a compose-like run into one
// complete candidate loop. Kept layers are taken as they are (the candidate
// holds the very same clip objects); the others are generated in a fixed
// order: Chords, Bass, Arp, a closing bass note, the Melody chain (search,
// post-processing, re-tune to the letter shapes, ending on an open degree),
// then the triplet spice. The loop is then judged by the critic, the loop
// score and the novelty fingerprint; the similarity to remembered loops is
// the caller's.
//
// Candidate i differs from the others of its run only through its working
// settings (settingsForPlan), whose variation counters seed every generator,
// and through the bank idea it takes. A pure function of its arguments.

#include "compose/ComposeRecords.h"
#include "compose/ComposeRun.h"
#include "generators/GrooveGrid.h"
#include "generators/LoopPlan.h"
#include "plugin/ClipModel.h"
#include "plugin/LayerId.h"
#include "plugin/PoolBarMasks.h"
#include "plugin/SongSettings.h"

#include <cstdint>
#include <vector>

namespace qv::gen {
struct MelodyResult;
}

namespace qv::pool {
struct BankCombo;
}

namespace qv::engine {

// The closing bass note goes this far into the last beat (at most).
inline constexpr double kClosingNoteOffset = 0.5;
inline constexpr double kClosingNoteMaxLength = 0.5;
inline constexpr double kClosingNoteMinLength = 0.125;
// A note that sounds across the closing note is shortened to no less than this.
inline constexpr double kClosingNoteMinCut = 0.0625;
// The closing note's velocity against its reference note's.
inline constexpr double kClosingNoteVelocity = 0.9;

// One candidate of a run: the run's inputs, the working settings of the
// index and the bank idea it takes. The references must outlive the builder.
class CandidateBuilder {
public:
    CandidateBuilder(const SongSettings& settings, const gen::LoopPlan& plan, const GrooveGrid& grid,
                     const PhrasePlan& phrase, const ComposeRequest& request, int32_t index);

    // Builds and, unless `judged` is false (a caller that changes the clips
    // and judges them itself), judges the candidate; unjudged, the report,
    // score and fingerprint keep their defaults.
    Candidate build(bool judged = true) const;

    // The pool rhythm steps for the generator of a layer: the pinned rhythm
    // of a layer that is not kept, else the bank idea's entry for the layer,
    // else none.
    std::vector<gen::PoolBarMasks> rhythmFor(LayerId layer) const;

    // With bank rendering on and a bank idea entry for the layer: renders the
    // entry for the loop; a render with notes replaces `clip` (true),
    // otherwise `clip` stays (false).
    bool renderBankLayer(LayerId layer, Clip& clip) const;

    const SongSettings& working() const { return working_; }
    // The bank idea this candidate takes; null for none.
    const pool::BankCombo* bankIdea() const { return idea_; }

private:
    // The pool entry of the bank idea for a layer; null for none.
    const pool::PoolEntry* ideaEntry(LayerId layer) const;
    bool kept(LayerId layer) const;
    double tripletSpiceAmount() const;
    // The melody search, post-processing, re-tune to the letter shapes and
    // the ending on an open degree over the other layers' clips.
    Clip composeMelody(const LayerClips& clips, gen::MelodyResult& result) const;

    const gen::LoopPlan& plan_;
    const GrooveGrid& grid_;
    const PhrasePlan& phrase_;
    const ComposeRequest& request_;
    SongSettings working_;
    const pool::BankCombo* idea_ = nullptr;
};

// buildCandidate(settings, plan, grid, phrase, request, index): the one place
// where a candidate is made. `settings` are sanitised; the request's bank
// ideas are already set by the bank query. Nothing is changed. `judged` as
// for CandidateBuilder::build.
Candidate buildCandidate(const SongSettings& settings, const gen::LoopPlan& plan, const GrooveGrid& grid,
                         const PhrasePlan& phrase, const ComposeRequest& request, int32_t index,
                         bool judged = true);

// The indices first .. first+count-1 in the order to build them side by
// side: the costliest first, so that the threads finish together. A
// candidate's cost follows the onsets per bar of its bank idea's Melody
// rhythm; one without such a rhythm counts as costliest. Equal estimates
// keep index order.
std::vector<int32_t> candidateBuildOrder(const ComposeRequest& request, int32_t first, int32_t count);

// A note on the last beat of a bass line whose notes all start before it,
// leading back into the loop's first chord: the phrase plan's last approach
// tone, in the octave of the last note before the beat, halfway into the
// beat (at most half a beat in), 90 percent of that note's velocity; notes
// sounding across it are shortened. The very same clip when the clip is
// locked or empty, the phrase plan has no approach or a note already starts
// in the last beat.
Clip addClosingBassNote(const Clip& bass, const gen::LoopPlan& plan, const GrooveGrid& grid,
                        const PhrasePlan& phrase);

// The pool entry of a bank idea for a layer: null without an idea, without
// a pool, for an entry of -1 or one past the pool's list (another pool's).
const pool::PoolEntry* bankIdeaEntry(const ComposeRequest& request, const pool::BankCombo* idea, LayerId layer);

// The critic's options for a candidate: the engine's defaults, and with a
// generated melody (result with notes) its range, rest share, repeat flag of
// its style and its tension notes.
CriticOptions candidateCriticOptions(const gen::MelodyResult* melody);

} // namespace qv::engine
