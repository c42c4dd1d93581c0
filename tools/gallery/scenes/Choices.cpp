// Choice buttons in their size classes and states, and an advanced group with
// side-labelled, stacked and segmented rows.

#include "tools/gallery/Gallery.h"
#include "ui/toolkit/AdvancedGroup.h"
#include "ui/toolkit/ChoiceButton.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"

#include <memory>
#include <vector>

namespace {

using namespace qv::ui;

// Item ids run from 1 in list order, so selected is a 1-based position. For example, {"Low",
// "Middle", "High"} with 3 selects "High".
std::unique_ptr<juce::ComboBox> makeCombo(std::initializer_list<const char*> texts, int selected)
{
    auto combo = std::make_unique<juce::ComboBox>();
    int id = 1;
    for (const char* text : texts)
        combo->addItem(juce::String::fromUTF8(text), id++);
    combo->setSelectedId(selected, juce::dontSendNotification);
    return combo;
}

// Owns the mirrored combos (hidden, kept off screen) and the faces shown.
class ChoiceSheet final : public juce::Component {
public:
    ChoiceSheet()
    {
        // Each pose becomes one hidden combo and the choice button that mirrors it, with the
        // button's size, size class, hover and enabled state.
        struct Pose {
            const char* caption;
            std::initializer_list<const char*> texts;
            int selected, w, h, sizeClass;
            bool hovered, enabled;
        };
        const Pose poses[] = {
            {"Contour", {"Auto (style contour)", "Rising", "Falling"}, 1, 110, 32, 0, false, true},
            {"Motion", {"Stepwise", "Leaps", "Mixed"}, 2, 110, 28, 1, false, true},
            {"Register", {"Low", "Middle", "High"}, 3, 110, 24, 2, false, true},
            {"Density", {"Sparse", "Even", "Busy"}, 1, 110, 20, 3, false, true},
            {"Restart", {"Every chord", "Every bar", "Never (free running)"}, 3, 110, 28, 1, true, true},
            {"Octave", {"Down", "Same", "Up"}, 2, 110, 28, 1, true, false},
            {"A very long caption indeed", {"A rather long item text"}, 1, 80, 28, 1, false, true},
            {"Narrow", {"One", "Two"}, 1, 8, 28, 1, false, true},
        };
        // Buttons run left to right with 12 px gaps. The eighth starts at x = 834 and ends at 842,
        // inside the 880 px scene.
        int x = 10;
        for (const auto& pose : poses) {
            // The combo is never added as a child, so it stays hidden. The button refers to it, so
            // combos_ keeps it alive for the button's lifetime.
            auto combo = makeCombo(pose.texts, pose.selected);
            // Disabling the combo is what puts the Octave pose in its disabled state.
            combo->setEnabled(pose.enabled);
            auto button = std::make_unique<ChoiceButton>(*combo, pose.caption);
            button->sizeClass = pose.sizeClass;
            button->hovered = pose.hovered;
            button->setBounds(x, 26, pose.w, pose.h);
            addAndMakeVisible(*button);
            x += pose.w + 12;
            combos_.push_back(std::move(combo));
            buttons_.push_back(std::move(button));
        }

        auto follow = makeCombo({"Every chord", "Every bar", "Never (free running)"}, 2);
        auto offStrip = makeCombo({"Up", "Down", "Random"}, 1);
        offStrip->setEnabled(false);
        auto many = makeCombo({"1", "2", "3", "4", "5", "6", "7", "8"}, 4);
        auto narrow = makeCombo({"Every chord", "Every bar", "Never (free running)"}, 1);
        for (int i = 0; i < 4; ++i) {
            auto slider = std::make_unique<juce::Slider>(juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
            slider->setRange(0.0, 1.0);
            slider->setValue(0.3 + 0.15 * i);
            sliders_.push_back(std::move(slider));
        }
        // Each row pairs a label with its controls. The rows include an unlabelled one and one
        // with a label but no controls. The group holds raw pointers, which stay valid after the
        // combos move into combos_, since moving a unique_ptr keeps the object's address.
        group_ = std::make_unique<AdvancedGroup>(std::vector<AdvancedGroup::Row>{
            {"Swing", {sliders_[0].get()}},
            {"Restart", {follow.get()}},
            {"Velocity range", {sliders_[1].get(), sliders_[2].get()}},
            {"Strum (off)", {offStrip.get()}},
            {"Steps", {many.get()}},
            {{}, {sliders_[3].get(), narrow.get()}},
            {"A label on its own row", {}},
        });
        combos_.push_back(std::move(follow));
        combos_.push_back(std::move(offStrip));
        combos_.push_back(std::move(many));
        combos_.push_back(std::move(narrow));
        group_->setBounds(10, 90, 520, 230);
        addAndMakeVisible(*group_);
        // Shows the first row's first item hovered.
        group_->hoverRow = 0;
        group_->hoverItem = 0;
    }

    ~ChoiceSheet() override
    {
        // The group and the buttons hold raw pointers to the sliders and combos, so they are
        // destroyed before the vectors that own them.
        group_.reset();
        buttons_.clear();
    }

    void paint(juce::Graphics& g) override
    {
        g.setFont(uiFont(11.0f, false));
        g.setColour(juce::Colour(palette::dimText));
        g.drawText("size classes 0..3 (32, 28, 24, 20 px), hovered, disabled, long, 8 px", 10, 4, 600, 16,
                   juce::Justification::centredLeft);
        g.drawText("advanced group, 520 x 230 (first strip segment hovered)", 10, 70, 600, 16,
                   juce::Justification::centredLeft);
        g.setColour(juce::Colour(palette::panel));
        // The border is drawn one pixel outside the group's bounds, so it frames the group without
        // being covered by it.
        g.drawRect(group_->getBounds().expanded(1));
    }

private:
    std::vector<std::unique_ptr<juce::ComboBox>> combos_;
    std::vector<std::unique_ptr<juce::Slider>> sliders_;
    std::vector<std::unique_ptr<ChoiceButton>> buttons_;
    std::unique_ptr<AdvancedGroup> group_;
};

} // namespace

QV_GALLERY_SCENE(choices, "choices", 880, 330)
{
    return std::make_unique<ChoiceSheet>();
}
