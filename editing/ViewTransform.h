#pragma once
// The geometry the piano roll and its lanes share: zoom and scroll with the
// mapping between beats, pitch rows and pixels, the list of visible pitch
// rows under a fold mode, the row of a pitch, and the grid lines of a beat
// range with their levels. Pure values and functions; no drawing.

#include <cstdint>
#include <optional>
#include <vector>

namespace qv::editor {

// Visible pitches, highest first, each at most once: row r shows rows[r].
using PitchRows = std::vector<int32_t>;

// Which pitches get a row.
enum class FoldMode : uint8_t {
    Off = 0,   // all 128 pitches
    Scale = 1, // the pitches of the key's scale plus every pitch the clip uses
    Used = 2,  // only the pitches the clip uses
};

struct NoteRect {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
};

enum class GridLevel : uint8_t { Subdivision = 0, Beat = 1, Bar = 2 };

struct GridLine {
    double beat = 0.0;
    GridLevel level = GridLevel::Subdivision;
    bool operator==(const GridLine&) const = default;
};

inline constexpr double kMinPixelsPerBeat = 4.0;
inline constexpr double kMaxPixelsPerBeat = 2000.0;
inline constexpr double kMinRowHeight = 6.0;
inline constexpr double kMaxRowHeight = 48.0;
// Pitch shown where no rows exist.
inline constexpr int32_t kDefaultRowPitch = 60;
// Lines computeGridLines holds at most before merging, at any zoom.
inline constexpr size_t kMaxGridLines = 4000;

struct ViewTransform {
    double pixelsPerBeat = 96.0; // horizontal zoom
    double rowHeight = 16.0;     // pixels per pitch row
    double scrollBeat = 0.0;     // beat at the left edge
    double scrollRow = 0.0;      // row at the top edge, may be fractional
    double width = 800.0;        // view size in pixels
    double height = 400.0;
    double contentBeats = 4.0;   // length of the content (the clip) in beats
    int32_t rowCount = 128;      // length of the row list

    // Zoom into 4..2000 px per beat and 6..48 px per row, scroll so the view
    // stays on the content. A zoom or scroll that is not a number goes back
    // to its default. Every other change below ends with it.
    void clamp();
    // Fits a beat range to the width with a margin in pixels on each side
    // (at least a sixteenth of a beat is shown).
    void zoomToBeats(double from, double to, double margin);
    // Fits a row range, plus a spare row above and below, to the height, centred.
    void zoomToRows(int32_t rowA, int32_t rowB);

    // Where a note is drawn; empty when its pitch has no row. At least 1 px wide.
    std::optional<NoteRect> noteRect(const PitchRows& rows, double start, double length, int32_t pitch) const;
    // The pitch of the row under a y position, limited to the rows; 60 without rows.
    int32_t pitchAtY(const PitchRows& rows, double y) const;
};

// The nearest row of a pitch (a tie goes to the higher pitch); 0 without rows.
int32_t rowOfPitch(const PitchRows& rows, int32_t pitch);

// The rows of a fold mode over a 12-bit scale mask (bit n = pitch class n)
// and the clip's pitches (those outside 0..127 ignored). All 128 pitches
// when nothing is marked.
PitchRows buildPitchRows(FoldMode mode, uint16_t scaleMask, const std::vector<int32_t>& usedPitches);

// The lines between two beats for a grid step at a zoom: the step's lines
// when they lie at least minPixels apart, else beat lines when those do, and
// the bar lines; at most kMaxGridLines. Ascending, each position once with
// its highest level.
std::vector<GridLine> computeGridLines(double from, double to, double beatsPerBar, double step,
                                       double pixelsPerBeat, double minPixels);

} // namespace qv::editor
