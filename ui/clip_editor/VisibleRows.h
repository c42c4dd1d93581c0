#pragma once

// The pitch rows a strip beside or over the note grid has to paint: those
// that the transform's vertical scroll and zoom bring into a height.

#include "editing/ViewTransform.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace qv::ui {

// Rows first..last (inclusive) lie in the height; empty when first > last.
struct VisibleRows {
    int32_t first = 0;
    int32_t last = -1;
};

// The rows from the one at the top edge to the one at the bottom edge, both
// limited to the transform's row count; none without rows or row height.
inline VisibleRows visibleRows(const editor::ViewTransform& t, double height)
{
    if (t.rowCount < 1 || !(t.rowHeight > 0.0))
        return {};
    const auto limit = [&t](double row) {
        return static_cast<int32_t>(std::clamp(row, 0.0, static_cast<double>(t.rowCount - 1)));
    };
    return {limit(std::floor(t.scrollRow)), limit(std::ceil(height / t.rowHeight + t.scrollRow) - 1.0)};
}

// The pitch of row i, the index limited to the list; the default pitch
// without rows.
inline int32_t rowPitch(const editor::PitchRows& rows, int32_t i)
{
    if (rows.empty())
        return editor::kDefaultRowPitch;
    return rows[static_cast<std::size_t>(std::clamp<int32_t>(i, 0, static_cast<int32_t>(rows.size()) - 1))];
}

// The pitch class 0..11 of a pitch.
inline int32_t pitchClassOf(int32_t pitch)
{
    return ((pitch % 12) + 12) % 12;
}

// The top of row i in a strip that follows the transform.
inline double rowTop(const editor::ViewTransform& t, int32_t i)
{
    return (i - t.scrollRow) * t.rowHeight;
}

} // namespace qv::ui
