#pragma once

// An inspector bound to a settings panel the user never sees, the way the
// editor shows a layer's settings: the panel is posed, bound, and one group
// is open.

#include "ui/toolkit/Inspector.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

namespace qv::gallery {

template <typename Panel>
class BoundInspector final : public juce::Component {
public:
    BoundInspector(std::int32_t layer, const juce::String& title, int openGroup, void (*pose)(Panel&))
    {
        pose(panel);
        inspector.layer = layer;
        inspector.title = title;
        addAndMakeVisible(inspector);
        panel.bindInspector(inspector);
        inspector.openGroup = openGroup;
    }
    void resized() override { inspector.setBounds(getLocalBounds()); }

    Panel panel;
    qv::ui::Inspector inspector;
};

} // namespace qv::gallery
