#pragma once

// Counts and keeps what a settings panel reports through its onChange, and
// small checks the settings panel tests share.

#include "ui/toolkit/ChoiceButton.h"
#include "ui/toolkit/ChoiceKnob.h"
#include "ui/toolkit/Inspector.h"
#include "ui/toolkit/Knob.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace qv::test {

template <typename Panel>
struct Reported {
    using Record = std::remove_cvref_t<decltype(Panel::params)>;

    explicit Reported(Panel& panel)
    {
        panel.onChange = [this](const Record& p) {
            ++count;
            last = p;
        };
    }
    int count = 0;
    Record last;
};

// The inspector's choice knob that mirrors a panel's combo box, or null.
inline ui::ChoiceKnob* mirrorKnobOf(const ui::Inspector& inspector, const juce::ComboBox& box)
{
    for (auto* knob : inspector.groupKnobs)
        if (knob->combo.getComponent() == &box)
            return knob;
    return nullptr;
}

// The inspector's choice button that mirrors a panel's combo box, or null.
inline ui::ChoiceButton* mirrorButtonOf(const ui::Inspector& inspector, const juce::ComboBox& box)
{
    for (auto* button : inspector.groupButtons)
        if (button->combo.getComponent() == &box)
            return button;
    return nullptr;
}

// The inspector shows exactly these knobs, in this order, as its main knobs,
// each a child of its body.
inline void expectMainKnobs(const ui::Inspector& inspector, const std::vector<ui::Knob*>& knobs)
{
    ASSERT_EQ(inspector.mainKnobs.size(), knobs.size());
    for (std::size_t i = 0; i < knobs.size(); ++i) {
        EXPECT_EQ(inspector.mainKnobs[i].getComponent(), knobs[i]) << "main knob " << i;
        EXPECT_EQ(knobs[i]->getParentComponent(), &inspector.body) << "main knob " << i;
    }
}

// A stepped knob as a settings panel sets it up: its caption, step labels and
// double-click step.
struct PanelKnobCase {
    ui::Knob* knob;
    const char* caption;
    std::vector<juce::String> steps;
    double defaultStep;
};

// Each knob has its caption, steps and double-click step, stands at that step
// (a default record shows the default steps), wears the layer's accent and is
// a child of the panel.
inline void expectPanelKnobs(const std::vector<PanelKnobCase>& cases, std::uint32_t accent,
                             const juce::Component& panel)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(c.knob->caption, c.caption);
        EXPECT_EQ(c.knob->stepLabels, c.steps);
        EXPECT_EQ(c.knob->getDoubleClickReturnValue(), c.defaultStep);
        EXPECT_EQ(c.knob->getValue(), c.defaultStep);
        EXPECT_EQ(c.knob->accent.getARGB(), accent);
        EXPECT_EQ(c.knob->getParentComponent(), &panel);
    }
}

} // namespace qv::test
