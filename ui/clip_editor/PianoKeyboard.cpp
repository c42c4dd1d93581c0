/*
 * Paints and drives the piano key strip. paint fills one band per visible row: it shades rows
 * outside the scale, tints the tonic and the held key towards the accent, then adds black-key
 * bars, row lines, the C labels from labelLines and the right edge. Mouse presses and drags go
 * through startNote and stopNote, which keep heldPitch and call onNote for a note-on or a
 * velocity-0 note-off. startNote always ends the held key first, so at most one audition note
 * sounds.
 */
#include "ui/clip_editor/PianoKeyboard.h"

#include "ui/clip_editor/VisibleRows.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"

#include <algorithm>
#include <cmath>

namespace qv::ui {

namespace {

constexpr std::uint32_t scaleRow = 0xFF2A2A35u;
constexpr std::uint32_t offScaleRow = 0xFF21212Bu;
constexpr std::uint32_t blackKey = 0xFF1A1A22u;
constexpr std::uint32_t heldBlackKey = 0xFF4C3E85u;
constexpr std::uint32_t rowLine = 0x73000000u;
constexpr std::uint32_t edgeLine = 0xFF1B1B22u;
constexpr double tonicTint = 0.20;
constexpr double heldTint = 0.35;
constexpr double blackKeyWidth = 0.62;
constexpr double labelFromRowHeight = 9.0;
constexpr float labelHeight = 10.0f;
constexpr int labelRightInset = 6;

bool isBlackKey(int pitchClass)
{
    // These are the black keys' pitch classes, counting C as 0.
    return pitchClass == 1 || pitchClass == 3 || pitchClass == 6 || pitchClass == 8 || pitchClass == 10;
}

// Each colour channel moved `amount` of the way towards the accent, rounded
// to nearest; the alpha stays.
std::uint32_t towardAccent(std::uint32_t colour, double amount)
{
    std::uint32_t out = colour & 0xFF000000u;
    for (const int shift : {16, 8, 0}) {
        const double from = static_cast<double>((colour >> shift) & 0xFFu);
        const double to = static_cast<double>((palette::accent >> shift) & 0xFFu);
        // With amount 0.2, a channel of 40 moving towards 240 becomes lround(40 + 200 × 0.2) = 80.
        const auto channel = static_cast<std::uint32_t>(std::lround(from + (to - from) * amount));
        // The clamp keeps every channel within its byte.
        out |= std::min(channel, 0xFFu) << shift;
    }
    return out;
}

} // namespace

PianoKeyboard::PianoKeyboard()
{
    // paint fills the whole area first, so the component can be opaque.
    setOpaque(true);
}

PianoKeyboard::~PianoKeyboard()
{
    stopNote();
}

std::vector<TextLine> PianoKeyboard::labelLines() const
{
    std::vector<TextLine> lines;
    const double h = transform.rowHeight;
    // Labels would not fit in rows lower than this, so there are none.
    if (rows.empty() || h < labelFromRowHeight)
        return lines;
    const VisibleRows span = visibleRows(transform, getHeight());
    const juce::Font font = uiFont(labelHeight, false);
    const float width = static_cast<float>(std::max(0, getWidth() - labelRightInset));
    for (int32_t i = span.first; i <= span.last; ++i) {
        const int32_t pitch = rowPitch(rows, i);
        if (pitchClassOf(pitch) != 0)
            continue;
        const juce::Rectangle<float> box(0.0f, static_cast<float>(rowTop(transform, i)), width,
                                         static_cast<float>(h));
        // pitch / 12 − 2 names the octave: pitch 60 gives 5 − 2, so "C3".
        lines.push_back({"C" + juce::String(pitch / 12 - 2), font, box, 1.0f, juce::Justification::centredRight});
    }
    return lines;
}

void PianoKeyboard::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(palette::panel));
    if (rows.empty())
        return;

    const float width = static_cast<float>(getWidth());
    const float h = static_cast<float>(transform.rowHeight);
    const VisibleRows span = visibleRows(transform, getHeight());
    for (int32_t i = span.first; i <= span.last; ++i) {
        const int32_t pitch = rowPitch(rows, i);
        const int c = pitchClassOf(pitch);
        // Without showScale, every row counts as in the scale and none is the tonic.
        const bool inScale = !showScale || ((scaleMask >> c) & 1u) != 0;
        const bool isTonic = showScale && c == tonic;

        std::uint32_t colour = inScale ? scaleRow : offScaleRow;
        if (isTonic)
            colour = towardAccent(colour, tonicTint);
        std::uint32_t keyColour = blackKey;
        // The held tint is applied after the tonic tint, so a held tonic row carries both.
        if (pitch == heldPitch) {
            colour = towardAccent(colour, heldTint);
            keyColour = heldBlackKey;
        }

        const float y = static_cast<float>(rowTop(transform, i));
        g.setColour(juce::Colour(colour));
        g.fillRect(juce::Rectangle<float>(0.0f, y, width, h));
        if (isBlackKey(c)) {
            g.setColour(juce::Colour(keyColour));
            // The black-key bar covers 62 % of the width from the left.
            g.fillRect(juce::Rectangle<float>(0.0f, y, static_cast<float>(blackKeyWidth) * width, h));
        }
        g.setColour(juce::Colour(rowLine));
        // A 1 px line at each row's bottom separates the rows.
        g.fillRect(juce::Rectangle<float>(0.0f, y + h - 1.0f, width, 1.0f));
    }

    g.setColour(juce::Colour(palette::text));
    drawLines(g, labelLines());

    g.setColour(juce::Colour(edgeLine));
    // The edge line is drawn last so it sits over the rows and labels.
    g.fillRect(getWidth() - 1, 0, 1, getHeight());
}

void PianoKeyboard::mouseDown(const juce::MouseEvent& e)
{
    // A right click or an empty strip sounds nothing.
    if (e.mods.isRightButtonDown() || rows.empty())
        return;
    startNote(transform.pitchAtY(rows, e.position.y));
}

void PianoKeyboard::mouseDrag(const juce::MouseEvent& e)
{
    // A drag glides only while a press is holding a key; -1 means none.
    if (heldPitch < 0 || rows.empty())
        return;
    const int pitch = transform.pitchAtY(rows, e.position.y);
    // Moving within the same row does not retrigger the note.
    if (pitch != heldPitch)
        startNote(pitch);
}

void PianoKeyboard::mouseUp(const juce::MouseEvent&)
{
    stopNote();
}

void PianoKeyboard::startNote(int pitch)
{
    stopNote();
    // Velocity is clamped to 1..127 so a note-on never carries 0, which MIDI reads as a note-off.
    velocity = std::clamp(velocity, 1, 127);
    heldPitch = pitch;
    if (onNote)
        onNote(pitch, velocity, true);
    repaint();
}

void PianoKeyboard::stopNote()
{
    // With no key held, this does nothing, so repeated calls are harmless.
    if (heldPitch < 0)
        return;
    const int pitch = heldPitch;
    // heldPitch is cleared before the callback, so the callback sees no held key.
    heldPitch = -1;
    if (onNote)
        onNote(pitch, 0, false);
    repaint();
}

} // namespace qv::ui
