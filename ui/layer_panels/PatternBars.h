#pragma once

// The pattern bars: one line per layer that shows which entry of the layer's
// built-in pattern library its settings reproduce, with "<" and ">" to step
// through the library, a name button that opens the library as a menu grouped
// by genre, and a grey description of the entry. The bass bar also has a
// "Smart" toggle (a new library pattern on every regenerate).
//
// A bar never touches parameters: it reports the user's wish through onStep
// and onPick, and its owner applies it and tells the bar what to show with
// setCurrent.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace qv::ui {

// What a bar reads of its layer's library, and its fixed texts.
struct PatternLibraryView {
    std::int32_t count = 0;
    juce::String (*name)(std::int32_t index) = nullptr;
    std::int32_t (*genre)(std::int32_t index) = nullptr; // 0..12, the genre order
    juce::String (*describe)(std::int32_t index) = nullptr;
    const char* caption = "";
    std::int32_t captionWidth = 84;
    const char* automaticText = "";
    std::uint32_t accent = 0; // the layer's colour
    const char* previousTooltip = "";
    const char* nextTooltip = "";
    const char* nameTooltip = "";
    bool smart = false; // the bass bar's Smart toggle and smart state
};

// The four libraries as the bars read them.
const PatternLibraryView& bassPatternLibraryView();
const PatternLibraryView& chordPatternLibraryView();
const PatternLibraryView& arpPatternLibraryView();
const PatternLibraryView& melodyPatternLibraryView();

// Menu ids of the genre menu; a library entry i is entryBase + i.
enum PatternMenuId : int {
    patternMenuAutomatic = 1,
    patternMenuSmart = 2, // bass only
    patternMenuEntryBase = 100,
};

class PatternBar : public juce::Component {
public:
    ~PatternBar() override;

    // Shows the layer's state without calling back: a library index shows
    // that entry; -2 on the bass bar the smart state; anything else the
    // hand-made state when `custom` is set, else the automatic one. Every
    // button follows `enabled`.
    void setCurrent(std::int32_t index, bool custom, bool enabled);

    void resized() override;
    void paint(juce::Graphics& g) override;

    // The genre menu for the current state, and what a chosen id does
    // (0: nothing; 1: automatic; 2: smart; 100 + i: entry i).
    juce::PopupMenu buildMenu() const;
    void handleMenuResult(int result);

    // Read-only state for owners and tests.
    const PatternLibraryView& library() const { return library_; }
    std::int32_t currentIndex() const { return currentIndex_; }
    const juce::String& description() const { return description_; }
    bool smart() const { return smart_; }
    juce::Rectangle<int> labelArea() const { return labelArea_; }
    juce::Rectangle<int> descriptionArea() const { return descriptionArea_; }
    juce::TextButton& previousButton() { return previousButton_; }
    juce::TextButton& nameButton() { return nameButton_; }
    juce::TextButton& nextButton() { return nextButton_; }
    juce::TextButton* smartButton() { return smartButton_.get(); } // bass only, else null

    // Opens the built menu and later calls back with the chosen id (0 when
    // dismissed). Empty: shown asynchronously, attached to the name button.
    // Tests set it to look at the menu and answer without a window.
    std::function<void(const juce::PopupMenu&, const juce::PopupMenu::Options&, std::function<void(int)>)>
        openMenu;

    std::function<void(int)> onStep; // -1 previous, +1 next
    std::function<void(int)> onPick; // a library index, -1 automatic, -2 smart (bass)
    std::int32_t preferredNameWidth = 0; // 0 or less: derived from the width
    bool compact = false;                // no own background, layout from x 0

protected:
    explicit PatternBar(const PatternLibraryView& library);

private:
    void showMenu();

    const PatternLibraryView& library_;
    juce::TextButton previousButton_{"<"};
    juce::TextButton nameButton_;
    juce::TextButton nextButton_{">"};
    std::unique_ptr<juce::TextButton> smartButton_;
    juce::String description_;
    std::int32_t currentIndex_ = -1;
    bool smart_ = false;
    juce::Rectangle<int> labelArea_;
    juce::Rectangle<int> descriptionArea_;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PatternBar)
};

class BassPatternBar final : public PatternBar {
public:
    BassPatternBar();
};

class ChordPatternBar final : public PatternBar {
public:
    ChordPatternBar();
};

class ArpPatternBar final : public PatternBar {
public:
    ArpPatternBar();
};

class MelodyPatternBar final : public PatternBar {
public:
    MelodyPatternBar();
};

} // namespace qv::ui
