/*
 * Draws the whole clip as a thin strip of note bars scaled to the clip length and to the pitch
 * range in use, then lays the visible window from the copied transform over it. A click or drag
 * turns the mouse x into a beat and passes it to onSeek. The owner sets model, transform and layer
 * and triggers repaints; the strip only reads them.
 */
#include "ui/clip_editor/PianoRollMinimap.h"

#include "ui/toolkit/Palette.h"

#include <algorithm>

namespace qv::ui {

namespace {

constexpr std::uint32_t windowFill = 0x298A6BFFu;
// Keeps the divisor above zero, so an empty or zero-length clip still maps beats to pixels.
constexpr double minLength = 0.001;
constexpr float noteHeight = 2.0f;
constexpr float minWindowWidth = 2.0f;

double clipLength(const editor::EditModel& model)
{
    return std::max(minLength, model.data()->length);
}

} // namespace

PianoRollMinimap::PianoRollMinimap()
{
    setOpaque(true);
}

PianoRollMinimap::~PianoRollMinimap() = default;

juce::Rectangle<float> PianoRollMinimap::windowArea() const
{
    if (model == nullptr)
        return {};
    const double length = clipLength(*model);
    const double w = getWidth();
    // Beats map to pixels as a share of the clip: with a 16-beat clip, a 320 px strip, scroll at
    // beat 4 and 8 beats visible, the window starts at 80 px and is 160 px wide.
    const double x0 = transform.scrollBeat / length * w;
    // The visible end is capped at the clip length, so the window never runs past the strip's
    // right edge.
    const double end = std::min(length, transform.width / transform.pixelsPerBeat + transform.scrollBeat);
    const double width = std::max<double>(minWindowWidth, end / length * w - x0);
    return {static_cast<float>(x0), 0.0f, static_cast<float>(width), static_cast<float>(getHeight())};
}

void PianoRollMinimap::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(palette::control));
    if (model == nullptr)
        return;

    const auto& notes = model->data()->notes;
    // The range starts inverted so the first note sets both ends; with no notes the drawing loop
    // below does nothing.
    int32_t lowest = 127;
    int32_t highest = 0;
    for (const auto& entry : notes) {
        lowest = std::min(lowest, entry.note.pitch);
        highest = std::max(highest, entry.note.pitch);
    }

    const double length = clipLength(*model);
    const double w = getWidth();
    const double h = getHeight();
    // At least one step, so a clip with one pitch does not divide by zero.
    const double span = std::max(1, highest - lowest);
    g.setColour(juce::Colour(palette::layerColour(layer)));
    for (const auto& entry : notes) {
        const NoteEvent& n = entry.note;
        const double x = n.start / length * w;
        // The lowest pitch lands 4 px above the bottom and the highest 4 px below the top, since h
        // - 4 - (h - 8) = 4; each bar is 2 px tall below that y.
        const double y = (h - 4.0) - (n.pitch - lowest) / span * (h - 8.0);
        const double width = std::max(1.0, n.length / length * w);
        g.fillRect(juce::Rectangle<double>(x, y, width, noteHeight).toFloat());
    }

    const auto window = windowArea();
    g.setColour(juce::Colour(windowFill));
    g.fillRect(window);
    g.setColour(juce::Colour(palette::accent));
    g.drawRect(window, 1.0f);
}

void PianoRollMinimap::mouseDown(const juce::MouseEvent& e)
{
    seek(e);
}

void PianoRollMinimap::mouseDrag(const juce::MouseEvent& e)
{
    seek(e);
}

void PianoRollMinimap::seek(const juce::MouseEvent& e)
{
    if (model == nullptr || !onSeek || getWidth() <= 0)
        return;
    // Uses the raw clip length, not the floored one; e.g. x 160 on a 320 px strip of a 16-beat
    // clip gives beat 8. A drag past either edge yields beats outside the clip.
    onSeek(static_cast<double>(e.position.x) / getWidth() * model->data()->length);
}

} // namespace qv::ui
