#pragma once

// The MIDI routing of the four layers: per layer an output channel, a mute and
// a solo, plus two channel presets, with a warning while layers share a
// channel (the host then gets them as one stream and cannot split them). The
// panel edits its own copy of the routing and reports it whole after every
// user change; the owner writes `routing` and calls refresh() to show its own.
//
// The channel, mute and solo rules and the warning are shared with the layer
// strip, which shows the same controls in its rows.

#include "plugin/LayerId.h"
#include "plugin/LayerRules.h"
#include "plugin/RoutingState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace qv::ui {

// The layers that share a MIDI channel, e.g. "Bass, Chords (Ch 1); Arp,
// Melody (Ch 2)": for each channel from 1 to 16 that two or more layers use
// (channels clamped to 1..16), their names in layer order and the channel;
// empty while the four channels differ.
juce::String sharedChannelText(const LayerChannels& channels);

// The amber warning about shared channels in the area: a 2 px bar at its left
// edge and "Shared channel: ... The DAW cannot split these layers." on at most
// two lines; nothing while the channels differ.
void paintSharedChannelWarning(juce::Graphics& g, juce::Rectangle<int> area, const LayerChannels& channels);

// The rules of a user change to the routing (layers as LayerId numbers).
// Choosing channel `id` for a layer: nothing (false) when the id is outside
// 1..16, else the layer takes the channel and, while the four channels were
// distinct, the layer that had it takes the old one (a swap).
bool chooseLayerChannel(RoutingState& routing, int layer, int id);
// Muting a layer clears its solo.
void setLayerMute(RoutingState& routing, int layer, bool on);
// Soloing a layer clears its mute and, unless `addToOthers` (Ctrl held), the
// other solos; switching a solo off touches nothing else.
void setLayerSolo(RoutingState& routing, int layer, bool on, bool addToOthers);

// The channel combo ("Ch 1".."Ch 16", ids 1..16) and the self-toggling mute
// "M" and solo "S" buttons of one layer.
class RoutingRow {
public:
    RoutingRow();

    // Adds the controls to the parent and makes them edit the layer's entry of
    // `routing` by the rules above (solo adds to the others while Ctrl is
    // held); `changed` runs after each user change the rules accepted.
    void attach(juce::Component& parent, RoutingState& routing, int layer, std::function<void()> changed);

    // Shows the layer's channel (clamped to 1..16), mute and solo without
    // notifications.
    void show(const RoutingState& routing, int layer);

    juce::ComboBox channel;
    juce::TextButton mute{"M"};
    juce::TextButton solo{"S"};

private:
    JUCE_DECLARE_NON_COPYABLE(RoutingRow)
};

class RoutingPanel : public juce::Component {
public:
    RoutingPanel();

    // Shows `routing` without notifications and repaints.
    void refresh();

    void resized() override;
    void paint(juce::Graphics& g) override;

    std::function<void(const RoutingState&)> onChange;
    RoutingState routing;
    std::array<RoutingRow, kNumLayers> rows;
    juce::TextButton separateButton{"Separate"};
    juce::TextButton allOnOneButton{"All on 1"};

    // Set by the layout, used by the painting.
    juce::Rectangle<int> layerHeaderArea;
    juce::Rectangle<int> channelHeaderArea;
    juce::Rectangle<int> warningArea;
    std::array<juce::Rectangle<int>, kNumLayers> rowAreas; // colour block, name and controls of each layer

    // Channels of the "Separate" preset: Bass 3, Chords 1, Arp 2, Melody 4.
    static constexpr LayerChannels separateChannels{3, 1, 2, 4};

private:
    // Repaints, then reports the routing.
    void report();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(RoutingPanel)
};

} // namespace qv::ui
