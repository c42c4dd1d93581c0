#pragma once
// A note grid on an edit state of its own, played with synthesised mouse
// events, for the tests of the grid's gestures and tools.

#include "tests/support/EditModelFixtures.h"
#include "tests/support/UiTestSupport.h"
#include "ui/clip_editor/NoteGridView.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qv::test {

// The modifier sets the grid's tests press with, and the accent colour of the
// selection and of the tools' marks.
namespace grid {
inline const juce::ModifierKeys none;
inline const juce::ModifierKeys shift(juce::ModifierKeys::shiftModifier);
inline const juce::ModifierKeys ctrl(juce::ModifierKeys::ctrlModifier);
inline const juce::ModifierKeys alt(juce::ModifierKeys::altModifier);
inline const juce::ModifierKeys right(juce::ModifierKeys::rightButtonModifier);
inline constexpr std::uint32_t accent = 0xFF8A6BFFu;
} // namespace grid

// A grid on an edit state of its own, as the host and the piano roll set it
// up: all 128 rows, the Melody layer open, 800 x 256 px at 96 px per beat and
// 16 px rows, the top row showing `topPitch`. Counts the callbacks.
struct GestureGrid {
    explicit GestureGrid(std::vector<NoteEvent> notes, double length = 4.0, int topPitch = 71, bool locked = false)
        : model(modelOf(std::move(notes), length, locked)), top(topPitch)
    {
        grid.model = &model;
        grid.history = &history;
        grid.selection = &selection;
        grid.rows = editor::buildPitchRows(editor::FoldMode::Off, 0, {});
        grid.tools.openLayer = LayerId::Melody;
        grid.view.contentBeats = length;
        grid.setSize(800, 256);
        grid.view.scrollRow = 127.0 - topPitch;
        grid.onEdited = [this] { ++edits; };
        grid.onSelectionChanged = [this] { ++selectionChanges; };
        grid.onViewChanged = [this](const editor::ViewTransform&) { ++viewChanges; };
    }

    // The point of a beat on a pitch's row (its middle), with no scroll.
    juce::Point<float> at(double beat, int pitch) const
    {
        return {static_cast<float>(beat * 96.0), static_cast<float>((top - pitch) * 16 + 8)};
    }

    // The left button unless the modifiers name another.
    static juce::ModifierKeys withButton(juce::ModifierKeys mods)
    {
        return mods.isAnyMouseButtonDown() ? mods : mods.withFlags(juce::ModifierKeys::leftButtonModifier);
    }
    void press(juce::Point<float> p, juce::ModifierKeys mods = {}, int clicks = 1)
    {
        down = p;
        grid.mouseDown(mouseEvent(grid, p, withButton(mods), p, clicks));
    }
    void drag(juce::Point<float> p, juce::ModifierKeys mods = {})
    {
        grid.mouseDrag(mouseEvent(grid, p, withButton(mods), down));
    }
    void release(juce::Point<float> p, juce::ModifierKeys mods = {}) { grid.mouseUp(mouseEvent(grid, p, mods, down)); }
    // Press, one drag event at the end point, release there.
    void dragFromTo(juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys mods = {})
    {
        press(from, mods);
        drag(to, mods);
        release(to, mods);
    }
    void doubleClick(juce::Point<float> p, juce::ModifierKeys mods = {})
    {
        press(p, mods);
        release(p, mods);
        press(p, mods, 2);
        release(p, mods);
    }

    const NoteEvent& noteOf(uint32_t id) const { return model.findNote(id)->note; }
    std::vector<double> starts() const { return startsOf(model); }
    std::vector<int32_t> pitches() const { return pitchesOf(model); }
    std::string lastCommand() const
    {
        return history.size() == 0 ? std::string() : history.command(history.size() - 1).name();
    }

    editor::EditModel model;
    editor::UndoHistory history;
    editor::NoteSelection selection;
    ui::NoteGridView grid;
    int top;
    juce::Point<float> down;
    int edits = 0;
    int selectionChanges = 0;
    int viewChanges = 0;
};

} // namespace qv::test
