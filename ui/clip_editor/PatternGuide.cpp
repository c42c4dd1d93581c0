/*
 * Derives the chord-tone overlay's segments from the Chords clip. The clip's notes are repeated
 * every clip length up to the target, and time is cut at every repeated start and end. Each slice
 * between cuts gets the pitches sounding at its middle. Neighbouring slices with equal pitches
 * merge into one guide with a pitch-class bit mask.
 */
#include "ui/clip_editor/PatternGuide.h"

#include <algorithm>
#include <cmath>

namespace qv::ui {

namespace {

constexpr double kTolerance = 1e-9;

struct Tile {
    double start = 0.0;
    double end = 0.0;
    int32_t pitch = 0;
};

uint16_t pitchClassMaskOf(const std::vector<int32_t>& pitches)
{
    uint16_t mask = 0;
    for (const int32_t p : pitches)
        mask = static_cast<uint16_t>(mask | (1u << (((p % 12) + 12) % 12)));
    return mask;
}

} // namespace

std::vector<PatternGuide> buildPatternGuides(const ClipData& chords, double targetBeats)
{
    const double period = chords.length;
    const double target = targetBeats;
    std::vector<PatternGuide> guides;
    if (!(period > 0.0) || !(target > 0.0) || !std::isfinite(target))
        return guides;

    // The clip's notes repeated every period up to the target.
    std::vector<Tile> tiles;
    // The k-th repeat is offset by k periods. With period 4 and target 10, the offsets are 0, 4
    // and 8.
    for (int64_t k = 0; static_cast<double>(k) * period < target - kTolerance; ++k) {
        const double offset = static_cast<double>(k) * period;
        for (const NoteEvent& n : chords.notes) {
            const double start = n.start + offset;
            // Notes starting at or past the target are dropped; ends beyond it are clamped to the
            // target among the cuts.
            if (start < target - kTolerance)
                tiles.push_back({start, start + n.length, n.pitch});
        }
    }

    std::vector<double> cuts{0.0, target};
    cuts.reserve(2 + 2 * tiles.size());
    for (const Tile& t : tiles) {
        cuts.push_back(t.start);
        cuts.push_back(std::min(target, t.end));
    }
    std::sort(cuts.begin(), cuts.end());
    std::vector<double> bounds;
    bounds.reserve(cuts.size());
    for (const double c : cuts)
        if (bounds.empty() || c - bounds.back() > kTolerance)
            bounds.push_back(c);

    std::vector<int32_t> sounding;
    for (size_t i = 0; i + 1 < bounds.size(); ++i) {
        const double from = bounds[i];
        const double to = bounds[i + 1];
        // Every start and end is a bound, so a tile covers a whole slice or none of it, and
        // testing the middle settles which.
        const double middle = (from + to) / 2.0;
        sounding.clear();
        for (const Tile& t : tiles)
            if (t.start <= middle && middle < t.end)
                sounding.push_back(t.pitch);
        if (sounding.empty())
            continue;
        std::sort(sounding.begin(), sounding.end());
        sounding.erase(std::unique(sounding.begin(), sounding.end()), sounding.end());
        // Only touching slices join; a silent slice between them keeps their guides apart.
        if (!guides.empty() && guides.back().pitches == sounding && std::abs(guides.back().endBeat - from) <= kTolerance) {
            guides.back().endBeat = to;
            continue;
        }
        guides.push_back({from, to, sounding, pitchClassMaskOf(sounding)});
    }
    return guides;
}

} // namespace qv::ui
