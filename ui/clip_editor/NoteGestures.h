#pragma once

// What the note grid's gestures share: the snapping of beats and pitches, the
// context a press, drag or release works in, the selection of freshly created
// notes and the copies a Ctrl-drag makes; and the values the gestures keep
// while they run and the paint shows (where a dragged beat snapped, the runs
// a glue sweep would join, the cuts a knife line would make). Standard C++ only.

#include "editing/EditModel.h"
#include "editing/NoteEditCommands.h"
#include "editing/NoteSelection.h"
#include "editing/ViewTransform.h"
#include "plugin/ClipModel.h"
#include "theory/Scales.h"
#include "ui/clip_editor/NoteIntervalIndex.h"

#include <cstdint>
#include <vector>

namespace qv::ui {

// A snapped beat: free (0), on the grid (1) or on a magnet target (2).
struct SnapResult {
    static constexpr uint8_t kFree = 0;
    static constexpr uint8_t kGrid = 1;
    static constexpr uint8_t kMagnet = 2;

    double beat = 0.0;
    uint8_t kind = kFree;
    double target = 0.0; // the magnet target, for kind kMagnet
};

// How a gesture snaps beats.
struct SnapSettings {
    bool snapOn = true;
    bool snapBypass = false;    // set in a gesture's own copy while Alt is held
    int32_t gridDenominator = 16;
    uint8_t gridModifier = 0;   // 0 plain, 2 triplet
    const std::vector<double>* magnetBeats = nullptr; // sorted targets, only while Magnet is on
    double magnetRadius = 0.0;  // beats: 6 px at the zoom

    // The grid step in beats.
    double gridStep() const;
};

// The beat clamped to 0 and, while snapping is on and not bypassed, moved to
// the nearest grid line or to the nearest magnet target within the radius
// when that is no farther than the grid line.
SnapResult snapNoteBeat(double beat, const SnapSettings& snap);

// The nearest pitch whose class is in the 12-bit mask, looking down before up
// at each distance and staying in 0..127; the pitch itself when the mask is
// empty or nothing fits.
int32_t nearestPitchInMask(int32_t pitch, uint16_t mask);

// The selection becomes exactly the notes with an id of at least `firstId`:
// the notes a command just created.
void selectNotesFromId(const editor::EditModel& model, uint32_t firstId, editor::NoteSelection& selection);

// Everything a press, drag or release of the grid works with, built afresh
// for each event from the grid's view, rows, index and tool settings.
struct NoteGestureContext {
    const editor::ViewTransform* view = nullptr;
    const editor::PitchRows* rows = nullptr;
    const NoteIntervalIndex* index = nullptr;
    SnapSettings snap;
    bool scaleLock = false;
    int32_t key = 0;
    theory::ScaleId scale = 0;
    double defaultLength = 0.25; // beats of a created note
    int32_t velocity = 100;
    int32_t channel = 1;
    uint8_t overlapMode = 1;
    double dragThreshold = 3.0; // pixels the pointer moves before a press becomes a drag
    double hitSlop = 2.0;       // pixels around a note that still touch it
};

// A pitch clamped to 0..127 and, while snapping is on, not bypassed and the
// scale lock is on, moved to the nearest pitch of the key's scale.
int32_t snapNotePitch(const NoteGestureContext& context, int32_t pitch, bool bypass);

// "Create notes" of copies of existing notes. New notes are created as the
// drawn ones are (overlaps resolved, flags cleared, marked edited); a copy
// then takes back the locked, hidden and muted flags of the note it copies.
editor::DeltaCommandPtr makeCopyNotesCommand(const editor::EditModel& model, std::vector<NoteEvent> copies,
                                             uint8_t overlapMode);

// Neighbouring notes of one pitch and channel that a glue joins into one.
struct GlueRun {
    uint32_t firstId = 0; // the run's earliest note, which stays
    double start = 0.0;
    double end = 0.0;
    int32_t pitch = 0;
    int32_t channel = 1;
    int32_t count = 0;
    std::vector<uint32_t> ids; // in run order
};

// One cut of the knife: the note and the beat it is split at.
struct KnifeCut {
    uint32_t id = 0;
    double beat = 0.0;
};

} // namespace qv::ui
