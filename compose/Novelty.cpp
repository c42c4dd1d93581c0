#include "compose/Novelty.h"

#include "plugin/BitCount.h"
#include "plugin/MusicalTime.h"

#include <algorithm>
#include <cmath>

namespace qv::engine {

namespace {

// The onset bit of a note: its start rounded to the sixteenth (halves away
// from zero), low 6 bits of the two's-complement whole number. A double too
// large for 64 bits is a multiple of 64, so its bit is 0.
uint64_t onsetBit(double start)
{
    const double q = start * 4.0;
    if (!(std::fabs(q) < 0x1p63))
        return uint64_t{1}; // bit 0
    return uint64_t{1} << (static_cast<uint64_t>(std::llround(q)) & 63u);
}

// True when a note of the clip starts within kAnchorRelationTicks of the tick.
// The clip's notes are ordered by start, so their ticks never decrease.
bool hasNoteNear(const Clip& clip, int32_t tick)
{
    const std::vector<NoteEvent>& notes = clip->notes;
    const int64_t low = int64_t{tick} - kAnchorRelationTicks;
    const auto it = std::partition_point(notes.begin(), notes.end(),
                                         [low](const NoteEvent& n) { return beatsToTicks(n.start) < low; });
    return it != notes.end() && beatsToTicks(it->start) <= int64_t{tick} + kAnchorRelationTicks;
}

// The fingerprint with the layers that `skip` sets counted as empty; with a
// snapshot, its anchor fields too.
NoveltyFingerprint fingerprintOf(const LoopLayers& clips, const gen::LoopPlan& plan, const AnchorSnapshot* snapshot,
                                 const std::array<bool, kNumLayers>& skip)
{
    NoveltyFingerprint f;
    for (size_t layer = 0; layer < kNumLayers; ++layer) {
        if (skip[layer])
            continue;
        for (const NoteEvent& n : clips.clips[layer]->notes)
            f.onsets[layer] |= onsetBit(n.start);
    }

    if (!skip[kMelody]) {
        const std::vector<NoteEvent>& melody = clips.clips[kMelody]->notes;
        for (size_t i = 1; i < melody.size() && f.contourLength < kMaxContourSteps; ++i) {
            const int32_t from = melody[i - 1].pitch;
            const int32_t to = melody[i].pitch;
            const uint64_t code = to > from ? 2 : to == from ? 1 : 0;
            f.contour |= code << (2 * f.contourLength);
            ++f.contourLength;
        }
    }

    f.progression = plan.progressionIndex;
    f.archetype = plan.skeleton.archetype;

    if (snapshot != nullptr && !snapshot->notes.empty()) {
        f.anchorHash = snapshot->hash;
        for (size_t i = 0; i < snapshot->notes.size(); ++i) {
            const AnchorNote& anchor = snapshot->notes[i];
            for (size_t layer = 0; layer < kNumLayers; ++layer) {
                const uint64_t bit = uint64_t{1} << ((4 * i + layer) % 64);
                if (layer == anchor.layer || skip[layer] || (f.anchorRelations & bit) != 0)
                    continue;
                if (hasNoteNear(clips.clips[layer], anchor.onsetTick))
                    f.anchorRelations |= bit;
            }
        }
    }
    return f;
}

// Set bits shared over set bits held by either; 1 when neither holds any.
double overlap(int shared, int either)
{
    return either == 0 ? 1.0 : static_cast<double>(shared) / either;
}

double onsetOverlap(const NoveltyFingerprint& a, const NoveltyFingerprint& b)
{
    // The set bits of the four layers' words summed by bytes (at most 32
    // per byte) before the bytes are added up, as countBits64 counts one.
    const auto nibbleCounts = [](uint64_t x) {
        x = x - ((x >> 1) & 0x5555555555555555ULL);
        x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
        return (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    };
    uint64_t shared = 0;
    uint64_t either = 0;
    for (size_t layer = 0; layer < kNumLayers; ++layer) {
        shared += nibbleCounts(a.onsets[layer] & b.onsets[layer]);
        either += nibbleCounts(a.onsets[layer] | b.onsets[layer]);
    }
    // Up to 256 in all: the bytes are added in 16-bit lanes first.
    static_assert(kNumLayers * 8 < 256);
    const auto total = [](uint64_t bytes) {
        const uint64_t lanes = (bytes & 0x00FF00FF00FF00FFULL) + ((bytes >> 8) & 0x00FF00FF00FF00FFULL);
        return static_cast<int>((lanes * 0x0001000100010001ULL) >> 48);
    };
    return overlap(total(shared), total(either));
}

double relationOverlap(const NoveltyFingerprint& a, const NoveltyFingerprint& b)
{
    return overlap(countBits64(a.anchorRelations & b.anchorRelations),
                   countBits64(a.anchorRelations | b.anchorRelations));
}

bool keptMelody(const NoveltyFingerprint& f)
{
    return (f.keptMask & kKeptMelodyBit) != 0;
}

} // namespace

NoveltyFingerprint fingerprintLoop(const LoopLayers& clips, const gen::LoopPlan& plan)
{
    return fingerprintOf(clips, plan, nullptr, {});
}

NoveltyFingerprint fingerprintAgainstSnapshot(const LoopLayers& clips, const gen::LoopPlan& plan,
                                              const AnchorSnapshot& snapshot)
{
    return fingerprintOf(clips, plan, &snapshot, {});
}

NoveltyFingerprint fingerprintWithAnchors(const LoopLayers& candidate, const gen::LoopPlan& plan,
                                          const AnchorSnapshot& snapshot, const std::array<bool, kNumLayers>& keep)
{
    NoveltyFingerprint f = fingerprintOf(candidate, plan, &snapshot, keep);
    for (size_t layer = 0; layer < kNumLayers; ++layer)
        if (keep[layer])
            f.keptMask |= 1 << layer;
    return f;
}

double contourSimilarity(const NoveltyFingerprint& a, const NoveltyFingerprint& b)
{
    const int32_t m = std::min(a.contourLength, b.contourLength);
    if (m <= 0)
        return a.contourLength == b.contourLength ? 1.0 : 0.0;
    // Stored lengths never exceed kMaxContourSteps; restored ones are clamped.
    const int32_t steps = std::min(m, kMaxContourSteps);
    // A step differs where either bit of its pair differs.
    const uint64_t differ = a.contour ^ b.contour;
    const uint64_t pairs = (differ | (differ >> 1)) & 0x5555555555555555ULL;
    const uint64_t within = steps >= 32 ? ~uint64_t{0} : (uint64_t{1} << (2 * steps)) - 1;
    const int32_t equal = steps - countBits64(pairs & within);
    const double s = static_cast<double>(equal) / m;
    if (a.contourLength == b.contourLength)
        return s;
    return s * m / std::max(a.contourLength, b.contourLength);
}

double baseSimilarity(const NoveltyFingerprint& a, const NoveltyFingerprint& b)
{
    const double j = onsetOverlap(a, b);
    const double p = a.progression == b.progression ? 1.0 : 0.0;
    const double r = a.archetype == b.archetype ? 1.0 : 0.0;
    if (keptMelody(a) && keptMelody(b))
        return (0.4 * j + 0.2 * p + 0.1 * r) / 0.7;
    return 0.4 * j + 0.2 * p + 0.1 * r + 0.3 * contourSimilarity(a, b);
}

double fingerprintSimilarity(const NoveltyFingerprint& fresh, const NoveltyFingerprint& remembered)
{
    if (fresh.anchorHash == 0 && remembered.anchorHash == 0)
        return baseSimilarity(fresh, remembered);
    if (fresh.anchorHash != remembered.anchorHash)
        return 0.85 * baseSimilarity(fresh, remembered);
    // Fitted around the same anchors.
    const double r = relationOverlap(fresh, remembered);
    if (fresh.keptMask != 0 && fresh.keptMask == remembered.keptMask) {
        const double j = onsetOverlap(fresh, remembered);
        if (keptMelody(fresh))
            return (0.55 * j + 0.25 * r) / 0.8;
        return 0.3 * contourSimilarity(fresh, remembered) + 0.45 * j + 0.25 * r;
    }
    return 0.75 * baseSimilarity(fresh, remembered) + 0.25 * r;
}

double maxSimilarity(const NoveltyMemory& memory, const NoveltyFingerprint& fingerprint)
{
    const int32_t window = std::min(memory.size(), kSimilarityWindow);
    double best = 0.0;
    for (int32_t k = 0; k < window; ++k)
        best = std::max(best, fingerprintSimilarity(fingerprint, memory.entries()[size_t(memory.newestSlot(k))]));
    return best;
}

bool isExactRepeat(const NoveltyMemory& memory, const NoveltyFingerprint& fingerprint)
{
    return std::ranges::find(memory.entries(), fingerprint) != memory.entries().end();
}

} // namespace qv::engine
