// The layer rail (Chords current, Bass muted, Arp switched off), the same rail
// disabled, and the placeholder over a switched-off layer's clip editor.

#include "tools/gallery/Gallery.h"
#include "ui/layer_panels/LayerOff.h"
#include "ui/layer_panels/LayerRail.h"

#include <memory>

namespace {

using namespace qv::ui;
using qv::gallery::Board;

// Poses the rail with Chords (index 1) current and locked, Bass (0) muted and Arp (2) switched
// off. The off layer has its power button toggled on and its mute, solo and lock buttons disabled.
std::unique_ptr<LayerRail> postedRail(bool enabled)
{
    auto rail = std::make_unique<LayerRail>();
    constexpr int chords = 1, bass = 0, arp = 2;
    rail->selectedLayer = chords;
    // Four layers are assumed, one entry per layer in each button array.
    for (int layer = 0; layer < 4; ++layer) {
        const auto i = static_cast<std::size_t>(layer);
        const bool off = layer == arp;
        rail->selectButtons[i].setToggleState(layer == chords, juce::dontSendNotification);
        rail->selectButtons[i].isOff = off;
        rail->powerButtons[i].setToggleState(off, juce::dontSendNotification);
        rail->muteButtons[i].setEnabled(!off);
        rail->soloButtons[i].setEnabled(!off);
        rail->lockButtons[i].setEnabled(!off);
    }
    rail->muteButtons[bass].setToggleState(true, juce::dontSendNotification);
    rail->lockButtons[chords].setToggleState(true, juce::dontSendNotification);
    // Disabling comes last, so the disabled rail keeps every toggle state of the enabled one.
    rail->setEnabled(enabled);
    return rail;
}

} // namespace

QV_GALLERY_SCENE(layerRail, "layer_rail", 760, 900)
{
    auto board = std::make_unique<Board>();
    board->caption("rail", 20, 4);
    board->add(postedRail(true), {20, 24, 100, 860});
    board->caption("disabled", 140, 4);
    board->add(postedRail(false), {140, 24, 100, 860});

    // Without a name, the second placeholder moves its centre to x 160 inside its 480 px width.
    board->caption("placeholder \"Arp\"", 260, 4, 200);
    auto named = std::make_unique<layeroff::OffPlaceholder>();
    named->layerName = "Arp";
    board->add(std::move(named), {260, 24, 480, 300});
    board->caption("no name, centreX 160", 260, 344, 200);
    auto unnamed = std::make_unique<layeroff::OffPlaceholder>();
    unnamed->centreX = 160;
    board->add(std::move(unnamed), {260, 364, 480, 300});
    return board;
}
