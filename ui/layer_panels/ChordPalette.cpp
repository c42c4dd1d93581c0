/*
 * Builds and lays out a chord palette: tiles for the chords of the current key, variation tiles on
 * one base chord's root, recently picked chords, and a toolbar whose clicks go to the owner as
 * actions. setKey, the 7th toggle and picks from the custom menu feed rebuild or addRecent, which
 * recreate the tile lists, keep variationBase on a chord that still has a tile, refresh the
 * selection marks and rebuild the variations before relayout. Tiles report press and release to
 * the panel, which moves the variation base and sends audition start and stop to onChordAudition.
 * A drag past the threshold ends the audition and starts a drag that carries a text description of
 * the chord. setCompact switches once to a smaller layout that hides the octave and complexity
 * buttons, the custom button and the recent tiles.
 */
#include "ui/layer_panels/ChordPalette.h"

#include "plugin/MusicalTime.h"
#include "theory/ChordNames.h"
#include "ui/toolkit/ButtonStyle.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/IconButton.h"
#include "ui/toolkit/Icons.h"
#include "ui/toolkit/Painters.h"
#include "ui/toolkit/Palette.h"
#include "ui/toolkit/Platform.h"

#include <algorithm>
#include <cmath>

namespace qv::ui {

namespace {

using theory::ChordSpec;
using theory::ChordType;

// Each id indexes theory::kChordTypes, and the order of each list is the order of its items in the
// custom menu's family submenu.
constexpr ChordType triads[] = {0, 1, 2, 3, 4, 5, 6, 7};
constexpr ChordType sevenths[] = {8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
constexpr ChordType adds[] = {20, 21, 22, 23, 24};
constexpr ChordType extended[] = {25, 26, 27, 28, 29, 30, 31, 32};
constexpr ChordType altered[] = {33, 34, 35, 36, 37};
constexpr ChordType clusters[] = {38, 39, 40, 41};

// Family order is submenu order in buildCustomMenu.
constexpr ChordMenuFamily menuFamilies[] = {
    {"Triads", triads},     {"Sevenths", sevenths}, {"Add", adds},
    {"Extended", extended}, {"Altered", altered},   {"Cluster", clusters},
};

// Variation types for each category, in tile order; rebuildVariations skips the base's own type
// and any id already placed, so a repeated id yields one tile.
constexpr ChordType majorVariations[] = {0, 4, 5, 8, 25, 20, 22, 18, 9, 1};
constexpr ChordType minorVariations[] = {1, 4, 5, 10, 27, 29, 11, 21, 19, 0};
constexpr ChordType dominantVariations[] = {9, 0, 26, 31, 14, 33, 34, 16, 37, 1};
constexpr ChordType diminishedVariations[] = {2, 12, 13, 1, 0, 4, 5};
constexpr ChordType augmentedVariations[] = {3, 15, 16, 0, 1, 5};
constexpr ChordType suspendedVariations[] = {4, 5, 14, 38, 0, 1, 9, 20};
constexpr ChordType otherVariations[] = {0, 1, 4, 5, 9, 10, 8};

// Read by the numeric value of the category in chordVariationTypes, so this order follows the
// ChordCategory values; any value past the end uses the last list.
constexpr std::span<const ChordType> variationLists[] = {
    majorVariations,    minorVariations,       dominantVariations, diminishedVariations,
    augmentedVariations, suspendedVariations, otherVariations,
};

struct ToolbarEntry {
    IconKind icon; // -1: a text button
    const char* text;
    const char* tooltip;
};

// Entry i serves action i both in the constructor and in toolbarButton; layoutFull pairs entries
// 0-1, 2-3 and 4-5 under the Octave, Complexity and Time captions.
constexpr ToolbarEntry toolbarEntries[chordToolbarActionCount] = {
    {icon::chevronUp, "", "Octave up (selected chords, no selection = all)"},
    {icon::chevronDown, "", "Octave down (selected chords, no selection = all)"},
    {icon::chevronUp, "",
     "More complex chord: triad > 7th > 9th > 11th / 13th (selected chords, no selection = all)"},
    {icon::chevronDown, "", "Simpler chord (selected chords, no selection = all)"},
    {-1, "/2", "Half the length (selected chords, no selection = all)"},
    {-1, "x2", "Double the length (selected chords, no selection = all)"},
};

// A chord handed in by an owner, brought into range: root and bass as pitch
// classes (a negative bass means none), an unknown type read as major.
ChordSpec sanitised(ChordSpec chord)
{
    chord.root = pitchClass(chord.root);
    chord.bass = chord.bass < 0 ? -1 : pitchClass(chord.bass);
    if (chord.type >= theory::kChordTypeCount)
        chord.type = theory::kChordMajor;
    return chord;
}

juce::String utf8(const std::string& s)
{
    return juce::String::fromUTF8(s.c_str(), static_cast<int>(s.size()));
}

const char* functionGroup(theory::HarmonicFunction f)
{
    switch (f) {
    case theory::HarmonicFunction::Tonic: return "Tonic";
    case theory::HarmonicFunction::Subdominant: return "Subdominant";
    case theory::HarmonicFunction::Dominant: return "Dominant";
    case theory::HarmonicFunction::Other: break;
    }
    return "Other";
}

// Width of a variation tile: its name in the regular 12 px font plus 20 px,
// limited to minWidth..84.
int variationTileWidth(const juce::String& name, int minWidth)
{
    // e.g. a name 40.2 px wide gives 41 + 20 = 61; callers pass a minimum of 44 (full) or 40
    // (compact), and any name wider than 64 px gives 84.
    const int text = static_cast<int>(std::ceil(textWidth(uiFont(12.0f, false), name)));
    return std::clamp(text + 20, minWidth, 84);
}

theory::PaletteTile otherTile(const ChordSpec& chord, bool inScale)
{
    // A degree of -1 and an empty label make makeTile treat the tile as non-diatonic: no roman
    // numeral, a pill shape and no function bar.
    return {chord, -1, theory::HarmonicFunction::Other, {}, inScale};
}

} // namespace

std::uint32_t functionColour(theory::HarmonicFunction f)
{
    switch (f) {
    case theory::HarmonicFunction::Tonic: return palette::accent;
    case theory::HarmonicFunction::Subdominant: return palette::subdominantMark;
    case theory::HarmonicFunction::Dominant: return palette::dominantMark;
    case theory::HarmonicFunction::Other: break;
    }
    return palette::dimText;
}

std::span<const ChordMenuFamily> chordMenuFamilies()
{
    return menuFamilies;
}

std::span<const theory::ChordType> chordVariationTypes(theory::ChordCategory category)
{
    const auto i = static_cast<std::size_t>(category);
    // Any category past the table gets the last list instead of an out-of-range read.
    return i < std::size(variationLists) ? variationLists[i] : variationLists[std::size(variationLists) - 1];
}

int chordMenuItemId(int root, theory::ChordType type)
{
    // Ids start at 1 because a popup result of 0 means dismissed; with N types, root 2 and type 3
    // give 2N + 4, which chordOfMenuItem turns back into root 2, type 3.
    return root * theory::kChordTypeCount + type + 1;
}

theory::ChordSpec chordOfMenuItem(int itemId)
{
    // The bass of a menu chord is always -1, none.
    return {(itemId - 1) / theory::kChordTypeCount,
            static_cast<ChordType>((itemId - 1) % theory::kChordTypeCount), -1};
}

juce::String chordDragDescription(const theory::ChordSpec& chord)
{
    // e.g. root 9, type 1 and no bass give "chord:9:1:-1"; this is the description handed to
    // startDragging.
    return "chord:" + juce::String(chord.root) + ":" + juce::String(static_cast<int>(chord.type)) + ":"
           + juce::String(chord.bass);
}

// ---------------------------------------------------------------------------
// Panel

ChordPalettePanel::ChordPalettePanel()
{
    seventhsButton.setClickingTogglesState(true);
    seventhsButton.setTooltip("7th: show the tiles of the key as seventh chords instead of triads "
                              "(palette only, the timeline does not change)");
    // The toggle changes which tiles buildPalette returns, so the key tiles, the base and the
    // variations are all made again.
    seventhsButton.onClick = [this] {
        rebuild();
        relayout();
    };
    customButton.setTooltip("Custom chord: pick any root and chord type; it is added to the recent tiles "
                            "and can be dragged like any other");
    // -1 asks for the menu over every tone from the key; the "..." button asks for the current
    // base's root only.
    customButton.onClick = [this] { showCustomMenu(-1); };
    moreButton.setTooltip("More variations: any chord type on this root");
    moreButton.onClick = [this] { showCustomMenu(variationBase.root); };

    for (std::size_t i = 0; i < toolbar.size(); ++i) {
        const auto& entry = toolbarEntries[i];
        if (entry.icon >= 0) {
            toolbar[i] = std::make_unique<IconButton>(entry.icon, entry.tooltip, juce::String());
        } else {
            auto button = std::make_unique<juce::TextButton>(entry.text);
            button->setTooltip(entry.tooltip);
            setFill(*button, palette::panel);
            toolbar[i] = std::move(button);
        }
        // Each button captures its own action by value, so a click reports the action matching its
        // table entry.
        const auto action = static_cast<ChordToolbarAction>(static_cast<int>(i));
        toolbar[i]->onClick = [this, action] {
            if (onToolbarAction)
                onToolbarAction(action);
        };
    }

    for (auto* button : {&seventhsButton, &customButton, &moreButton}) {
        setFill(*button, palette::panel);
        addAndMakeVisible(*button);
    }
    for (auto& button : toolbar)
        addAndMakeVisible(*button);

    // Builds the first tiles and layout for root 0 and scale id 0, so every tile list and the key
    // text exist before the owner calls setKey.
    setKey(0, 0);
}

ChordPalettePanel::~ChordPalettePanel()
{
    // Ending each press here sends a release for any held tile, so an audition started by a press
    // is stopped before the tiles are destroyed.
    for (auto* list : {&keyTiles, &variationTiles, &recentTiles})
        for (auto& tile : *list)
            tile->endPress();
}

void ChordPalettePanel::setKey(int root, theory::ScaleId newScale)
{
    // A scale id outside the table falls back to Ionian instead of reaching the theory functions.
    scale = newScale < theory::kScaleCount ? newScale : theory::ScaleId{theory::kScaleIonian};
    keyRoot = pitchClass(root);
    // The flat or sharp choice is kept for later use in chord symbols and menu note names.
    flats = theory::prefersFlats(keyRoot, scale);
    rebuild();
    relayout();
}

void ChordPalettePanel::setVariationBase(const theory::ChordSpec& chord)
{
    variationBase = sanitised(chord);
    hasVariationBase = true;
    rebuildVariations();
    relayout();
}

void ChordPalettePanel::setCompact()
{
    // The switch is one way: nothing in this code restores the full layout.
    if (compact)
        return;
    compact = true;
    // Only the two length buttons stay, which is the pair layoutCompact places.
    for (const auto action : {ChordToolbarAction::OctaveUp, ChordToolbarAction::OctaveDown,
                              ChordToolbarAction::MoreComplex, ChordToolbarAction::Simpler})
        toolbarButton(action).setVisible(false);
    customButton.setVisible(false);
    relayout();
}

juce::Button& ChordPalettePanel::toolbarButton(ChordToolbarAction action)
{
    return *toolbar[static_cast<std::size_t>(action)];
}

void ChordPalettePanel::setToolbarEnabled(ChordToolbarAction action, bool enabled)
{
    toolbarButton(action).setEnabled(enabled);
}

void ChordPalettePanel::rebuild()
{
    dropTiles(keyTiles);
    const auto palette = theory::buildPalette(keyRoot, scale, seventhsButton.getToggleState());
    // fellBack means the tiles came from palette.scaleUsed rather than the asked-for scale; the
    // key text then names both, and paint dims it.
    fellBack = palette.fellBack;

    keyText = "Key: " + utf8(theory::keyName(keyRoot, scale));
    if (fellBack)
        keyText += "  (using " + utf8(theory::keyName(keyRoot, palette.scaleUsed)) + " tiles)";

    for (const auto& t : palette.tiles)
        keyTiles.push_back(makeTile(t));

    const auto isBase = [this](const ChordSpec& c) { return c == variationBase; };
    // The base is kept only if it still matches a key tile or a recent chord; otherwise it moves
    // to the first key tile. With no key tiles it is left as it was.
    const bool keep = hasVariationBase
                      && (std::any_of(palette.tiles.begin(), palette.tiles.end(),
                                      [&](const theory::PaletteTile& t) { return isBase(t.chord); })
                          || std::any_of(recent.begin(), recent.end(), isBase));
    if (!keep && !palette.tiles.empty()) {
        variationBase = palette.tiles.front().chord;
        hasVariationBase = true;
    }

    // rebuild does not lay out; setKey and the 7th toggle call relayout afterwards.
    makeRecentTiles();
    refreshSelection();
    rebuildVariations();
}

void ChordPalettePanel::makeRecentTiles()
{
    dropTiles(recentTiles);
    // Recent chords are checked again against the current key, so a key change can flip their
    // outside-the-key marks.
    for (const auto& chord : recent)
        recentTiles.push_back(makeTile(otherTile(chord, theory::chordFitsScale(chord, keyRoot, scale))));
}

void ChordPalettePanel::refreshSelection()
{
    // Variation tiles are never marked as selected; only key and recent tiles are.
    for (auto* list : {&keyTiles, &recentTiles})
        for (auto& tile : *list) {
            const bool selected = hasVariationBase && tile->tile.chord == variationBase;
            if (selected != tile->selected) {
                tile->selected = selected;
                tile->repaint();
            }
        }
}

void ChordPalettePanel::rebuildVariations()
{
    dropTiles(variationTiles);
    if (hasVariationBase) {
        // Variations are built on the base's root with no bass, one tile per listed type.
        const int root = pitchClass(variationBase.root);
        const auto category = theory::kChordTypes[variationBase.type].category;
        for (const ChordType type : chordVariationTypes(category)) {
            // A type already placed is skipped, so a list that names one id twice still gives one
            // tile.
            const bool made = std::any_of(variationTiles.begin(), variationTiles.end(),
                                          [type](const auto& t) { return t->tile.chord.type == type; });
            if (type == variationBase.type || made)
                continue;
            const ChordSpec chord{root, type, -1};
            variationTiles.push_back(makeTile(otherTile(chord, theory::chordFitsScale(chord, keyRoot, scale))));
        }
    }
    // layoutCompact later recomputes this visibility from whether the button fits.
    moreButton.setVisible(hasVariationBase && !compact);
}

std::unique_ptr<ChordPalettePanel::Tile> ChordPalettePanel::makeTile(const theory::PaletteTile& t)
{
    auto tile = std::make_unique<Tile>();
    tile->name = utf8(theory::chordSymbol(t.chord, flats));
    tile->tile = t;
    // A tile counts as diatonic only with both a degree of 0 or more and a non-empty label;
    // otherTile gives neither.
    tile->diatonic = t.degree >= 0 && !t.label.empty();
    if (tile->diatonic)
        tile->roman = utf8(t.label);

    // The tooltip is built as roman numeral and two spaces, chord name, function in brackets, an
    // outside-the-key note, then the usage hint; the parts a tile lacks are left out.
    juce::String tooltip;
    if (tile->diatonic)
        tooltip << tile->roman << "  ";
    tooltip << tile->name;
    if (tile->diatonic)
        tooltip << " (" << functionGroup(t.function) << ")";
    if (!t.inScale)
        tooltip << " (outside the key)";
    tooltip << ": click to hear, drag onto the timeline";
    tile->setTooltip(tooltip);

    // The callbacks capture this; the panel owns the tiles, so they never outlive it.
    tile->onPress = [this](Tile& pressed) { tilePressed(pressed); };
    tile->onRelease = [this](Tile& released) { tileReleased(released); };
    addAndMakeVisible(*tile);
    return tile;
}

void ChordPalettePanel::addRecent(const theory::ChordSpec& picked)
{
    const ChordSpec chord = sanitised(picked);
    // A chord picked again is moved to the end rather than duplicated; past maxRecent the oldest
    // at the front are dropped, so the newest is always last.
    recent.erase(std::remove(recent.begin(), recent.end(), chord), recent.end());
    recent.push_back(chord);
    if (recent.size() > static_cast<std::size_t>(maxRecent))
        recent.erase(recent.begin(), recent.end() - maxRecent);

    // The picked chord becomes the base at once, so its variations and selection mark show right
    // after the menu closes.
    variationBase = chord;
    hasVariationBase = true;
    makeRecentTiles();
    refreshSelection();
    rebuildVariations();
    relayout();

    // A picked chord is auditioned for auditionStopMs; the stop is sent only if the panel still
    // exists and still has a listener.
    if (onChordAudition) {
        onChordAudition(chord, true);
        juce::Component::SafePointer<ChordPalettePanel> self(this);
        platform().callAfterDelay(auditionStopMs, [self, chord] {
            if (self != nullptr && self->onChordAudition)
                self->onChordAudition(chord, false);
        });
    }
}

juce::PopupMenu ChordPalettePanel::buildCustomMenu(int root) const
{
    // Adds one submenu per family for root r, each item labelled with the root name plus the type
    // symbol and carrying the id from chordMenuItemId.
    const auto familiesOf = [this](int r, juce::PopupMenu& into) {
        const auto rootName = utf8(theory::noteName(r, flats));
        for (const auto& family : menuFamilies) {
            juce::PopupMenu sub;
            for (const ChordType type : family.types)
                sub.addItem(chordMenuItemId(r, type),
                            rootName + juce::String(std::string(theory::kChordTypes[type].symbol)));
            into.addSubMenu(juce::String(std::string(family.name)), sub);
        }
    };

    juce::PopupMenu menu;
    menu.setLookAndFeel(&getLookAndFeel());
    if (root < 0) {
        const auto mask = theory::scaleMask(keyRoot, scale);
        for (const int r : theory::scaleTonesFrom(keyRoot, scale)) {
            juce::PopupMenu families;
            familiesOf(r, families);
            auto text = utf8(theory::noteName(r, flats));
            // Roots offered by scaleTonesFrom that are not in the key's mask are marked in the
            // menu text, but they can still be picked.
            if (((mask >> r) & 1u) == 0)
                text += "  (outside the key)";
            menu.addSubMenu(text, families);
        }
    } else {
        // With a given root the families go straight into the top menu, without a level of roots.
        familiesOf(root % 12, menu);
    }
    return menu;
}

void ChordPalettePanel::handleCustomMenuResult(int result)
{
    // Only ids that chordMenuItemId can make for roots 0..11 are accepted.
    if (result < 1 || result > 12 * theory::kChordTypeCount)
        return;
    addRecent(chordOfMenuItem(result));
}

void ChordPalettePanel::showCustomMenu(int root)
{
    auto menu = buildCustomMenu(root);
    // The menu opens at whichever button opened it.
    juce::Component* target = root < 0 ? static_cast<juce::Component*>(&customButton) : &moreButton;
    juce::Component::SafePointer<ChordPalettePanel> self(this);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(target), [self](int result) {
        // The menu is asynchronous, so the panel may be gone by the time it closes; a result of 0
        // means it was dismissed.
        if (self != nullptr && result != 0)
            self->handleCustomMenuResult(result);
    });
}

void ChordPalettePanel::tilePressed(Tile& tile)
{
    const ChordSpec chord = tile.tile.chord;
    // Pointer identity tells which list the pressed tile belongs to.
    const auto holds = [&tile](const std::vector<std::unique_ptr<Tile>>& list) {
        return std::any_of(list.begin(), list.end(), [&tile](const auto& t) { return t.get() == &tile; });
    };
    // Only key and recent tiles move the base: rebuildVariations destroys every variation tile, so
    // a pressed variation tile would be deleted while its own mouse handler is still running.
    if (holds(keyTiles) || holds(recentTiles)) {
        variationBase = chord;
        hasVariationBase = true;
        refreshSelection();
        rebuildVariations();
        // Only a layout pass is needed; the new tiles paint themselves and the panel's own text
        // does not change.
        resized();
    }
    if (onChordAudition)
        onChordAudition(chord, true);
}

void ChordPalettePanel::tileReleased(Tile& tile)
{
    if (onChordAudition)
        onChordAudition(tile.tile.chord, false);
}

void ChordPalettePanel::dropTiles(std::vector<std::unique_ptr<Tile>>& tiles)
{
    // Moved out first: a release report may reach an owner that rebuilds.
    auto old = std::move(tiles);
    // The moved-from vector is cleared so that it is empty for certain before any release report
    // can reach the owner.
    tiles.clear();
    // The old tiles are destroyed, and leave the panel as children, when old goes out of scope at
    // the end of this function.
    for (auto& tile : old)
        tile->endPress();
}

void ChordPalettePanel::relayout()
{
    resized();
    repaint();
}

void ChordPalettePanel::resized()
{
    if (compact)
        layoutCompact(getWidth(), getHeight());
    else
        layoutFull(getWidth());
}

void ChordPalettePanel::layoutFull(int w)
{
    // The key text gets whatever is left beyond 438 px, at most 220: w 600 gives 162, and below
    // 463 px it is too narrow for paint to draw (24 px or less).
    const int kw = std::clamp(w - 438, 0, 220);
    keyTextArea = {12, 0, kw, 28};
    const int x7 = kw > 0 ? kw + 16 : 12;
    seventhsButton.setBounds(x7, 2, 44, 24);

    struct Group {
        const char* caption;
        int captionWidth;
        std::size_t firstAction;
        int buttonWidth;
    };
    // Each group is a caption then two buttons; e.g. with x7 = 12 the Octave caption spans
    // 72..122, its buttons sit at 128 and 158, and the next group starts at 202.
    constexpr Group groups[] = {{"Octave", 56, 0, 28}, {"Complexity", 76, 2, 28}, {"Time", 36, 4, 32}};
    captions.clear();
    int x = x7 + 60;
    for (const auto& group : groups) {
        captions.emplace_back(group.caption, juce::Rectangle<int>(x, 0, group.captionWidth - 6, 28));
        x += group.captionWidth;
        toolbar[group.firstAction]->setBounds(x, 2, group.buttonWidth, 24);
        x += group.buttonWidth + 2;
        toolbar[group.firstAction + 1]->setBounds(x, 2, group.buttonWidth, 24);
        x += group.buttonWidth + 16;
    }

    customButton.setBounds(w - 92, 48, 84, 24);

    const int recentCount = static_cast<int>(recentTiles.size());
    // Recent tiles are right-aligned with the newest last: with 3 recents and w 900 they sit at x
    // 640, 696 and 752.
    int older = recentCount - 1; // tiles right of this one
    for (auto& tile : recentTiles)
        tile->setBounds(w - 148 - 56 * older--, 46, 48, 28);

    // No key tiles, no width to share (the division would be by zero).
    const int n = static_cast<int>(keyTiles.size());
    if (n > 0) {
        // Key tiles share the space from 12 up to the recents: w 900, 3 recents and 7 tiles give
        // room 620 and tw = (620 - 56 + 8) / 7 = 81; under 36 px the row becomes wider than room.
        const int right = w - 100 - 56 * recentCount;
        const int room = std::max(right - 12, 0);
        const int tw = std::clamp((room - 8 * n + 8) / n, 36, 100);
        int i = 0;
        for (auto& tile : keyTiles)
            tile->setBounds(12 + i++ * (tw + 8), 36, tw, 48);
    }

    x = 12;
    // Variation tiles run left to right in one row at y 92, and the "..." button follows the last
    // one.
    for (auto& tile : variationTiles) {
        const int vw = variationTileWidth(tile->name, 44);
        tile->setBounds(x, 92, vw, 28);
        x += vw + 8;
    }
    moreButton.setBounds(x, 92, 32, 28);
}

void ChordPalettePanel::layoutCompact(int w, int h)
{
    toolbarButton(ChordToolbarAction::HalfLength).setBounds(w - 70, 3, 30, 22);
    toolbarButton(ChordToolbarAction::DoubleLength).setBounds(w - 38, 3, 30, 22);
    captions.clear();
    captions.emplace_back("Time", juce::Rectangle<int>(w - 104, 0, 28, 28));

    // In compact mode the key text gets the width beyond 166 px, up to 220.
    const int kw = std::clamp(w - 166, 0, 220);
    keyTextArea = {10, 0, kw, 28};
    seventhsButton.setBounds(kw > 0 ? kw + 14 : 10, 3, 40, 22);

    // The recent tiles still exist and stay selectable through the base; they are only hidden.
    for (auto& tile : recentTiles)
        tile->setVisible(false);

    const int n = static_cast<int>(keyTiles.size());
    if (n > 0) {
        // e.g. w 400 with 7 tiles gives (400 - 10 - 56) / 7 = 47 px per tile, held within 30..100.
        const int tw = std::clamp((w - 8 - 8 * n - 2) / n, 30, 100);
        int i = 0;
        for (auto& tile : keyTiles)
            tile->setBounds(10 + i++ * (tw + 8), 32, tw, 60);
    }

    // Variation tiles, then the "..." button, flow in rows from (10, 100);
    // what would reach below h - 6 is hidden.
    int x = 10, y = 100;
    const auto place = [&](int width) {
        // A row wraps when the next item would pass w - 8, but never while the row is still empty,
        // so an item wider than the panel still gets a row of its own.
        if (x + width > w - 8 && x > 10) {
            x = 10;
            y += 38;
        }
        // Rows are 38 px apart and 30 tall: with h 180, rows at y 100 and 138 fit (their bottoms
        // 130 and 168 are within 174), and the row at 176 is hidden. x still advances for hidden
        // items.
        const bool fits = y + 30 <= h - 6;
        const juce::Rectangle<int> bounds(x, y, width, 30);
        x += width + 8;
        return fits ? bounds : juce::Rectangle<int>();
    };
    for (auto& tile : variationTiles) {
        const auto bounds = place(variationTileWidth(tile->name, 40));
        tile->setVisible(!bounds.isEmpty());
        if (!bounds.isEmpty())
            tile->setBounds(bounds);
    }
    const auto more = place(32);
    // This replaces the visibility set in rebuildVariations with whether the button fits.
    moreButton.setVisible(hasVariationBase && !more.isEmpty());
    if (!more.isEmpty())
        moreButton.setBounds(more);
}

void ChordPalettePanel::paint(juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    // Compact draws a rounded plate; the full layout fills the panel with a bottom rule and a 3 px
    // accent bar on the left.
    if (compact) {
        g.setColour(juce::Colour(palette::plate));
        g.fillRoundedRectangle(0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h), 22.0f);
    } else {
        g.fillAll(juce::Colour(palette::panel));
        g.setColour(juce::Colour(palette::midLine));
        g.fillRect(0, h - 2, w, 2);
        g.setColour(juce::Colour(palette::accent));
        g.fillRect(0, 0, 3, h);
    }

    const std::vector<TextLine> lines = textLines();
    const bool keyShown = keyTextArea.getWidth() > 24;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TextLine& line = lines[i];
        const bool isKey = keyShown && i == 0;
        g.setColour(juce::Colour(isKey && !fellBack ? palette::text : palette::dimText));
        g.setFont(line.font);
        // Only the key line may be shortened with an ellipsis; captions are drawn as they are.
        g.drawText(line.text, line.box, line.justification, isKey);
    }
}

std::vector<TextLine> ChordPalettePanel::textLines() const
{
    std::vector<TextLine> lines;
    if (keyTextArea.getWidth() > 24)
        lines.push_back({keyText, uiFont(12.0f, false), keyTextArea.toFloat(), 1.0f, juce::Justification::centredLeft});
    for (const auto& [caption, area] : captions)
        lines.push_back({caption, uiFont(11.0f, false), area.toFloat(), 1.0f, juce::Justification::centredRight});
    return lines;
}

void ChordPalettePanel::enablementChanged()
{
    // A disabled palette takes no mouse input: a held tile is let go now.
    if (!isEnabled())
        for (auto* list : {&keyTiles, &variationTiles, &recentTiles})
            for (auto& tile : *list)
                tile->endPress();
    repaint();
}

// ---------------------------------------------------------------------------
// Tile

void ChordPalettePanel::Tile::endPress()
{
    // A press that turned into a drag already reported its release in mouseDrag, so it is not
    // reported a second time here.
    const bool report = pressed && !dragging;
    pressed = false;
    dragging = false;
    if (report && onRelease)
        onRelease(*this);
}

void ChordPalettePanel::Tile::mouseEnter(const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void ChordPalettePanel::Tile::mouseExit(const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void ChordPalettePanel::Tile::mouseDown(const juce::MouseEvent& e)
{
    // Right clicks and disabled tiles record no press, so the mouseUp that follows reports
    // nothing.
    if (e.mods.isRightButtonDown() || !isEnabled())
        return;
    pressed = true;
    dragging = false;
    if (onPress)
        onPress(*this);
}

void ChordPalettePanel::Tile::mouseDrag(const juce::MouseEvent& e)
{
    // A drag starts at most once per press, and only after the pointer moves more than
    // dragThreshold; without a drag container above the tile it stays pressed until mouseUp.
    if (!pressed || dragging || e.getDistanceFromDragStart() <= dragThreshold)
        return;
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor(this);
    if (container == nullptr)
        return;
    // dragging is set before the release report, so endPress later cannot report the same press
    // again.
    dragging = true;
    const auto description = chordDragDescription(tile.chord);
    // The release report can reach an owner that rebuilds and deletes this tile, so the drag is
    // started only if the tile still exists.
    juce::Component::SafePointer<Tile> self(this);
    if (onRelease)
        onRelease(*this);
    if (self != nullptr)
        container->startDragging(description, this, juce::ScaledImage(), false);
}

void ChordPalettePanel::Tile::mouseUp(const juce::MouseEvent&)
{
    endPress();
}

void ChordPalettePanel::Tile::paint(juce::Graphics& g)
{
    const float a = isEnabled() ? 1.0f : 0.45f;
    const float w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());

    // A selected tile ignores hover, and a disabled tile shows no hover.
    const std::uint32_t background = selected                  ? palette::selectedTile
                                     : hovered && isEnabled() ? palette::hoverTile
                                                              : palette::panel;
    g.setColour(colourAt(background, a));
    // Diatonic tiles get a 16 px corner radius; the others use half their height, giving a pill.
    g.fillRoundedRectangle(0.5f, 0.5f, std::max(w - 1.0f, 0.0f), std::max(h - 1.0f, 0.0f),
                           diatonic ? 16.0f : (h - 1.0f) / 2.0f);

    if (diatonic) {
        // The function bar is 3 px tall, centred at the top, and half the tile width, capped at 24
        // px.
        const float bw = std::min((w - 1.0f) / 2.0f, 24.0f);
        g.setColour(colourAt(functionColour(tile.function), a));
        g.fillRoundedRectangle((w - 1.0f) / 2.0f + 0.5f - bw / 2.0f, 0.5f, bw, 3.0f, 1.5f);
    }

    // The name is white when selected, dimmed for a chord outside the key, and plain text
    // otherwise; a disabled tile draws everything at 45% alpha.
    const auto nameColour = colourAt(selected ? palette::white : tile.inScale ? palette::text : palette::dimText, a);
    const std::vector<TextLine> lines = textLines();
    for (const TextLine& line : lines) {
        const bool isRoman = diatonic && &line == &lines.front();
        g.setColour(isRoman ? colourAt(selected ? palette::lightAccent : palette::caption, a) : nameColour);
        g.setFont(line.font);
        g.drawText(line.text, line.box, line.justification, true);
    }

    // A small dot at the top right also marks a chord outside the key.
    if (!tile.inScale) {
        g.setColour(colourAt(palette::dimText, a));
        g.fillEllipse(w - 8.0f, 4.0f, 3.5f, 3.5f);
    }
}

std::vector<TextLine> ChordPalettePanel::Tile::textLines() const
{
    const int iw = getWidth(), ih = getHeight();
    // Diatonic tiles stack an 11 px roman numeral in y 5..19 over a bold 13 px name from y 18;
    // other tiles have one centred 12 px name with 2 px side margins.
    if (diatonic)
        return {{roman, uiFont(11.0f, false), juce::Rectangle<int>(0, 5, iw, 14).toFloat(), 1.0f,
                 juce::Justification::centred},
                {name, uiFont(13.0f, true), juce::Rectangle<int>(0, 18, iw, std::max(ih - 18, 0)).toFloat(), 1.0f,
                 juce::Justification::centred}};
    return {{name, uiFont(12.0f, false), juce::Rectangle<int>(2, 0, std::max(iw - 4, 0), ih).toFloat(), 1.0f,
             juce::Justification::centred}};
}

} // namespace qv::ui
