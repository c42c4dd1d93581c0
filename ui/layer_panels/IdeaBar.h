#pragma once

// The bar of rhythm ideas for the current layer: the layer's dot and name at
// the left, "Dice", "Similar" and "Mutate", and at the right the "Pin rhythm"
// toggle and a side component the owner places there. The bar only reports
// clicks; the owner runs the ideas, keeps the pin state and enables the
// buttons.

#include "plugin/LayerId.h"
#include "ui/toolkit/Icons.h"
#include "ui/toolkit/TextFit.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace qv::ui {

// The layer's display name: "Bass", "Chords", "Arp", or "Melody" for any code
// above 2.
const char* layerDisplayName(LayerId layer);

class IdeaBar : public juce::Component {
public:
    // A text button with an icon before its text, the two centred as a group.
    // The icon is lit while the button is toggled on.
    class IconTextButton : public juce::TextButton {
    public:
        IconTextButton(const juce::String& text, IconKind iconKind);
        void paintButton(juce::Graphics& g, bool highlighted, bool down) override;
        // The text as paintButton sets it, right of the icon.
        std::vector<TextLine> textLines() const;

        std::int32_t icon;

    private:
        int iconLeft() const;
    };

    IdeaBar();
    ~IdeaBar() override;

    // Takes (without owning) the component for the right end, 268 px wide,
    // shows it and lays the bar out.
    void setSideComponent(juce::Component* component);

    // From the right: side component, 8 px, "Pin rhythm"; then from the left:
    // the label room, "Dice", "Similar", "Mutate". A bar too narrow serves them
    // in that order.
    void resized() override;
    void paint(juce::Graphics& g) override;
    // The layer's name as paint sets it, right of its dot.
    std::vector<TextLine> textLines() const;

    std::function<void()> onDice;
    std::function<void()> onSimilar;
    std::function<void()> onMutate;
    std::function<void(bool)> onPinChanged;

    LayerId layer = LayerId::Chords; // written by the owner
    juce::Rectangle<int> labelArea;  // dot and name; set by the layout
    juce::Component* sideComponent = nullptr;
    std::int32_t sideWidth = 0;
    IconTextButton diceButton{"Dice", icon::dice};
    IconTextButton similarButton{"Similar", icon::copy};
    IconTextButton mutateButton{"Mutate", icon::helix};
    IconTextButton pinButton{"Pin rhythm", icon::pin};

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(IdeaBar)
};

} // namespace qv::ui
