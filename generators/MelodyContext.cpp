#include "generators/MelodyContext.h"

#include "generators/Critic.h"

#include <cmath>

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

std::bitset<128> MelCtx::referenceClashesAt(double t) const
{
    std::bitset<128> out;
    if (referenceClip == nullptr)
        return out;
    const ClipData& ref = referenceClip->data();
    if (!(ref.length > 0.0) || ref.notes.empty())
        return out;
    const double at = std::fmod(t, ref.length);
    auto mark = [&out](int32_t p) {
        if (p >= 0 && p < 128)
            out.set(static_cast<size_t>(p));
    };
    for (const NoteEvent& n : ref.notes) {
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
    return out;
}

bool MelCtx::clashesWithReference(double t, int32_t pitch) const
{
    return pitch >= 0 && pitch < 128 && referenceClashesAt(t).test(static_cast<size_t>(pitch));
}

int32_t MelCtx::runLimit() const
{
    return style != nullptr && style->repetitive != 0 ? kRepetitiveRunLimit : repeatLimit;
}

bool MelCtx::isStrong(double t) const
{
    return isStrongBeat(t, meter);
}

} // namespace qv::gen::detail
