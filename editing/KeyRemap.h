#pragma once
// Moving a loop to a new key root and scale. Notes move by the shortest
// transposition between the two roots; when the scale changes as well, each
// note's scale degree is carried to the matching degree of the new scale.
// The Chords layer moves chord by chord (a recognised chord becomes the
// chord of the new degree, its tones kept near their old pitches), the other
// layers note by note. Pure functions: clips are shared and never modified,
// and a layer in which no note moves keeps its very clip.
//
// Scales and chord types handed in must lie inside their tables; keys may be
// any integer (only their pitch class counts).

#include "editing/ChordBlock.h"
#include "plugin/ClipModel.h"
#include "plugin/SongSettings.h"
#include "theory/ChordTypes.h"
#include "theory/Scales.h"

#include <cstdint>
#include <vector>

namespace qv::editor {

// One side of the move.
struct KeyAndScale {
    int32_t key = 0;                  // root pitch class 0..11
    theory::ScaleId scale = theory::kScaleIonian;
};

struct KeyRemapResult {
    LayerClips clips;                          // LayerId order
    std::vector<ProgressionChord> progression; // the moved song progression
    int32_t notesMoved = 0;                    // notes whose pitch changed, all layers
    int32_t lockedNotesMoved = 0;              // of those, the notes flagged locked
};

// A chord relative to the key: root pitch class above the key root and type.
struct RelativeChord {
    int32_t root = 0;
    theory::ChordType type = theory::kChordMajor;
    bool operator==(const RelativeChord&) const = default;
};

// Moves every layer (Chords chord by chord, the others note by note) and the
// progression, counting the moved notes.
KeyRemapResult remapLoopToKey(const LayerClips& clips, std::vector<ProgressionChord> progression, KeyAndScale from,
                              KeyAndScale to);

// The Chords layer: notes starting within `tolerance` of a group's first note
// form one chord. The counters are added to.
Clip remapChordsLayer(const Clip& clip, KeyAndScale from, KeyAndScale to, int32_t& moved, int32_t& lockedMoved,
                      double tolerance);

// Any other layer, note by note; under a scale change every pitch is snapped
// into the new scale. The counters are added to.
Clip remapLayerNotes(const Clip& clip, KeyAndScale from, KeyAndScale to, int32_t& moved, int32_t& lockedMoved);

// Roots and slash basses are relative to the key, so only a scale change moves them.
std::vector<ProgressionChord> remapProgression(std::vector<ProgressionChord> progression, theory::ScaleId fromScale,
                                               theory::ScaleId toScale);

// The chord of the matching degree of the new scale; the chord itself for equal scales.
RelativeChord remapChord(int32_t root, theory::ChordType type, theory::ScaleId fromScale, theory::ScaleId toScale);

// One pitch moved to the new key and scale, folded into 0..127 by octaves.
int32_t remapPitch(int32_t pitch, int32_t fromKey, theory::ScaleId fromScale, int32_t toKey,
                   theory::ScaleId toScale);

// For every degree of the from scale, the interval of the to scale it maps to.
std::vector<int32_t> alignScaleDegrees(theory::ScaleId fromScale, theory::ScaleId toScale);

} // namespace qv::editor
