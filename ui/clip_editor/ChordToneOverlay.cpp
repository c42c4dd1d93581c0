/*
 * Paints a translucent tint over the note-grid rows whose pitch class is set in a guide's mask,
 * across that guide's beat span. Only the rows currently visible are walked.
 */
#include "ui/clip_editor/ChordToneOverlay.h"

#include "ui/clip_editor/VisibleRows.h"

#include <algorithm>

namespace qv::ui {

namespace {

constexpr std::uint32_t toneTint = 0x268A6BFFu;

} // namespace

ChordToneOverlay::ChordToneOverlay()
{
    // Neither this component nor its children take clicks.
    setInterceptsMouseClicks(false, false);
}

ChordToneOverlay::~ChordToneOverlay() = default;

void ChordToneOverlay::paint(juce::Graphics& g)
{
    if (guides.empty() || rows.empty())
        return;
    const VisibleRows span = visibleRows(transform, getHeight());
    const double ppb = transform.pixelsPerBeat;
    const double h = transform.rowHeight;
    g.setColour(juce::Colour(toneTint));
    for (const PatternGuide& guide : guides) {
        const double xEnd = (guide.endBeat - transform.scrollBeat) * ppb;
        // Guides that end left of the view or start right of it are skipped.
        if (xEnd < 0.0)
            continue;
        const double x = (guide.startBeat - transform.scrollBeat) * ppb;
        if (x > getWidth())
            continue;
        // Each tint is at least 1 px wide, so a very short span still shows.
        const double width = std::max(1.0, xEnd - x);
        for (int32_t i = span.first; i <= span.last; ++i) {
            const int32_t pitchClass = pitchClassOf(rowPitch(rows, i));
            // Bit n of the mask stands for pitch class n. A mask with bits 0, 4 and 7 set tints
            // only the rows in those three pitch classes.
            if (((guide.pitchClassMask >> pitchClass) & 1u) != 0)
                g.fillRect(juce::Rectangle<double>(x, rowTop(transform, i), width, h).toFloat());
        }
    }
}

} // namespace qv::ui
