#pragma once

// The knob side panel where the current layer's generator settings are edited.
// A settings panel is never shown itself: it binds to the inspector, which
// takes the panel's main knobs into its body ("MAIN KNOBS", three to a row)
// and presents each of its advanced groups as a collapsible group (at most one
// open at a time). Inside a group every combo box is mirrored by a choice knob
// or a choice button the inspector creates and owns; every button is moved
// into the inspector. A header with the layer's icon and name sits above.
// When the content is too tall the knobs shrink through the four size classes
// and, at the smallest, the body is scaled down to no less than 80 percent.
//
// Bind protocol of a settings panel: setGroups({}), setMainKnobs({}), rebuild
// the advanced groups, setMainKnobs(knobs), setGroups(one Group per advanced
// group); later refresh() after changing its controls without notification.
// Before a bound panel is destroyed it calls unbind() (the same as the first
// two steps), and a group's summary function must check that its panel still
// exists (capture a SafePointer), since the inspector may outlive the panel.
//
// What the inspector does not own (main knobs, moved buttons, mirrored combos)
// it holds through safe pointers: a control deleted meanwhile is skipped.

#include "ui/toolkit/ChoiceButton.h"
#include "ui/toolkit/ChoiceKnob.h"
#include "ui/toolkit/Knob.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace qv::ui {

// Long panel-button texts and the short form the inspector shows (exact match
// on the whole text).
extern const std::array<std::pair<std::string_view, std::string_view>, 8> buttonTextAbbreviations;

// The short form of a button text, or the text itself when it has none.
juce::String abbreviateButtonText(const juce::String& text);

// The group header icon for a group title (by words in the lower-cased title).
int groupIconKind(const juce::String& title);

// Whether the inspector mirrors a combo with these item texts by a choice knob
// (2 to 12 items, each short text at most 40 px wide at 11 px) rather than a
// choice button.
bool mirrorsAsChoiceKnob(const std::vector<juce::String>& itemTexts);

class Inspector : public juce::Component {
public:
    // What a panel passes in for one group.
    struct Group {
        juce::String title;
        // One-line summary shown right-aligned in the header, called on every
        // paint; may be empty.
        std::function<juce::String()> summary;
        // The panel's AdvancedGroup whose rows the group presents (not owned,
        // read only in setGroups); anything else or null gives an empty group.
        juce::Component* group = nullptr;
    };

    // The inspector's record of one group.
    struct GroupState {
        Group group;
        std::vector<ChoiceKnob*> knobs;     // views into ownedControls
        std::vector<ChoiceButton*> buttons; // views into ownedControls
        std::vector<juce::Component::SafePointer<juce::Button>> movedButtons; // the panel's, not owned
        juce::Rectangle<int> headerBounds;  // body coordinates
    };

    // The child below the header that holds the controls and paints the group
    // headers through the inspector's callbacks.
    class LabelBody : public juce::Component, public juce::TooltipClient {
    public:
        LabelBody();
        ~LabelBody() override;

        void mouseDown(const juce::MouseEvent& e) override;
        void paint(juce::Graphics& g) override;
        juce::String getTooltip() override;

        std::function<void(juce::Graphics&)> onPaint;
        std::function<void(juce::Point<int>)> onClick;
        std::function<juce::String(juce::Point<int>)> onTooltip;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LabelBody)
    };

    // Height of the header band above the body.
    static constexpr int headerHeight = 42;
    // The least the body is scaled to.
    static constexpr float minScale = 0.8f;

    Inspector();
    // Clears the groups and releases the main knobs (never deletes them).
    ~Inspector() override;

    // Takes the panel's main knobs into the body (compact, visible); the
    // previous ones leave the body. Entries that are not knobs are skipped.
    void setMainKnobs(const std::vector<juce::Component*>& knobs);

    // Replaces all groups: deletes the previous choice knobs and buttons, lets
    // the previous moved buttons leave the body, then reads each advanced
    // group's rows once. An open group index out of range becomes 0 (or -1
    // without groups).
    void setGroups(std::vector<Group> newGroups);

    // Both of the above with empty lists: nothing of a panel stays bound.
    void unbind();

    // Re-reads every mirrored combo (knobs and buttons), then lays out.
    void refresh();

    // Content height of the body at width w and size class s; in placing mode
    // it also positions, shows and hides the controls and stores the header
    // boxes.
    int layoutContent(int w, int s, bool place);

    void paint(juce::Graphics& g) override;
    void resized() override;

    // Written directly by the editor, which then repaints.
    std::int32_t layer = 0;     // picks the header icon and the accent of new group knobs
    std::int32_t sizeClass = 0; // chosen by resized
    std::int32_t openGroup = 0; // -1 when none is open
    juce::String title;

    LabelBody body;
    std::vector<juce::Component::SafePointer<Knob>> mainKnobs; // the panel's, not owned
    std::vector<GroupState> groups;
    std::vector<std::unique_ptr<juce::Component>> ownedControls;
    std::vector<ChoiceKnob*> groupKnobs;     // views into ownedControls, creation order
    std::vector<ChoiceButton*> groupButtons; // views into ownedControls, creation order
    juce::Rectangle<int> headerBounds;       // inspector coordinates
    juce::Rectangle<int> mainHeaderBounds;   // body coordinates; empty without main knobs

private:
    void clearGroups();
    void paintBody(juce::Graphics& g);
    void clickBody(juce::Point<int> p);
    juce::String tooltipAt(juce::Point<int> p) const;
    // Places knobs three to a row from y; returns the y below the grid.
    int layoutKnobGrid(const std::vector<Knob*>& knobs, int w, int y, const KnobMetrics& m, bool place);
    std::vector<Knob*> liveMainKnobs() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Inspector)
};

} // namespace qv::ui
