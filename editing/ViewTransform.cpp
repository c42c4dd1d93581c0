#include "editing/ViewTransform.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

namespace qv::editor {

namespace {

constexpr double kBeatTolerance = 1e-9;

double orDefault(double value, double fallback)
{
    return std::isnan(value) ? fallback : value;
}

// Index limited to 0..count - 1 (count > 0), compared as a double so a huge
// or NaN position cannot overflow the conversion.
size_t limitIndex(double index, double last)
{
    if (index > last)
        index = last;
    if (!(index >= 0.0))
        index = 0.0;
    return static_cast<size_t>(index);
}

// Appends t = k x spacing for k = floor(lo / spacing), k + 1, ... up to hi,
// leaving out positions before lo, while fewer than `cap` lines are held.
// The walk also ends after the cap's worth of steps, so positions so large
// that a step no longer moves them (or NaN bounds) cannot loop forever.
template <typename LevelOf>
void walkLines(std::vector<GridLine>& lines, size_t cap, double lo, double hi, double spacing, LevelOf&& levelOf)
{
    const double k0 = std::floor(lo / spacing);
    for (size_t i = 0; i < cap + 4 && lines.size() < cap; ++i) {
        const double t = (k0 + static_cast<double>(i)) * spacing;
        if (t > hi + kBeatTolerance)
            return;
        if (t >= lo - kBeatTolerance)
            lines.push_back({t, levelOf(t)});
    }
}

// Ascending beat; lines closer than the tolerance count as one position,
// ordered by level, highest first.
bool lineBefore(const GridLine& a, const GridLine& b)
{
    if (std::abs(a.beat - b.beat) > kBeatTolerance)
        return a.beat < b.beat;
    return a.level > b.level;
}

} // namespace

void ViewTransform::clamp()
{
    const ViewTransform defaults;
    pixelsPerBeat = std::clamp(orDefault(pixelsPerBeat, defaults.pixelsPerBeat), kMinPixelsPerBeat, kMaxPixelsPerBeat);
    rowHeight = std::clamp(orDefault(rowHeight, defaults.rowHeight), kMinRowHeight, kMaxRowHeight);
    scrollBeat = std::clamp(orDefault(scrollBeat, defaults.scrollBeat), 0.0,
                            std::max(0.0, contentBeats - width / pixelsPerBeat));
    scrollRow = std::clamp(orDefault(scrollRow, defaults.scrollRow), 0.0,
                           std::max(0.0, static_cast<double>(rowCount) - height / rowHeight));
}

void ViewTransform::zoomToBeats(double from, double to, double margin)
{
    const double lo = std::min(from, to);
    const double span = std::max(std::max(from, to) - lo, 0.0625);
    pixelsPerBeat = std::clamp(std::max(width - 2.0 * margin, 1.0) / span, kMinPixelsPerBeat, kMaxPixelsPerBeat);
    scrollBeat = lo - margin / pixelsPerBeat;
    clamp();
}

void ViewTransform::zoomToRows(int32_t rowA, int32_t rowB)
{
    int32_t a = std::min(rowA, rowB);
    int32_t b = std::max(rowA, rowB);
    const int32_t last = rowCount - 1;
    a = a > last ? last : std::max(a, 0);
    b = b > last ? last : std::max(b, 0);
    const double n = static_cast<double>(b) - static_cast<double>(a) + 1.0;
    rowHeight = std::clamp(height / (n + 2.0), kMinRowHeight, kMaxRowHeight);
    scrollRow = static_cast<double>(a) - (height / rowHeight - n) * 0.5;
    clamp();
}

std::optional<NoteRect> ViewTransform::noteRect(const PitchRows& rows, double start, double length,
                                                int32_t pitch) const
{
    const auto it = std::find(rows.begin(), rows.end(), pitch);
    if (it == rows.end())
        return std::nullopt;
    const double r = static_cast<double>(std::distance(rows.begin(), it));
    return NoteRect{(start - scrollBeat) * pixelsPerBeat, (r - scrollRow) * rowHeight,
                    std::max(1.0, pixelsPerBeat * length), rowHeight};
}

int32_t ViewTransform::pitchAtY(const PitchRows& rows, double y) const
{
    if (rows.empty())
        return kDefaultRowPitch;
    // First limited to the transform's rows, then to the list itself.
    double r = std::floor(y / rowHeight + scrollRow);
    const double lastRow = static_cast<double>(rowCount) - 1.0;
    if (r > lastRow)
        r = lastRow;
    return rows[limitIndex(r, static_cast<double>(rows.size() - 1))];
}

int32_t rowOfPitch(const PitchRows& rows, int32_t pitch)
{
    if (rows.empty())
        return 0;
    if (pitch >= rows.front())
        return 0;
    const int32_t last = static_cast<int32_t>(rows.size()) - 1;
    if (pitch < rows.back())
        return last;
    int32_t n = 1;
    while (n < last && rows[n] > pitch)
        ++n;
    // Nearest row; on a tie the upper row (the higher pitch).
    return pitch - rows[n] < rows[n - 1] - pitch ? n : n - 1;
}

PitchRows buildPitchRows(FoldMode mode, uint16_t scaleMask, const std::vector<int32_t>& usedPitches)
{
    std::array<bool, 128> marked{};
    const auto markUsed = [&] {
        for (int32_t p : usedPitches)
            if (p >= 0 && p <= 127)
                marked[p] = true;
    };
    switch (mode) {
    case FoldMode::Off:
        marked.fill(true);
        break;
    case FoldMode::Scale:
        for (int p = 0; p < 128; ++p)
            marked[p] = ((scaleMask >> (p % 12)) & 1u) != 0;
        markUsed();
        break;
    case FoldMode::Used:
        markUsed();
        break;
    default:
        break;
    }
    const bool any = std::find(marked.begin(), marked.end(), true) != marked.end();
    PitchRows rows;
    rows.reserve(128);
    for (int p = 127; p >= 0; --p)
        if (marked[p] || !any)
            rows.push_back(p);
    return rows;
}

std::vector<GridLine> computeGridLines(double from, double to, double beatsPerBar, double step,
                                       double pixelsPerBeat, double minPixels)
{
    const double s = std::max(step, 0.0001);
    const double lo = std::max(std::min(from, to), 0.0);
    const double hi = std::max(from, to);
    const double bar = std::max(beatsPerBar, 0.001);

    double spacing = 0.0;
    if (s < 0.999999999 && s * pixelsPerBeat >= minPixels)
        spacing = s;
    else if (pixelsPerBeat >= minPixels)
        spacing = 1.0;

    std::vector<GridLine> fine;
    if (spacing > 0.0) {
        walkLines(fine, kMaxGridLines, lo, hi, spacing, [bar](double t) {
            if (std::abs(t / bar - std::round(t / bar)) * bar < 1e-6)
                return GridLevel::Bar;
            if (std::abs(t - std::round(t)) < 1e-6)
                return GridLevel::Beat;
            return GridLevel::Subdivision;
        });
    }
    std::vector<GridLine> bars;
    if (fine.size() < kMaxGridLines)
        walkLines(bars, kMaxGridLines - fine.size(), lo, hi, bar, [](double) { return GridLevel::Bar; });

    // Both walks ascend, so a stable merge sorts them; at one position the
    // higher level wins, and equal levels keep the fine line first.
    std::vector<GridLine> merged;
    merged.reserve(fine.size() + bars.size());
    std::merge(fine.begin(), fine.end(), bars.begin(), bars.end(), std::back_inserter(merged), lineBefore);

    std::vector<GridLine> out;
    out.reserve(merged.size());
    for (const GridLine& line : merged)
        if (out.empty() || std::abs(line.beat - out.back().beat) > kBeatTolerance)
            out.push_back(line);
    return out;
}

} // namespace qv::editor
