#include "generators/MelodyPlayStyle.h"

#include "plugin/Rng.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace qv::gen {

namespace {

constexpr double kMinLength = 0.0625;
constexpr double kLegatoGap = 0.015625;
constexpr double kStaccatoShare = 0.4;
constexpr double kSlideMaxLength = 0.25;
constexpr double kTimeEps = 1e-9;
constexpr double kMetricEps = 1e-6;
constexpr int32_t kPlayStyleBendCentre = 8192;

int32_t playStyleBendValue(double value)
{
    return static_cast<int32_t>(std::clamp(std::lround(value), 0L, 16383L));
}

// The index of the first note after i that starts later than note i.
std::optional<std::size_t> nextOnset(const std::vector<NoteEvent>& notes, std::size_t i)
{
    for (std::size_t j = i + 1; j < notes.size(); ++j)
        if (notes[j].start > notes[i].start + kTimeEps)
            return j;
    return std::nullopt;
}

// The index of the last note before i that starts earlier than note i.
std::optional<std::size_t> previousOnset(const std::vector<NoteEvent>& notes, std::size_t i)
{
    for (std::size_t j = i; j-- > 0;)
        if (notes[j].start < notes[i].start - kTimeEps)
            return j;
    return std::nullopt;
}

bool nearWhole(double x, double eps)
{
    return std::abs(x - std::round(x)) <= eps;
}

// Velocity added on the beat grid: the bar's first beat, the other beats,
// the half beats, everything else.
int accentOf(double start, double beatsPerBar)
{
    const double p = std::fmod(start, beatsPerBar);
    if (p < kMetricEps)
        return 14;
    if (nearWhole(p, kMetricEps))
        return 8;
    if (nearWhole(2.0 * p, 2.0 * kMetricEps))
        return 3;
    return -5;
}

} // namespace

Clip playStyleClip(const Clip& base, PlayStyle style, double beatsPerBar)
{
    if (style == PlayStyle::Natural || base->locked || base->notes.empty())
        return base;
    if (!(beatsPerBar > 0.0) || !std::isfinite(beatsPerBar))
        beatsPerBar = 4.0;

    const std::vector<NoteEvent>& source = base->notes;
    ClipData data = base.data();
    Rng rng(kPlayStyleSeed + static_cast<uint64_t>(style));
    std::vector<BendPoint> added;

    for (std::size_t i = 0; i < source.size(); ++i) {
        const NoteEvent& original = source[i];
        if (original.locked)
            continue;
        NoteEvent& n = data.notes[i];
        const double s = original.start;
        const auto next = nextOnset(source, i);
        const double gap = std::max(0.0, (next ? source[*next].start : base->length) - s);
        const double minLen = std::min(gap, kMinLength);

        if ((style == PlayStyle::Legato || style == PlayStyle::Slide) && gap > 0.0)
            n.length = std::max(gap - std::min(gap * 0.5, kLegatoGap), minLen);
        if (style == PlayStyle::Staccato)
            n.length = std::min(n.length, std::max(minLen, kStaccatoShare * gap));

        if (style == PlayStyle::Accented) {
            int boost = accentOf(s, beatsPerBar);
            const auto previous = previousOnset(source, i);
            if (previous && next && original.pitch > source[*previous].pitch && original.pitch > source[*next].pitch)
                boost += 8;
            const int r = static_cast<int>(rng.below(5));
            n.velocity = std::clamp(original.velocity + boost + r - 2, 1, 127);
        }

        // Slide into a note from the one before it in the list, when that one
        // starts earlier and lies at least a whole step away.
        if (style == PlayStyle::Slide && i > 0 && s > source[i - 1].start + kTimeEps) {
            const int diff = original.pitch - source[i - 1].pitch;
            if (std::abs(diff) >= 2) {
                // Below the note when the melody goes up, above it when it goes down.
                const double k = diff > 0 ? -std::min(2, std::abs(diff)) : std::min(2, std::abs(diff));
                const double d = std::min(std::max(0.0, n.length) * 0.5, kSlideMaxLength);
                const int32_t channel = original.channel >= 1 && original.channel <= 16 ? original.channel : 1;
                if (d > kMetricEps) {
                    added.push_back({s, playStyleBendValue(k * 0.5 * kPlayStyleBendCentre + kPlayStyleBendCentre), channel});
                    added.push_back({s + d / 2.0, playStyleBendValue(k * 0.4 * 0.5 * kPlayStyleBendCentre + kPlayStyleBendCentre), channel});
                    added.push_back({s + d, kPlayStyleBendCentre, channel});
                }
            }
        }
    }

    data.bends.insert(data.bends.end(), added.begin(), added.end());
    std::stable_sort(data.bends.begin(), data.bends.end(),
                     [](const BendPoint& a, const BendPoint& b) { return a.time < b.time; });
    return makeClip(std::move(data));
}

} // namespace qv::gen
