#pragma once

// The narrow column of layer rows at the left of the loop view. Each row has a
// select button (icon and name), mute, solo and lock toggles and, except for
// Chords, a power button. The rail only reports clicks; the owner acts on them
// and writes the resulting state back into the public members (without
// notifications) and repaints the rail. Every array and callback uses LayerId
// numbers: Bass 0, Chords 1, Arp 2, Melody 3.

#include "plugin/LayerId.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>

namespace qv::ui {

class LayerRail : public juce::Component {
public:
    // Large button that makes its layer the current one; clicking does not
    // toggle it (its toggle state is the owner's highlight).
    class RailButton : public juce::Button {
    public:
        RailButton();
        std::int32_t layer = 0;
        bool isOff = false; // the layer is switched off
        juce::String label; // drawn under the icon

    protected:
        void paintButton(juce::Graphics& g, bool highlighted, bool down) override;
    };

    // Small self-toggling button showing its text, or the icon of its toggle
    // state when showIcon is set.
    class MiniButton : public juce::Button {
    public:
        MiniButton();
        std::int32_t icons[2] = {18, 17}; // icon kinds for toggle state off, on
        bool showIcon = false;

    protected:
        void paintButton(juce::Graphics& g, bool highlighted, bool down) override;
    };

    // Self-toggling power symbol; toggle state on = the layer is switched off.
    class PowerButton : public juce::Button {
    public:
        PowerButton();

    protected:
        void paintButton(juce::Graphics& g, bool highlighted, bool down) override;
    };

    LayerRail();

    void paint(juce::Graphics& g) override;
    void resized() override;

    std::function<void(int)> onSelect;
    std::function<void(int, bool)> onMute;
    std::function<void(int, bool)> onSolo;
    std::function<void(int, bool)> onLock;
    std::function<void(int, bool)> onPower; // true = switch the layer off

    std::array<RailButton, kNumLayers> selectButtons;
    std::array<MiniButton, kNumLayers> muteButtons;
    std::array<MiniButton, kNumLayers> soloButtons;
    std::array<MiniButton, kNumLayers> lockButtons;
    std::array<PowerButton, kNumLayers> powerButtons;

    std::int32_t selectedLayer = -1; // highlighted row; -1 = none

    // The rows from top to bottom, as LayerId numbers.
    static constexpr std::array<int, kNumLayers> rowOrder{1, 0, 2, 3};
};

} // namespace qv::ui
