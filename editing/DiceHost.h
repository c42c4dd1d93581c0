#pragma once
// The dice of the clip editor ("Regenerate selection"): the values the clip
// editor host keeps for it (the dice seed, the recent results of the current
// selection, the judging and region hooks, the user's dice controls, the loop
// around the open clip) and the press: which road is taken (roll, density or
// region), how the attempts are seeded, how the result becomes one undoable
// command and what the status line says. The editor calls it on the message
// thread; equal clips, selections and settings give equal results press by
// press after opening a clip.

#include "editing/DiceDensity.h"
#include "editing/DiceRoll.h"
#include "editing/EditModel.h"
#include "editing/NoteSelection.h"
#include "editing/UndoHistory.h"
#include "generators/MelodyRetune.h"
#include "plugin/ClipModel.h"
#include "plugin/LayerId.h"
#include "plugin/SongSettings.h"
#include "theory/Scales.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace qv::editor {

inline constexpr std::string_view kDiceSelectFirstText = "Select some notes first, then press the dice";
inline constexpr std::string_view kDiceNothingText =
    "Nothing to regenerate (notes locked or edited, or the Keep options leave nothing to change)";

enum class DicePressOutcome : uint8_t {
    NoClip,         // no clip open: nothing happened
    EmptySelection, // nothing selected: the seed stays
    Changed,        // the command ran: the editor commits the edit
    NothingChanged, // no change came out (the seed still advanced)
};

struct DicePressResult {
    DicePressOutcome outcome = DicePressOutcome::NoClip;
    // The status line's new text, empty to clear it; NoClip leaves the line alone.
    std::string_view status;
};

// The user's dice controls.
struct DiceControls {
    engine::DiceTiming timing = engine::DiceTiming::SameTiming;
    double density = 0.0; // -1..1, the knob's -100 %..+100 %
    bool keepRhythm = false;
    bool keepPitch = false;
};

// The figure limit of a loop that gives none.
inline constexpr int32_t kDiceFigureLimit = 3;

// The loop around the open clip, as it stood when the clip was opened.
struct DiceLoop {
    LayerClips clips = makeEmptyLayerClips(); // the four layer clips
    int32_t key = 0;
    theory::ScaleId scale = theory::kScaleIonian;
    double beatsPerBar = 4.0;
    // How many figure notes (triplets) a rolled candidate may hold.
    int32_t figureLimit = kDiceFigureLimit;
};

// The figure limit of a loop: the second spice limit for the song's energy and
// the rhythm archetype of the plan made from the settings and the last
// compose seed.
int32_t diceFigureLimit(const SongSettings& settings, uint32_t composeSeed);

// The roll's timing for a dice timing choice.
engine::RollTiming rollTimingOf(engine::DiceTiming timing);

class DiceHost {
public:
    // Called with the open layer and a note list standing for that layer's
    // notes: whether the critic accepts the loop so, and its 0..100 score.
    using AcceptHook = std::function<bool(LayerId, const std::vector<NoteEvent>&)>;
    using ScoreHook = std::function<double(LayerId, const std::vector<NoteEvent>&)>;
    // A newly generated clip of a layer for a variation number.
    using RegionHook = std::function<Clip(LayerId, uint32_t)>;

    static constexpr int32_t kTripletBudget = kDiceFigureLimit;
    static constexpr int kAttempts = 4;

    // The seed on opening a clip of a layer, and after each press.
    static uint64_t openingSeed(LayerId layer);
    static uint64_t nextSeed(uint64_t seed);

    // A clip of the layer was opened: the seed starts over, the recent
    // results are forgotten, the chord spans come from the Chords clip
    // (none while the Chords layer itself is open).
    void open(LayerId layer, DiceLoop loop);
    void close() { open_ = false; }
    bool isOpen() const { return open_; }

    void setControls(const DiceControls& controls) { controls_ = controls; }
    const DiceControls& controls() const { return controls_; }
    void setJudges(AcceptHook accept, ScoreHook score);
    // While empty the region road is never taken.
    void setRegionHook(RegionHook hook) { region_ = std::move(hook); }

    // One press of the dice on the open clip's model: the command is executed
    // through the history, and the selection pruned when it changed the model.
    DicePressResult press(EditModel& model, NoteSelection& selection, UndoHistory& history);

    LayerId layer() const { return layer_; }
    uint64_t seed() const { return seed_; }
    int32_t figureLimit() const { return loop_.figureLimit; }
    const engine::RecentRolls& recent() const { return recent_; }
    int32_t regionCounter() const { return regionCounter_; }
    const std::vector<gen::ChordSpan>& chordSpans() const { return chordSpans_; }

private:
    EditCommandPtr regionCommand(EditModel& model, const NoteSelection& selection);
    EditCommandPtr rollCommand(EditModel& model, const std::vector<uint32_t>& ids,
                               const engine::DiceSettings& settings);

    bool open_ = false;
    LayerId layer_ = LayerId::Bass;
    DiceLoop loop_;
    std::vector<gen::ChordSpan> chordSpans_;
    DiceControls controls_;
    uint64_t seed_ = 0;
    engine::RecentRolls recent_;
    std::vector<uint32_t> rememberedSelection_;
    AcceptHook accept_;
    ScoreHook score_;
    RegionHook region_;
    int32_t regionCounter_ = 0; // never reset
};

} // namespace qv::editor
