#pragma once

// The melody's form bar: the phrase form (a preset from a menu, the previous
// or next preset, or a typed form), the play style and one tile per letter
// (A, B, C) to choose or draw each letter's pitch shape. The tiles and their
// drawing canvas are declared in MelodyShapeTile.h.
//
// The bar is a view: it shows the state its owner pushes with setState and
// reports every user action through its callbacks.

#include "generators/MelodyForm.h"
#include "plugin/MelodyParams.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qv::ui {

// What the melody form bar shows.
struct MelodyShapeState {
    gen::FormPreset formPreset = gen::FormPreset::AABA; // 12 and above show as AABA
    std::string formText;                              // a typed form; used when it parses
    std::array<std::optional<gen::LetterShape>, 3> letterShape; // empty: Auto (the style's contour)
    gen::MelodyEnding ending;
    std::array<bool, 3> letterLocked{};
    std::int32_t playStyle = 0; // a gen::PlayStyle 0..4; other values show as Natural
    bool editable = true;       // false disables every control of the bar and its tiles
};

// Which letters (A, B, C) a form uses: those it names (A when it names none),
// and C as well while the phrase ending is on, since the ending bars play C.
std::array<bool, 3> usedFormLetters(const gen::FormLetters& letters, const gen::MelodyEnding& ending);

class MelodyShapeBar : public juce::Component {
public:
    class Canvas;
    class Tile;

    MelodyShapeBar();
    ~MelodyShapeBar() override;

    std::function<void(int letter, const std::optional<gen::LetterShape>&)> onShapeChanged;
    std::function<void(int letter, bool locked)> onLockChanged;
    std::function<void(gen::FormPreset)> onFormPreset; // 0..10
    std::function<void(const std::string&)> onFormText; // the canonical form text
    std::function<void(gen::PlayStyle)> onPlayStyle;

    MelodyShapeState state;
    std::vector<std::unique_ptr<Tile>> tiles; // A, B, C
    juce::TextButton formButton{"AABA"}, prevButton{"<"}, nextButton{">"}, styleButton{"Style: Natural"};
    bool compact = false;
    juce::TextEditor formEditor;
    juce::String committedFormText;
    juce::Rectangle<int> titleArea, helpArea;

    // Shows a state; never reports.
    void setState(const MelodyShapeState& s);
    // Switches between the wide and the compact layout.
    void setCompact(bool shouldBeCompact);

    // The previous (-1) or next (+1) preset, reported; a typed form or Custom
    // steps to AB (back) or AAAB (forward).
    void stepForm(int delta);
    // Commits the typed form: reports its canonical text when it parses and
    // differs from the last one; marks it amber when it does not parse.
    void commitFormText();

    // The menus, built for the current state, and the handling of their
    // results; the show functions open them asynchronously on their buttons.
    juce::PopupMenu buildFormMenu() const;
    void handleFormMenuResult(int result);
    void showFormMenu();
    juce::PopupMenu buildPlayStyleMenu() const;
    void handlePlayStyleMenuResult(int result);
    void showPlayStyleMenu();

    void paint(juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;

private:
    void rebuildTiles(const std::vector<int>& letters);
    void styleFormEditor();
    // Opens the menu asynchronously on the target; a result other than 0
    // goes to the handler while the bar exists.
    void showMenu(juce::PopupMenu menu, juce::Component& target, void (MelodyShapeBar::*handle)(int));

    JUCE_DECLARE_WEAK_REFERENCEABLE(MelodyShapeBar)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MelodyShapeBar)
};

} // namespace qv::ui
