#pragma once
// The novelty fingerprint of a loop and its similarity to loops composed
// earlier. A fingerprint records on which sixteenths each layer's notes start
// (folded onto four bars), how the melody moves, the plan's progression
// template and rhythm archetype and, for a loop fitted around kept notes,
// which new layers play near each kept note. The compose runs avoid a loop
// that repeats a remembered one exactly first, one too similar to a recent
// one next.

#include "compose/ComposeRecords.h"
#include "generators/LoopPlan.h"
#include "plugin/LoopLayers.h"
#include "plugin/NoveltyMemory.h"

#include <array>
#include <cstdint>

namespace qv::engine {

// Contour steps stored at most (2 bits each in 64).
inline constexpr int32_t kMaxContourSteps = 32;
// A new layer's note relates to an anchor when it starts within a sixteenth of it.
inline constexpr int32_t kAnchorRelationTicks = 240;
// The similarity compares with this many of the newest remembered loops.
inline constexpr int32_t kSimilarityWindow = 64;
// NoveltyFingerprint::keptMask bit of a kept Melody.
inline constexpr int32_t kKeptMelodyBit = 1 << 3;

// Onsets, melody contour, progression and archetype of four clips; no anchor fields.
NoveltyFingerprint fingerprintLoop(const LoopLayers& clips, const gen::LoopPlan& plan);

// fingerprintLoop plus, when the snapshot has anchors, its hash and the bits
// relating every anchor to the layers other than its own.
NoveltyFingerprint fingerprintAgainstSnapshot(const LoopLayers& clips, const gen::LoopPlan& plan,
                                              const AnchorSnapshot& snapshot);

// The fingerprint of a candidate fitted around kept notes: the kept layers
// count as empty (no onsets, no contour for a kept Melody, no relations), and
// `keptMask` records them.
NoveltyFingerprint fingerprintWithAnchors(const LoopLayers& candidate, const gen::LoopPlan& plan,
                                          const AnchorSnapshot& snapshot, const std::array<bool, kNumLayers>& keep);

// 0..1: the share of equal contour steps over the shorter contour, scaled by
// shorter / longer; 1 for two empty contours, 0 for one empty.
double contourSimilarity(const NoveltyFingerprint& a, const NoveltyFingerprint& b);

// 0..1: onset overlap 0.4, progression 0.2, archetype 0.1 and contour 0.3;
// when both kept their Melody the contour is left out and the rest rescaled.
double baseSimilarity(const NoveltyFingerprint& a, const NoveltyFingerprint& b);

// 0..1: the similarity of a new fingerprint to a remembered one, with the
// anchor relations weighed in when both were fitted around the same anchors.
double fingerprintSimilarity(const NoveltyFingerprint& fresh, const NoveltyFingerprint& remembered);

// The highest similarity to the kSimilarityWindow newest entries; 0 for an
// empty memory.
double maxSimilarity(const NoveltyMemory& memory, const NoveltyFingerprint& fingerprint);

// True when some remembered entry, of all of them, equals the fingerprint in every field.
bool isExactRepeat(const NoveltyMemory& memory, const NoveltyFingerprint& fingerprint);

} // namespace qv::engine
