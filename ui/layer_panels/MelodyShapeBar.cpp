/*
 * Keeps the melody form bar in step with the state its owner pushes and turns clicks, menu picks
 * and typed text into callbacks. setState is the only way in: it stores the state, resolves the
 * form's letters, sets the button texts and editor, and pushes shape, lock and "used" flags into
 * the A, B and C tiles. Tile callbacks write into the bar's own state before forwarding, so
 * shapeOfA and later menus see the edit without a round trip. Form changes are only reported, so
 * the owner must call setState to show them; a play-style pick is shown at once and then reported.
 */
#include "ui/layer_panels/MelodyShapeBar.h"

#include "plugin/EnumNames.h"
#include "ui/layer_panels/MelodyShapeTile.h"
#include "ui/toolkit/ButtonStyle.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"

#include <algorithm>

namespace qv::ui {

namespace {

// Menus and stepping cover presets 0 through this value; presets above it are reached only through
// a typed form.
constexpr int lastMenuPreset = static_cast<int>(gen::FormPreset::AB); // Custom is never offered
constexpr int customPreset = static_cast<int>(gen::FormPreset::Custom);
constexpr int playStyleCount = static_cast<int>(enumCount<gen::PlayStyle>());

// Passes the length explicitly, so the view does not need a terminating zero.
juce::String toJuce(std::string_view text)
{
    return juce::String::fromUTF8(text.data(), static_cast<int>(text.size()));
}

// The preset's label; presets past the table show as AABA.
juce::String formPresetLabel(int preset)
{
    // Only values above Custom are mapped back to AABA; values up to Custom index the names table
    // directly.
    if (preset > customPreset)
        preset = static_cast<int>(gen::FormPreset::AABA);
    return toJuce(EnumNames<gen::FormPreset>::names[static_cast<std::size_t>(preset)]);
}

// The width the form button needs for its longest label, by the
// look-and-feel's text margins.
int widestFormButton()
{
    // One probe button is reused to measure every label up to Custom, so the form button can be
    // widened to fit its widest text.
    juce::TextButton probe;
    int widest = 0;
    for (int p = 0; p <= customPreset; ++p) {
        probe.setButtonText(formPresetLabel(p));
        widest = std::max(widest, roleButtonWidth(probe));
    }
    return widest;
}

bool typedFormParses(const std::string& text)
{
    // An empty typed form counts as "no typed form", so the preset stays in charge even when the
    // parser would accept empty text.
    return !text.empty() && gen::parseFormLetters(text).has_value();
}

int shownPlayStyle(std::int32_t style)
{
    // Out-of-range styles fall back to 0 for the label and the menu tick.
    return style >= 0 && style < playStyleCount ? style : 0;
}

} // namespace

std::array<bool, 3> usedFormLetters(const gen::FormLetters& letters, const gen::MelodyEnding& ending)
{
    // Both the count and each letter are clamped, so a damaged record can neither read past the
    // entries nor index past C.
    std::array<bool, 3> used{};
    bool any = false;
    for (int i = 0; i < std::clamp(letters.count, 0, gen::kMaxFormLetters); ++i) {
        used[static_cast<std::size_t>(std::clamp(letters.entries[static_cast<std::size_t>(i)].letter, 0, 2))] = true;
        any = true;
    }
    // A form with no letters still plays A, so A's tile stays usable.
    if (!any)
        used[gen::kLetterA] = true;
    // Example: form ABAB with the ending on gives {true, true, true}; with the ending off it gives
    // {true, true, false}.
    if (ending.sanitized().every >= 1)
        used[gen::kLetterC] = true;
    return used;
}

MelodyShapeBar::MelodyShapeBar()
{
    for (auto* b : {&formButton, &prevButton, &nextButton, &styleButton})
        setFill(*b, palette::panel);

    formButton.setTooltip("Phrase form: which letters play where. A letter keeps its own shape and motif; "
                          "regenerating B never changes A.");
    prevButton.setTooltip("Previous phrase form");
    nextButton.setTooltip("Next phrase form");
    formEditor.setTooltip("Type your own form: letters A B C, ' after a letter = varied repeat, 2..8 letters "
                          "(e.g. AA'BA). Press Enter.");
    styleButton.setTooltip("Play style: how the melody notes are played (velocity, note length, slides). Notes "
                           "keep their pitch and position.");

    formButton.onClick = [this] { showFormMenu(); };
    prevButton.onClick = [this] { stepForm(-1); };
    nextButton.onClick = [this] { stepForm(+1); };
    styleButton.onClick = [this] { showPlayStyleMenu(); };

    formEditor.setMultiLine(false, false);
    formEditor.setReturnKeyStartsNewLine(false);
    // At most 16 characters, limited to the form letters, the variation mark and space; anything
    // else is rejected as it is typed.
    formEditor.setInputRestrictions(16, "ABCabc' ");
    styleFormEditor();
    // Enter and focus loss both commit; commitFormText drops the second call when the text is
    // unchanged, so one edit is reported once.
    formEditor.onReturnKey = [this] { commitFormText(); };
    formEditor.onFocusLost = [this] { commitFormText(); };
    // Any keystroke clears the amber error outline that a failed commit left.
    formEditor.onTextChange = [this] {
        formEditor.setColour(juce::TextEditor::outlineColourId, juce::Colour(palette::divider));
        formEditor.repaint();
    };

    addAndMakeVisible(formButton);
    addAndMakeVisible(prevButton);
    addAndMakeVisible(nextButton);
    addAndMakeVisible(formEditor);
    addAndMakeVisible(styleButton);

    // Builds the three tiles and shows the default state before the owner pushes its own.
    setState(MelodyShapeState{});
}

MelodyShapeBar::~MelodyShapeBar() = default;

void MelodyShapeBar::styleFormEditor()
{
    formEditor.setColour(juce::TextEditor::backgroundColourId, juce::Colour(palette::panel));
    formEditor.setColour(juce::TextEditor::textColourId, juce::Colour(palette::text));
    formEditor.setColour(juce::TextEditor::outlineColourId, juce::Colour(palette::divider));
    formEditor.setColour(juce::TextEditor::focusedOutlineColourId, juce::Colour(palette::accent));
    formEditor.applyFontToAllText(uiFont(12.0f, false));
}

void MelodyShapeBar::lookAndFeelChanged()
{
    // The editor's colours and font are set per component, so they are applied again whenever the
    // look-and-feel changes.
    styleFormEditor();
}

void MelodyShapeBar::setState(const MelodyShapeState& s)
{
    state = s;
    // The typed text wins over the preset when it parses; these resolved letters drive both the
    // editor text and the tiles' "used" flags.
    const auto letters = gen::formLettersFor(static_cast<uint8_t>(state.formPreset), state.formText);

    formButton.setButtonText(typedFormParses(state.formText) ? juce::String("Custom")
                                                             : formPresetLabel(static_cast<int>(state.formPreset)));

    for (juce::Component* c : std::initializer_list<juce::Component*>{&formButton, &styleButton, &prevButton,
                                                                       &nextButton, &formEditor})
        c->setEnabled(state.editable);
    styleButton.setButtonText(
        "Style: " + toJuce(EnumNames<gen::PlayStyle>::names[static_cast<std::size_t>(shownPlayStyle(state.playStyle))]));

    // While the user is typing (the editor or a child has focus) their text is left alone;
    // otherwise the editor shows the canonical text and that text becomes the baseline for the
    // next commit.
    if (!formEditor.hasKeyboardFocus(true)) {
        committedFormText = toJuce(gen::formLettersToText(letters));
        formEditor.setText(committedFormText, juce::dontSendNotification);
    }

    // The tiles are always A, B and C; rebuildTiles keeps the existing tiles when the letters
    // match, so after the first call it only rebuilds if the list changes.
    rebuildTiles({gen::kLetterA, gen::kLetterB, gen::kLetterC});

    const auto used = usedFormLetters(letters, state.ending);
    for (auto& tile : tiles) {
        const auto l = static_cast<std::size_t>(std::clamp(tile->letter, 0, 2));
        tile->shape = state.letterShape[l];
        tile->locked = state.letterLocked[l];
        tile->used = used[l];
        // A tile is editable only when the bar is editable and the form uses its letter.
        tile->editable = state.editable && used[l];
        tile->refresh();
    }
    repaint();
}

void MelodyShapeBar::rebuildTiles(const std::vector<int>& letters)
{
    // Tiles are kept when they already hold these letters in this order; this keeps their
    // components, and any open menus, alive across setState calls.
    bool inPlace = tiles.size() == letters.size();
    for (std::size_t i = 0; inPlace && i < tiles.size(); ++i)
        inPlace = tiles[i]->letter == letters[i];
    if (inPlace)
        return;

    tiles.clear();
    for (const int l : letters) {
        auto tile = std::make_unique<Tile>(l);
        tile->compact = compact;
        tile->showTextControls();
        tile->onShapeChanged = [this](int letter, const OptionalShape& shape) {
            state.letterShape[static_cast<std::size_t>(std::clamp(letter, 0, 2))] = shape;
            if (onShapeChanged)
                onShapeChanged(letter, shape);
        };
        tile->onLockChanged = [this](int letter, bool locked) {
            state.letterLocked[static_cast<std::size_t>(std::clamp(letter, 0, 2))] = locked;
            if (onLockChanged)
                onLockChanged(letter, locked);
        };
        // Reads the bar's state at call time, so B and C always copy or complement A's current
        // shape.
        tile->shapeOfA = [this] { return state.letterShape[gen::kLetterA]; };
        addAndMakeVisible(*tile);
        tiles.push_back(std::move(tile));
    }
    // New tiles have no bounds until laid out.
    resized();
}

void MelodyShapeBar::setCompact(bool shouldBeCompact)
{
    if (shouldBeCompact == compact)
        return;
    compact = shouldBeCompact;
    for (auto& tile : tiles) {
        // Only tiles whose flag differs are re-laid, because showTextControls hides the copy-A
        // button in the compact layout.
        if (tile->compact == compact)
            continue;
        tile->compact = compact;
        tile->showTextControls();
        tile->resized();
        tile->repaint();
    }
    resized();
    repaint();
}

void MelodyShapeBar::stepForm(int delta)
{
    const int current = static_cast<int>(state.formPreset);
    int next = 0;
    // From a typed form or Custom, back goes to the last menu preset and forward to the first.
    if (typedFormParses(state.formText) || current > lastMenuPreset)
        next = delta < 0 ? lastMenuPreset : 0;
    else
        next = ((current + delta) % (lastMenuPreset + 1) + lastMenuPreset + 1) % (lastMenuPreset + 1);
    // Only reported; the button text changes when the owner pushes the new state back.
    if (onFormPreset)
        onFormPreset(static_cast<gen::FormPreset>(next));
}

void MelodyShapeBar::commitFormText()
{
    const auto parsed = gen::parseFormLetters(formEditor.getText().toStdString());
    // A failed parse keeps the text and marks the outline amber; nothing is reported.
    if (!parsed) {
        formEditor.setColour(juce::TextEditor::outlineColourId, juce::Colour(palette::amber));
        formEditor.repaint();
        return;
    }
    const auto canonical = toJuce(gen::formLettersToText(*parsed));
    // Comparing the canonical form means "aaba" after "AABA" does not report again.
    if (canonical == committedFormText)
        return;
    committedFormText = canonical;
    // Without notification, so onTextChange does not clear the outline for this programmatic
    // change.
    formEditor.setText(canonical, juce::dontSendNotification);
    if (onFormText)
        onFormText(canonical.toStdString());
}

juce::PopupMenu MelodyShapeBar::buildFormMenu() const
{
    const bool typed = typedFormParses(state.formText);
    juce::PopupMenu menu;
    // Item ids are preset + 1 because JUCE reports a dismissed menu as 0; a preset is ticked only
    // while no typed form overrides it.
    for (int p = 0; p <= lastMenuPreset; ++p)
        menu.addItem(p + 1,
                     formPresetLabel(p) + "  (" + toJuce(gen::kFormPresetLetters[static_cast<std::size_t>(p)]) + ")",
                     true, !typed && static_cast<int>(state.formPreset) == p);
    return menu;
}

void MelodyShapeBar::handleFormMenuResult(int result)
{
    // Ids outside the menu range are ignored.
    if (result >= 1 && result <= lastMenuPreset + 1 && onFormPreset)
        onFormPreset(static_cast<gen::FormPreset>(result - 1));
}

void MelodyShapeBar::showFormMenu()
{
    showMenu(buildFormMenu(), formButton, &MelodyShapeBar::handleFormMenuResult);
}

void MelodyShapeBar::showMenu(juce::PopupMenu menu, juce::Component& target, void (MelodyShapeBar::*handle)(int))
{
    // The menu borrows the bar's look-and-feel, so it matches the bar's style.
    menu.setLookAndFeel(&getLookAndFeel());
    // The menu is asynchronous and may finish after the bar is destroyed; the weak reference turns
    // that result into a no-op, and 0 (dismissed) is ignored too.
    juce::WeakReference<MelodyShapeBar> weak(this);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&target), [weak, handle](int result) {
        if (result != 0 && weak != nullptr)
            (weak.get()->*handle)(result);
    });
}

juce::PopupMenu MelodyShapeBar::buildPlayStyleMenu() const
{
    juce::PopupMenu menu;
    const int current = shownPlayStyle(state.playStyle);
    for (int i = 0; i < playStyleCount; ++i)
        menu.addItem(i + 1, toJuce(EnumNames<gen::PlayStyle>::names[static_cast<std::size_t>(i)]), true,
                     i == current);
    return menu;
}

void MelodyShapeBar::handlePlayStyleMenuResult(int result)
{
    if (result < 1 || result > playStyleCount)
        return;
    // Unlike the form, the style is shown immediately through setState and then reported.
    auto s = state;
    s.playStyle = result - 1;
    setState(s);
    if (onPlayStyle)
        onPlayStyle(static_cast<gen::PlayStyle>(result - 1));
}

void MelodyShapeBar::showPlayStyleMenu()
{
    showMenu(buildPlayStyleMenu(), styleButton, &MelodyShapeBar::handlePlayStyleMenuResult);
}

void MelodyShapeBar::resized()
{
    const int W = getWidth();
    const int H = getHeight();
    const int n = std::max(1, static_cast<int>(tiles.size()));

    if (compact) {
        titleArea = {10, 0, 46, 28};
        helpArea = {};
        // Compact row: the style button takes the room beyond 254 px, between 60 and 112 px, and
        // the other controls are placed relative to its left edge (base).
        const int styleW = std::clamp(W - 254, 60, 112);
        const int base = W - styleW;
        // Right alignment needs more than 56 px left of "<" for the "FORM" title. Example: W = 500
        // gives styleW 112, base 388, 388 - 198 = 190 > 56, so the row is right-aligned.
        const bool right = base - 198 > 56;
        // Right-aligned, the form button widens to the longest form label
        // into the free room left of "<".
        const int grow = right ? std::clamp(widestFormButton() - 84, 0, base - 198 - 56) : 0;
        const int y = 4, h = 20;
        prevButton.setBounds(right ? base - 198 - grow : 56, y, 20, h);
        formButton.setBounds(right ? base - 176 - grow : 78, y, 84 + grow, h);
        nextButton.setBounds(right ? base - 90 : 164, y, 20, h);
        formEditor.setBounds(right ? base - 66 : 188, y, 56, h);
        styleButton.setBounds(right ? base - 6 : 248, y, styleW, h);
        // Compact tiles share the width equally but are never narrower than 60 px; the height is
        // at least 40 px.
        const int cell = std::max((W - 12) / n, 60);
        for (std::size_t k = 0; k < tiles.size(); ++k)
            tiles[k]->setBounds(6 + static_cast<int>(k) * cell, 28, cell - 3, std::max(H - 34, 40));
        return;
    }

    titleArea = {8, 0, 92, 28};
    prevButton.setBounds(100, 2, 24, 24);
    formButton.setBounds(126, 2, 130, 24);
    nextButton.setBounds(258, 2, 24, 24);
    formEditor.setBounds(286, 2, 100, 24);
    styleButton.setBounds(390, 2, 120, 24);
    // The help text gets whatever is left right of the style button, never a negative width.
    helpArea = {518, 0, std::max(W - 526, 0), 28};
    // Wide tiles share the width but stay between 230 and 360 px each.
    const int cell = std::clamp((W - 16) / n, 230, 360);
    for (std::size_t k = 0; k < tiles.size(); ++k)
        tiles[k]->setBounds(8 + static_cast<int>(k) * cell, 28, cell - 4, 136);
}

void MelodyShapeBar::paint(juce::Graphics& g)
{
    const int W = getWidth();
    const int H = getHeight();
    if (compact) {
        g.setColour(juce::Colour(palette::plate));
        g.fillRoundedRectangle(getLocalBounds().toFloat(), 22.0f);
        g.setColour(juce::Colour(palette::melody));
        g.setFont(uiFont(11.0f, true).withExtraKerningFactor(0.1f));
        g.drawText("FORM", titleArea, juce::Justification::centredLeft, false);
        return;
    }

    g.fillAll(juce::Colour(palette::panel));
    g.setColour(juce::Colour(palette::midLine));
    g.fillRect(0, H - 2, W, 2);
    g.setColour(juce::Colour(palette::melody));
    g.fillRect(0, 0, 3, H);
    g.setColour(juce::Colour(palette::text));
    g.setFont(uiFont(12.0f, false));
    g.drawText("Melody form", titleArea, juce::Justification::centredLeft, true);
    // The hint is drawn only when at least 120 px is free for it.
    if (helpArea.getWidth() >= 120) {
        g.setColour(juce::Colour(palette::dimText));
        g.setFont(uiFont(11.0f, false));
        g.drawText("Drag in a box to draw a shape; double-click clears it.", helpArea,
                   juce::Justification::centredLeft, true);
    }
}

} // namespace qv::ui
