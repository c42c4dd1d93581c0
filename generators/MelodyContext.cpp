#include "generators/MelodyContext.h"

#include "generators/Critic.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qv::gen::detail {

namespace {

constexpr double kEps = 1e-9;
constexpr int32_t kRepetitiveRunLimit = 6;

} // namespace

const MelChordSpan* MelCtx::spanAt(double t) const
{
    if (chords.empty())
        return nullptr;
    for (const MelChordSpan& s : chords)
        if (s.start - kEps <= t && t < s.end - kEps)
            return &s;
    return &chords.back();
}

// The clash sets of one reference clip, worked out once for the many notes
// (and takes) that ask: the set is constant between two consecutive note
// starts or ends, so segment k holds the set of the notes sounding from
// bounds[k] up to the next bound. Kept per thread for the clip it was made
// for (held, so its data cannot be replaced under the same address).
struct ReferenceClashTable {
    Clip clip;
    bool valid = false;
    std::vector<double> bounds;          // ascending, distinct
    std::vector<std::bitset<128>> sets;  // one per bound

    void build(const Clip& reference)
    {
        clip = reference;
        valid = true;
        bounds.clear();
        sets.clear();
        const std::vector<NoteEvent>& notes = reference->notes;
        for (const NoteEvent& n : notes) {
            bounds.push_back(n.start);
            bounds.push_back(n.start + n.length);
        }
        std::sort(bounds.begin(), bounds.end());
        bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
        sets.assign(bounds.size(), std::bitset<128>{});
        for (size_t k = 0; k < bounds.size(); ++k) {
            const double at = bounds[k];
            std::bitset<128>& out = sets[k];
            auto mark = [&out](int32_t p) {
                if (p >= 0 && p < 128)
                    out.set(static_cast<size_t>(p));
            };
            for (const NoteEvent& n : notes) {
                if (n.start > at)
                    break; // notes are sorted by start: no later one sounds at t
                if (!(at < n.start + n.length))
                    continue;
                // A semitone and a minor ninth either way, and every tritone (6 mod 12).
                mark(n.pitch - 1);
                mark(n.pitch + 1);
                mark(n.pitch - 13);
                mark(n.pitch + 13);
                for (int32_t d = 6; d < 128; d += 12) {
                    mark(n.pitch - d);
                    mark(n.pitch + d);
                }
            }
        }
    }

    const std::bitset<128>& at(double t) const
    {
        static const std::bitset<128> kNone;
        if (std::isnan(t))
            return kNone; // sounds at no time
        const auto past = std::upper_bound(bounds.begin(), bounds.end(), t);
        if (past == bounds.begin())
            return kNone; // before every note
        return sets[static_cast<size_t>(past - bounds.begin() - 1)];
    }
};

namespace {

const ReferenceClashTable& referenceClashTable(const Clip& reference)
{
    thread_local ReferenceClashTable table;
    if (!table.valid || !table.clip.sharesDataWith(reference))
        table.build(reference);
    return table;
}

} // namespace

const std::bitset<128>& MelCtx::clashSetAt(double t) const
{
    static const std::bitset<128> kNone;
    if (referenceClip == nullptr)
        return kNone;
    const ClipData& ref = referenceClip->data();
    if (!(ref.length > 0.0) || ref.notes.empty())
        return kNone;
    // The thread's table, unless another clip's since took its place.
    if (clashTable == nullptr || !clashTable->clip.sharesDataWith(*referenceClip))
        clashTable = &referenceClashTable(*referenceClip);
    // fmod returns a time inside the clip as it is.
    const double at = t >= 0.0 && t < ref.length ? t : std::fmod(t, ref.length);
    return clashTable->at(at);
}

bool MelCtx::clashesWithReference(double t, int32_t pitch) const
{
    return pitch >= 0 && pitch < 128 && referenceClashesAt(t).test(static_cast<size_t>(pitch));
}

int32_t MelCtx::runLimit() const
{
    return style != nullptr && style->repetitive != 0 ? kRepetitiveRunLimit : repeatLimit;
}


} // namespace qv::gen::detail
