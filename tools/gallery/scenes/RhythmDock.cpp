// The melody rhythm panel (default record, set values, B copying A, squeezed)
// and the bottom dock (expanded with the panel as its page, collapsed,
// hovered toggle, a page-less tab).

#include "tools/gallery/Gallery.h"
#include "ui/layer_panels/BottomDock.h"
#include "ui/layer_panels/MelodyRhythmPanel.h"
#include "ui/toolkit/Palette.h"

#include <memory>

namespace {

using namespace qv::ui;
using qv::gallery::Board;

// Sets both rhythm records away from their defaults so each field has a visible value. With
// copyFromA true, only copyRhythmFromA changes, so B keeps its own values, and the caption expects
// B to be disabled while still showing them.
qv::gen::MelodyGenParams someRhythms(bool copyFromA)
{
    qv::gen::MelodyGenParams p;
    p.noteLength = 0.35;
    p.leapProb = 0.6;
    // These are stored as fractions and bar counts. The caption shows 0.75 as 75 % and 1.5 bars as
    // 1 1/2 bars.
    p.rhythmA.density = 0.75;
    p.rhythmA.triplets = 0.25;
    p.rhythmA.lengthBars = 1.5;
    p.rhythmB.rests = 0.4;
    p.rhythmB.lengthBars = 2.75;
    p.copyRhythmFromA = copyFromA;
    return p;
}

// Assigns the record first and then refreshes, so the panel's controls are read from the new
// params and not from the record they were built with.
std::unique_ptr<MelodyRhythmPanel> panelWith(const qv::gen::MelodyGenParams& params)
{
    auto panel = std::make_unique<MelodyRhythmPanel>();
    panel->params = params;
    panel->refreshFromParams();
    return panel;
}

// A stand-in page of the given colour.
class Page final : public juce::Component {
public:
    explicit Page(juce::String text) : text_(std::move(text)) {}
    void paint(juce::Graphics& g) override
    {
        g.setColour(juce::Colour(palette::dimText));
        g.drawText(text_, getLocalBounds(), juce::Justification::centred);
    }

private:
    juce::String text_;
};

// A dock that owns its pages (the real owner is the clip editor).
class DockWithPages final : public juce::Component {
public:
    // With withRhythm, slot 3 gets a single Rhythm page holding the panel. Otherwise slot 2 gets a
    // Quick page and a tab with a null page, and selectedTab 1 picks that page-less tab.
    DockWithPages(bool collapsed, bool hover, bool withRhythm)
    {
        if (withRhythm) {
            rhythm.params = someRhythms(false);
            rhythm.refreshFromParams();
            dock.setPages(3, {{"Rhythm", &rhythm, 180}});
        } else {
            dock.setPages(2, {{"Quick", &quick, 28}, {"Pattern library", nullptr, 0}});
            dock.slots[2].selectedTab = 1;
        }
        // Collapses whichever slot the dock has as current after setPages; currentSlot is cast to
        // std::size_t so it can index slots.
        dock.slots[static_cast<std::size_t>(dock.currentSlot)].collapsed = collapsed;
        dock.toggleHover = hover;
        addAndMakeVisible(dock);
    }
    // Sets the dock's bounds before laying out its pages, so the pages are placed within the new
    // size.
    void resized() override
    {
        dock.setBounds(getLocalBounds());
        dock.layoutPages();
    }

    // These pages are declared before dock, so they already exist when the constructor passes
    // their addresses to setPages. They are also destroyed only after the dock that points at
    // them.
    MelodyRhythmPanel rhythm;
    Page quick{"quick row"};
    BottomDock dock;
};

} // namespace

// A 2 x 2 grid of panels above a row of three docks. Each add places a component at {x, y, width,
// height} on the board.
QV_GALLERY_SCENE(melodyRhythmPanel, "melody_rhythm_panel", 1240, 660)
{
    auto board = std::make_unique<Board>();
    board->caption("default record (all Auto, 1 bar)", 10, 4, 400);
    board->add(panelWith({}), {10, 20, 594, 180});
    board->caption("values set: A 75 % / 25 % triplets / 1 1/2 bars, B rests 40 % / 2 3/4 bars", 630, 4, 600);
    board->add(panelWith(someRhythms(false)), {630, 20, 594, 180});
    board->caption("Copy rhythm from A: B disabled, showing its own values", 10, 214, 400);
    board->add(panelWith(someRhythms(true)), {10, 230, 594, 180});
    board->caption("squeezed to 420 x 120", 630, 214, 400);
    board->add(panelWith(someRhythms(false)), {630, 230, 420, 120});

    board->caption("bottom dock, Melody: Rhythm page (600 x 208)", 10, 424, 400);
    // The constructor arguments are (collapsed, hover, withRhythm).
    board->add(std::make_unique<DockWithPages>(false, false, true), {10, 440, 600, 208});
    board->caption("Arp: page-less tab selected, toggle hovered", 630, 424, 400);
    board->add(std::make_unique<DockWithPages>(false, true, false), {630, 440, 500, 80});
    board->caption("Arp, collapsed", 630, 534, 400);
    // The collapsed dock is given a 28 px high slot.
    board->add(std::make_unique<DockWithPages>(true, false, false), {630, 550, 500, 28});
    return board;
}
