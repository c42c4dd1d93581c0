#pragma once

// The chord palette: one tile per chord of the current key (triads or
// sevenths), a row of recently picked custom chords, a row of variations of
// the chord last chosen, a menu of every chord type on a root, and a toolbar
// whose actions the owner applies to the chord blocks of the timeline.
//
// The palette never changes a clip. Holding a tile asks the owner to sound its
// chord (onChordAudition true, then false); dragging a tile starts a framework
// drag whose description is chordDragDescription of its chord. Owners keep the
// palette in the project's key with setKey, show a selected block's chord with
// setVariationBase, enable or disable toolbar buttons by action, and disable
// the whole panel while the Chords clip cannot be edited.

#include "theory/ChordTypes.h"
#include "theory/Harmony.h"
#include "theory/Scales.h"
#include "ui/toolkit/TextFit.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace qv::ui {

// The toolbar's actions, reported as their value.
enum class ChordToolbarAction : int {
    OctaveUp = 0,
    OctaveDown = 1,
    MoreComplex = 2,
    Simpler = 3,
    HalfLength = 4,
    DoubleLength = 5,
};
inline constexpr int chordToolbarActionCount = 6;

// One family of the custom chord menu.
struct ChordMenuFamily {
    std::string_view name;
    std::span<const theory::ChordType> types;
};

// The custom chord menu's six families, in menu order.
std::span<const ChordMenuFamily> chordMenuFamilies();

// The chord types related to a category (the chord-type table's category
// field, 0 major .. 6 other), in the order the variation row offers them; an
// unknown category gives the list of "other".
std::span<const theory::ChordType> chordVariationTypes(theory::ChordCategory category);

// Menu item id of a chord type on a root: root x 42 + type + 1 (1..504).
int chordMenuItemId(int root, theory::ChordType type);
// The chord (no bass) of a menu item id 1..504.
theory::ChordSpec chordOfMenuItem(int itemId);

// The colour that marks a harmonic function: tonic, subdominant, dominant,
// or dim for any other.
std::uint32_t functionColour(theory::HarmonicFunction f);

// The description text a dragged tile carries: "chord:" + root + ":" + type +
// ":" + bass, each as decimal text (bass -1 when none), e.g. "chord:9:10:-1".
juce::String chordDragDescription(const theory::ChordSpec& chord);

class ChordPalettePanel : public juce::Component {
public:
    class Tile;

    ChordPalettePanel();
    // A tile still held reports its release first.
    ~ChordPalettePanel() override;

    // A chord to be heard: true when it starts (tile pressed, custom chord
    // picked), false when it stops.
    std::function<void(const theory::ChordSpec&, bool)> onChordAudition;
    // A toolbar button was pressed.
    std::function<void(ChordToolbarAction)> onToolbarAction;

    std::int32_t keyRoot = 0;      // 0..11
    theory::ScaleId scale = 0;
    bool flats = false;            // note names are spelled with flats
    bool fellBack = false;         // the key tiles come from a substitute scale
    bool hasVariationBase = false;
    bool compact = false;
    theory::ChordSpec variationBase;
    std::vector<theory::ChordSpec> recent; // custom picks, oldest first, at most 6
    juce::String keyText;
    juce::Rectangle<int> keyTextArea;
    std::vector<std::pair<juce::String, juce::Rectangle<int>>> captions;
    std::vector<std::unique_ptr<Tile>> keyTiles;
    std::vector<std::unique_ptr<Tile>> variationTiles;
    std::vector<std::unique_ptr<Tile>> recentTiles;
    juce::TextButton seventhsButton{"7th"};
    juce::TextButton customButton{"Custom +"};
    juce::TextButton moreButton{"..."};
    std::array<std::unique_ptr<juce::Button>, chordToolbarActionCount> toolbar;

    static constexpr int maxRecent = 6;
    static constexpr int auditionStopMs = 400; // a custom pick sounds this long

    // Shows the key (root wraps into 0..11), rebuilds the tiles, lays out.
    void setKey(int root, theory::ScaleId newScale);
    // Shows the variations of a chord (a selected chord block); the
    // highlighted tile follows at the next refreshSelection.
    void setVariationBase(const theory::ChordSpec& chord);
    // Switches to the compact form for good.
    void setCompact();

    // The toolbar button of an action, and the owner's way to enable it.
    juce::Button& toolbarButton(ChordToolbarAction action);
    void setToolbarEnabled(ChordToolbarAction action, bool enabled);

    // The panel's own steps.
    void rebuild();
    void rebuildVariations();
    void refreshSelection();
    std::unique_ptr<Tile> makeTile(const theory::PaletteTile& t);
    void addRecent(const theory::ChordSpec& chord);
    // Opens the custom chord menu: every root (root < 0) or the chord types
    // of one root, shown asynchronously at the button that opened it.
    void showCustomMenu(int root);
    // The menu showCustomMenu shows, and what its result does.
    juce::PopupMenu buildCustomMenu(int root) const;
    void handleCustomMenuResult(int result);

    // What a tile's press and release do.
    void tilePressed(Tile& tile);
    void tileReleased(Tile& tile);

    void paint(juce::Graphics& g) override;
    // The key text and the row captions as paint sets them.
    std::vector<TextLine> textLines() const;
    void resized() override;
    void enablementChanged() override;

private:
    void layoutFull(int w);
    void layoutCompact(int w, int h);
    // Ends the press of every held tile of the list (its release is reported),
    // then destroys the tiles.
    void dropTiles(std::vector<std::unique_ptr<Tile>>& tiles);
    void makeRecentTiles();
    void relayout();

    JUCE_DECLARE_WEAK_REFERENCEABLE(ChordPalettePanel)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ChordPalettePanel)
};

// One chord button of the palette: names the chord, shows its roman numeral
// and function when it is a degree of the key, reports press and release, and
// starts a drag after 5 px of movement.
class ChordPalettePanel::Tile : public juce::Component, public juce::SettableTooltipClient {
public:
    std::function<void(Tile&)> onPress;
    std::function<void(Tile&)> onRelease; // mouse up, or a drag starts

    theory::PaletteTile tile;
    juce::String name;  // chord symbol
    juce::String roman; // empty unless diatonic
    bool diatonic = false;
    bool selected = false;
    bool hovered = false;
    bool pressed = false;
    bool dragging = false;

    static constexpr int dragThreshold = 5; // px

    // Ends a press in progress: reports the release when it was not reported
    // yet, and forgets the press.
    void endPress();

    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    // The numeral (diatonic tiles) and the chord's name as paint sets them.
    std::vector<TextLine> textLines() const;
};

} // namespace qv::ui
