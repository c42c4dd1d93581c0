/*
 * Implements the routing edit rules shared with other views, and a panel that edits its own
 * RoutingState through them. Each RoutingRow's combo and buttons apply one rule to the panel's
 * routing and then run a callback. The panel's callback re-shows all rows, because a rule can also
 * change other layers (a channel swap, cleared solos), and then reports the whole state. The two
 * preset buttons replace every channel. resized stores the header, row and warning areas that
 * paint later uses; paint also dims layers that mute or solo silences.
 */
#include "ui/layer_panels/RoutingPanel.h"

#include "plugin/ClipModel.h"
#include "ui/layer_panels/IdeaBar.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"

#include <algorithm>
#include <utility>

namespace qv::ui {

namespace {

// The channel range, which also serves as the combo's item ids.
constexpr int minChannel = 1, maxChannel = 16;
// Alpha byte for the colour block of a layer that mute or solo silences.
constexpr std::uint8_t routingUnheardAlpha = 0x59;

juce::String layerName(int layer)
{
    return layerDisplayName(static_cast<LayerId>(layer));
}

} // namespace

juce::String sharedChannelText(const LayerChannels& channels)
{
    // Returns the empty string at once while no two channels match.
    if (channelsDistinct(channels))
        return {};
    juce::StringArray groups;
    // The outer loop runs over channels, so groups appear in channel order and names in layer
    // order. Out-of-range channels count at their clamped channel.
    for (int channel = minChannel; channel <= maxChannel; ++channel) {
        juce::StringArray names;
        for (int layer = 0; layer < kNumLayers; ++layer)
            if (clampMidiChannel(channels[static_cast<std::size_t>(layer)]) == channel)
                names.add(layerName(layer));
        // A channel used by only one layer is not listed.
        if (names.size() >= 2)
            groups.add(names.joinIntoString(", ") + " (Ch " + juce::String(channel) + ")");
    }
    return groups.joinIntoString("; ");
}

void paintSharedChannelWarning(juce::Graphics& g, juce::Rectangle<int> area, const LayerChannels& channels)
{
    const juce::String shared = sharedChannelText(channels);
    if (shared.isEmpty())
        return;
    g.setColour(juce::Colour(palette::amber));
    // The bar leaves 2 px at the top and bottom. The max keeps its height from going negative in
    // areas under 4 px tall.
    g.fillRect(area.getX(), area.getY() + 2, 2, std::max(area.getHeight() - 4, 0));
    g.setFont(uiFont(11.0f, false));
    // The text starts 8 px right of the bar and is fitted onto at most 2 lines.
    g.drawFittedText("Shared channel: " + shared + ". The DAW cannot split these layers.", area.getX() + 8,
                     area.getY(), std::max(area.getWidth() - 8, 0), area.getHeight(),
                     juce::Justification::centredLeft, 2);
}

bool chooseLayerChannel(RoutingState& routing, int layer, int id)
{
    // This also rejects id 0 (no item selected), so nothing is reported for it.
    if (id < minChannel || id > maxChannel)
        return false;
    // The whole channel array is replaced, because the assignment can also move another layer.
    routing.channel = assignLayerChannel(routing.channel, static_cast<LayerId>(layer), id);
    return true;
}

void setLayerMute(RoutingState& routing, int layer, bool on)
{
    const auto i = static_cast<std::size_t>(layer);
    routing.mute[i] = on;
    // Unmuting leaves the solo as it was.
    if (on)
        routing.solo[i] = false;
}

void setLayerSolo(RoutingState& routing, int layer, bool on, bool addToOthers)
{
    const auto i = static_cast<std::size_t>(layer);
    // An exclusive solo clears every solo first, then sets this layer's.
    if (on && !addToOthers)
        routing.solo.fill(false);
    routing.solo[i] = on;
    if (on)
        routing.mute[i] = false;
}

RoutingRow::RoutingRow()
{
    // Each item id equals its channel number, so getSelectedId is the channel itself.
    for (int channelNumber = minChannel; channelNumber <= maxChannel; ++channelNumber)
        channel.addItem("Ch " + juce::String(channelNumber), channelNumber);
    for (auto* button : {&mute, &solo})
        button->setClickingTogglesState(true);
    mute.setTooltip("Mute this layer (what is sent to the DAW)");
    solo.setTooltip("Solo: while any layer is soloed only soloed layers are sent (solo wins over mute)");
}

void RoutingRow::attach(juce::Component& parent, RoutingState& routing, int layer, std::function<void()> changed)
{
    // Wraps the callback so that an empty one is skipped. Each control lambda holds its own copy.
    auto run = [changed = std::move(changed)] {
        if (changed)
            changed();
    };
    // The routing is captured by reference, so it must outlive these controls' callbacks.
    channel.onChange = [this, &routing, layer, run] {
        if (chooseLayerChannel(routing, layer, channel.getSelectedId()))
            run();
    };
    // The button has already toggled itself, so its toggle state is the new mute value.
    mute.onClick = [this, &routing, layer, run] {
        setLayerMute(routing, layer, mute.getToggleState());
        run();
    };
    solo.onClick = [this, &routing, layer, run] {
        // Ctrl is read at click time, so a Ctrl-click adds to the existing solos.
        const bool ctrl = juce::ModifierKeys::getCurrentModifiers().isCtrlDown();
        setLayerSolo(routing, layer, solo.getToggleState(), ctrl);
        run();
    };
    // The casts give the initializer list a single element type.
    for (juce::Component* control : {static_cast<juce::Component*>(&channel), static_cast<juce::Component*>(&mute),
                                     static_cast<juce::Component*>(&solo)})
        parent.addAndMakeVisible(control);
}

void RoutingRow::show(const RoutingState& routing, int layer)
{
    const auto i = static_cast<std::size_t>(layer);
    // Clamping means an out-of-range channel still selects an item.
    channel.setSelectedId(clampMidiChannel(routing.channel[i]), juce::dontSendNotification);
    mute.setToggleState(routing.mute[i], juce::dontSendNotification);
    solo.setToggleState(routing.solo[i], juce::dontSendNotification);
}

RoutingPanel::RoutingPanel()
{
    for (int layer = 0; layer < kNumLayers; ++layer) {
        RoutingRow& row = rows[static_cast<std::size_t>(layer)];
        row.channel.getProperties().set("qvPlate", true);
        // Re-shows every row before reporting, since a swap or a solo may have changed other
        // layers.
        row.attach(*this, routing, layer, [this] {
            refresh();
            report();
        });
        // Shows the default routing the panel starts with.
        row.show(routing, layer);
    }
    separateButton.setTooltip("Every layer on its own channel (Chords 1, Arp 2, Bass 3, Melody 4)");
    allOnOneButton.setTooltip(
        "Everything on channel 1: the old single-stream behaviour (the DAW cannot split the layers)");
    separateButton.onClick = [this] {
        routing.channel = separateChannels;
        report();
        refresh();
    };
    allOnOneButton.onClick = [this] {
        // Every layer goes to channel 1.
        routing.channel.fill(1);
        report();
        refresh();
    };
    addAndMakeVisible(separateButton);
    addAndMakeVisible(allOnOneButton);
}

void RoutingPanel::refresh()
{
    for (int layer = 0; layer < kNumLayers; ++layer)
        rows[static_cast<std::size_t>(layer)].show(routing, layer);
    repaint();
}

void RoutingPanel::report()
{
    repaint();
    if (onChange)
        onChange(routing);
}

void RoutingPanel::resized()
{
    // The inner area keeps an 8 px margin and never goes negative.
    const int iw = std::max(getWidth() - 16, 0);
    int ih = std::max(getHeight() - 16, 0);

    // Each part takes at most what is left, so a small panel shrinks the later parts first. With a
    // height of 100, ih is 84: the header takes 24, the rows take 32, 28, 0 and 0, and the buttons
    // and warning get nothing.
    const int hh = std::min(ih, 24);
    ih -= hh;
    // Column widths are label 84, channel 120, mute 40 and solo 40, each cut to the width that
    // remains.
    const int lw = std::min(iw, 84);
    const int cw = std::min(iw - lw, 120);
    const int mw = std::min(iw - lw - cw, 40);
    const int sw = std::min(iw - lw - cw - mw, 40);
    layerHeaderArea = {8, 8, lw, hh};
    channelHeaderArea = {8 + lw, 8, cw, hh};

    int y = 8 + hh;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int rh = std::min(ih, 32);
        ih -= rh;
        // Controls are 24 px tall and centred in the row. A row under 24 px puts them partly above
        // it.
        const int cy = y + (rh - 24) / 2;
        // The 112 px combo is centred in the 120 px column, 4 px in.
        rows[i].channel.setBounds(8 + lw + (cw - 112) / 2, cy, 112, 24);
        rows[i].mute.setBounds(8 + lw + cw + (mw - 36) / 2, cy, 36, 24);
        rows[i].solo.setBounds(8 + lw + cw + mw + (sw - 36) / 2, cy, 36, 24);
        rowAreas[i] = {8, y, iw, rh};
        y += rh;
    }

    // An 8 px gap, then a button line of up to 24 px.
    const int g = std::min(ih, 8);
    y += g;
    ih -= g;
    const int bh = std::min(ih, 24);
    ih -= bh;
    const int pw = std::min(iw, 96);
    const int g2 = std::min(iw - pw, 8);
    separateButton.setBounds(8, y, pw, bh);
    allOnOneButton.setBounds(8 + pw + g2, y, std::min(iw - pw - g2, 96), bh);

    const int g3 = std::min(ih, 8);
    ih -= g3;
    // The warning sits below the buttons after a further gap of up to 8 px, and is at most 28 px
    // tall.
    warningArea = {8, y + bh + g3, iw, std::min(ih, 28)};
}

void RoutingPanel::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(palette::panel));

    g.setFont(uiFont(11.0f, false));
    g.setColour(juce::Colour(palette::dimText));
    g.drawText("Layer", layerHeaderArea, juce::Justification::centredLeft, true);
    g.drawText("MIDI channel", channelHeaderArea, juce::Justification::centredLeft, true);

    // Each layer's colour block and name sit on its row as laid out, level
    // with the row's controls; a row that a small panel shrinks clips them.
    g.setFont(uiFont(12.0f, false));
    for (int layer = 0; layer < kNumLayers; ++layer) {
        const auto i = static_cast<std::size_t>(layer);
        const juce::Rectangle<int> row = rowAreas[i];
        // heardByMuteSolo decides from all mutes and solos whether this layer is sent.
        const bool heard = heardByMuteSolo(routing.mute, routing.solo, static_cast<LayerId>(layer));
        const juce::Colour colour(palette::layerColours[i]);
        g.setColour(heard ? colour : colour.withAlpha(routingUnheardAlpha));
        // The 12 by 24 block is intersected with the row so a shrunken row clips it.
        g.fillRect(juce::Rectangle<int>(8, row.getY() + (row.getHeight() - 24) / 2, 12, 24).getIntersection(row));
        g.setColour(juce::Colour(heard ? palette::text : palette::dimText));
        // The name is drawn at x 28, 64 px wide, and is cut without ellipses.
        g.drawText(layerName(layer), 28, row.getY(), 64, row.getHeight(), juce::Justification::centredLeft, false);
    }

    // Draws nothing while the channels differ.
    paintSharedChannelWarning(g, warningArea, routing.channel);

    g.setColour(juce::Colour(palette::panelOutline));
    g.drawRect(getLocalBounds(), 1);
}

} // namespace qv::ui
