/*
 * Lays out and paints a layer's side panel. At the top is a title header, then a grid of main
 * knobs, then groups that open like an accordion, only one at a time. Controls come from the
 * groups' rows: combo boxes are mirrored as owned choice knobs or choice buttons, and plain
 * buttons are taken from their owners and moved into the body. resized picks the largest size
 * class whose content fits. If none fits, it scales the body down, then places every control. The
 * body is a child component whose paint, click and tooltip are forwarded to paintBody, clickBody
 * and tooltipAt.
 */
#include "ui/toolkit/Inspector.h"

#include "ui/toolkit/AdvancedGroup.h"
#include "ui/toolkit/ButtonStyle.h"
#include "ui/toolkit/ComboItems.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Icons.h"
#include "ui/toolkit/Painters.h"
#include "ui/toolkit/Palette.h"
#include "ui/toolkit/ValueText.h"

#include <algorithm>
#include <cmath>

namespace qv::ui {

// Exact, whole-string matches only. A text that differs in case or spacing from the full form is
// left unchanged.
const std::array<std::pair<std::string_view, std::string_view>, 8> buttonTextAbbreviations{{
    {"Tension note before the end", "Tension note"},
    {"Smart (best of 16 takes)", "Smart"},
    {"Follow rhythm from clip", "Clip rhythm"},
    {"Follow Chords layer", "Follow Chords"},
    {"Stay above Bass layer", "Above Bass"},
    {"Follow kick (808)", "Follow kick"},
    {"Crash after fill", "Crash after"},
    {"Velocity jitter", "Vel jitter"},
}};

namespace {

juce::String fromUtf8(std::string_view text)
{
    return juce::String::fromUTF8(text.data(), static_cast<int>(text.size()));
}

int ceilWidth(const juce::Font& font, const juce::String& text)
{
    return static_cast<int>(std::ceil(textWidth(font, text)));
}

// Layers outside 0..3 take the Melody entries.
int layerIndex(int layer)
{
    // Keeps indexes into the four-entry colour and icon tables in range.
    return (layer >= 0 && layer <= 3) ? layer : 3;
}

constexpr std::array<IconKind, 4> headerIcons{icon::wave, icon::bars, icon::staircase, icon::notes};

const juce::String mainKnobsLabel("MAIN KNOBS");

juce::Font mainKnobsFont()
{
    // A fixed monospaced bold face, not uiFont, so the label's measured width in paintBody matches
    // how it is drawn.
    return juce::Font(juce::Font::getDefaultMonospacedFontName(), 10.5f, juce::Font::bold);
}

template <typename T>
void setSizeClass(T& control, int s)
{
    // Repaints only on a real change, so the repeated layout passes in resized do not trigger
    // needless repaints.
    if (control.sizeClass == s)
        return;
    control.sizeClass = s;
    control.repaint();
}

} // namespace

juce::String abbreviateButtonText(const juce::String& text)
{
    // Compared as UTF-8 bytes against the table's UTF-8 views.
    const std::string bytes = text.toStdString();
    for (const auto& [full, shortText] : buttonTextAbbreviations)
        if (bytes == full)
            return fromUtf8(shortText);
    return text;
}

int groupIconKind(const juce::String& title)
{
    // Rules are tried in order and the first match wins. "Chord rhythm" becomes bars, and a title
    // that matches nothing gets the star.
    const juce::String lower = title.toLowerCase();
    if (lower.contains("harmon") || lower.contains("chord"))
        return icon::bars;
    if (lower.contains("rhythm") || lower.contains("pattern"))
        return icon::pulse;
    if (lower.contains("range") || lower.contains("octave"))
        return icon::verticalArrows;
    if (lower.contains("layer") || lower.contains("variation"))
        return icon::shuffle;
    return icon::star;
}

bool mirrorsAsChoiceKnob(const std::vector<juce::String>& itemTexts)
{
    // A knob is used only for 2 to 12 choices whose short forms each measure at most 40 px in the
    // 11 px interface font. Otherwise the caller makes a choice button.
    if (itemTexts.size() < 2 || itemTexts.size() > 12)
        return false;
    const juce::Font font = uiFont(11.0f, false);
    return std::all_of(itemTexts.begin(), itemTexts.end(), [&font](const juce::String& text) {
        return ceilWidth(font, fromUtf8(shortValueText(text.toStdString()))) <= 40;
    });
}

// ---------------------------------------------------------------------------

Inspector::LabelBody::LabelBody() = default;
Inspector::LabelBody::~LabelBody() = default;

void Inspector::LabelBody::mouseDown(const juce::MouseEvent& e)
{
    if (onClick)
        onClick(e.getPosition());
}

void Inspector::LabelBody::paint(juce::Graphics& g)
{
    if (onPaint)
        onPaint(g);
}

juce::String Inspector::LabelBody::getTooltip()
{
    // Asks the owner with the mouse position so that each header region can have its own tooltip.
    if (onTooltip)
        return onTooltip(getMouseXYRelative());
    return {};
}

// ---------------------------------------------------------------------------

Inspector::Inspector()
{
    addAndMakeVisible(body);
    // The lambdas capture this; the destructor clears them before members go away.
    body.onPaint = [this](juce::Graphics& g) { paintBody(g); };
    body.onClick = [this](juce::Point<int> p) { clickBody(p); };
    body.onTooltip = [this](juce::Point<int> p) { return tooltipAt(p); };
    setOpaque(true);
}

Inspector::~Inspector()
{
    // Cleared first so that no forwarded paint, click or tooltip can reach this object while its
    // members are being torn down.
    body.onPaint = nullptr;
    body.onClick = nullptr;
    body.onTooltip = nullptr;
    // Hands back the moved buttons and destroys the owned mirrors before the body itself is
    // destroyed.
    clearGroups();
    // What is left in the body (the main knobs) belongs to the panel.
    body.removeAllChildren();
}

std::vector<Knob*> Inspector::liveMainKnobs() const
{
    std::vector<Knob*> live;
    // Entries that have gone null, because their knob was deleted elsewhere, are skipped.
    for (const auto& knob : mainKnobs)
        if (knob != nullptr)
            live.push_back(knob.getComponent());
    return live;
}

void Inspector::setMainKnobs(const std::vector<juce::Component*>& knobs)
{
    // Only knobs still parented to the body are removed, so a knob the panel has already moved
    // elsewhere is left where it is.
    for (const auto& old : mainKnobs)
        if (old != nullptr && old->getParentComponent() == &body)
            body.removeChildComponent(old.getComponent());
    mainKnobs.clear();

    for (juce::Component* entry : knobs) {
        // Entries that are not knobs are ignored.
        auto* knob = dynamic_cast<Knob*>(entry);
        if (knob == nullptr)
            continue;
        mainKnobs.emplace_back(knob);
        // Every main knob is forced into the compact look.
        if (!knob->compact) {
            knob->compact = true;
            knob->repaint();
        }
        body.addAndMakeVisible(knob);
    }
    resized();
}

void Inspector::clearGroups()
{
    // Moved buttons belong to their groups and are only detached here, not deleted. The owned
    // mirrors are deleted when ownedControls is cleared.
    for (auto& state : groups)
        for (auto& button : state.movedButtons)
            if (button != nullptr && button->getParentComponent() == &body)
                body.removeChildComponent(button.getComponent());
    groups.clear();
    groupKnobs.clear();
    groupButtons.clear();
    ownedControls.clear();
}

void Inspector::setGroups(std::vector<Group> newGroups)
{
    clearGroups();

    // The accent for new choice knobs comes from the layer current at this call; a later layer
    // change does not recolour them.
    const juce::Colour accent(palette::layerColours[layerIndex(layer)]);
    for (auto& given : newGroups) {
        GroupState state;
        // Only groups whose component is an AdvancedGroup contribute controls. Any other group
        // still gets a header but has an empty body.
        if (auto* advanced = dynamic_cast<AdvancedGroup*>(given.group)) {
            for (const auto& row : advanced->rows) {
                for (juce::Component* control : row.controls) {
                    if (auto* combo = dynamic_cast<juce::ComboBox*>(control)) {
                        if (mirrorsAsChoiceKnob(readComboItems(*combo).texts)) {
                            auto knob = std::make_unique<ChoiceKnob>(*combo, row.label);
                            knob->accent = accent;
                            // Added hidden; layoutContent shows only the controls of the open
                            // group.
                            body.addChildComponent(knob.get());
                            state.knobs.push_back(knob.get());
                            groupKnobs.push_back(knob.get());
                            ownedControls.push_back(std::move(knob));
                        } else {
                            auto button = std::make_unique<ChoiceButton>(*combo, row.label);
                            button->setWantsKeyboardFocus(false);
                            button->refresh();
                            body.addChildComponent(button.get());
                            state.buttons.push_back(button.get());
                            groupButtons.push_back(button.get());
                            ownedControls.push_back(std::move(button));
                        }
                    } else if (auto* button = dynamic_cast<juce::Button*>(control)) {
                        const juce::String text = button->getButtonText();
                        const juce::String shortText = abbreviateButtonText(text);
                        // The full text moves to the tooltip unless the button already has one, so
                        // the shortened label can still be read in full.
                        if (shortText != text) {
                            if (button->getTooltip().isEmpty())
                                button->setTooltip(text);
                            button->setButtonText(shortText);
                        }
                        state.movedButtons.emplace_back(button);
                        body.addChildComponent(button);
                    }
                }
            }
        }
        state.group = std::move(given);
        groups.push_back(std::move(state));
    }

    // An open index that still fits is kept. One past the end falls back to the first group, or to
    // none when there are no groups.
    if (openGroup >= static_cast<int>(groups.size()))
        openGroup = groups.empty() ? -1 : 0;
    resized();
}

void Inspector::unbind()
{
    // Groups are cleared before knobs, which is the same order as the destructor.
    setGroups({});
    setMainKnobs({});
}

void Inspector::refresh()
{
    // Pulls current values from the combos into their mirrors; the relayout follows because button
    // widths can change.
    for (auto* knob : groupKnobs)
        knob->syncFromCombo();
    for (auto* button : groupButtons)
        button->refresh();
    resized();
}

// Three columns of 48 px knobs, each centred in a cell a third of w wide. Example: w 210 gives
// cell 70, and knob 4 lands in column 1, row 1 at x 6 + 70 + 11 = 87. Returns the y below the last
// row; 4 knobs take 2 rows.
int Inspector::layoutKnobGrid(const std::vector<Knob*>& knobs, int w, int y, const KnobMetrics& m, bool place)
{
    const int cellHeight = m.ringDiameter + m.captionHeight + m.valueHeight;
    const int cell = std::max(w / 3, 1);
    const int count = static_cast<int>(knobs.size());
    if (place) {
        for (int j = 0; j < count; ++j) {
            Knob* knob = knobs[static_cast<std::size_t>(j)];
            knob->setBounds(6 + cell * (j % 3) + (cell - 48) / 2, y + (j / 3) * (cellHeight + 7), 48,
                            cellHeight + 5);
            knob->setVisible(true);
        }
    }
    return y + (count + 2) / 3 * (cellHeight + 7);
}

// With place false this only measures and returns the content height, which resized uses to choose
// a size class and scale. With place true it also sets bounds and visibility, and the same
// arithmetic runs both ways so the two agree.
int Inspector::layoutContent(int w, int s, bool place)
{
    const KnobMetrics& m = knobMetricsOf(s);
    const int gap = m.gap;
    int y = 0;

    const std::vector<Knob*> knobs = liveMainKnobs();
    if (!knobs.empty()) {
        if (place)
            mainHeaderBounds = {6, 0, w, 22};
        // The header is 22 tall, the grid starts below it, and a 6 px margin follows.
        y = layoutKnobGrid(knobs, w, 22, m, place) + 6;
    } else if (place) {
        mainHeaderBounds = {};
    }

    for (std::size_t i = 0; i < groups.size(); ++i) {
        GroupState& state = groups[i];
        const bool open = static_cast<int>(i) == openGroup;
        if (place) {
            state.headerBounds = {6, y, w, 30};
            for (auto* knob : state.knobs)
                knob->setVisible(open);
            for (auto* button : state.buttons)
                button->setVisible(open);
            for (auto& button : state.movedButtons)
                if (button != nullptr)
                    button->setVisible(open);
        }
        // Each header takes 30 px plus a 4 px gap, whether the group is open or not.
        y += 34;
        if (!open)
            continue;

        y = layoutKnobGrid(std::vector<Knob*>(state.knobs.begin(), state.knobs.end()), w, y, m, place);

        // Choice buttons fill two columns, row by row: an odd count leaves the last row half full.
        const int columnWidth = (w - gap) / 2;
        const int buttonHeight = m.choiceButtonHeight;
        const int buttonCount = static_cast<int>(state.buttons.size());
        if (place)
            for (int k = 0; k < buttonCount; ++k)
                state.buttons[static_cast<std::size_t>(k)]->setBounds(
                    6 + (k % 2) * (columnWidth + gap), y + (k / 2) * (buttonHeight + gap), columnWidth, buttonHeight);
        y += (buttonCount + 1) / 2 * (buttonHeight + gap);

        const int smallHeight = m.smallButtonHeight;
        int x = 0;
        int line = 0;
        int lines = 0;
        for (auto& button : state.movedButtons) {
            if (button == nullptr)
                continue;
            // As wide as the text, its margins and the LED need in the font it
            // is painted with; every toggle keeps its LED.
            const int width = std::min(std::max(roleButtonWidth(*button), 36), w);
            // Flow layout. Example: w 200, gap 4 and widths 80, 80, 60 place the first two on one
            // line at x 0 and 84. The third would end at 228, so it wraps to a new line.
            if (x > 0 && x + width > w) {
                ++line;
                x = 0;
            }
            if (place)
                button->setBounds(x + 6, y + line * (smallHeight + gap), width, smallHeight);
            x += width + gap;
            lines = line + 1;
        }
        y += lines * (smallHeight + gap);
        y += 6;
    }
    return y;
}

void Inspector::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    int b = std::max(width, 1);
    const int c = std::max(b - 12, 1);

    // Size classes 0, 1 and 2 are tried in order, and the first whose content fits under the
    // header wins. When none fits, class 3 is used and the body is scaled below.
    int chosen = 3;
    for (int i = 0; i < 3; ++i) {
        if (height >= layoutContent(c, i, false) + headerHeight) {
            chosen = i;
            break;
        }
    }
    sizeClass = chosen;
    for (auto* knob : liveMainKnobs())
        setSizeClass(*knob, chosen);
    for (auto* knob : groupKnobs)
        setSizeClass(*knob, chosen);
    for (auto* button : groupButtons)
        setSizeClass(*button, chosen);

    headerBounds = {6, 4, c, 36};

    const int d = layoutContent(c, sizeClass, false);
    const int e = std::max(height - headerHeight, 1);
    double f = 1.0;
    // The scale is the share of the content that fits, never below minScale. The body is clipped
    // when even minScale is too large.
    if (e < d && d > 0)
        f = std::clamp(static_cast<double>(e) / static_cast<double>(d), static_cast<double>(minScale), 1.0);

    if (f < 1.0) {
        // About the body's own top-left, so it never slides over the header.
        const auto scale = static_cast<float>(f);
        body.setTransform(juce::AffineTransform::scale(scale, scale, 0.0f, static_cast<float>(headerHeight)));
        // The body is widened by the inverse scale so that once scaled it still spans the full
        // width. Example: width 300 at 0.8 becomes 375, laid out 363 wide.
        b = static_cast<int>(std::ceil(static_cast<double>(b) / f));
    } else {
        body.setTransform({});
    }

    // The final pass places the controls at the chosen class and width; the body is as tall as the
    // content.
    const int h = layoutContent(std::max(b - 12, 1), sizeClass, true);
    body.setBounds(0, headerHeight, b, h);
    body.repaint();
    repaint();
}

void Inspector::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(palette::plate));

    const int index = layerIndex(layer);
    // The icon is at most 22 px and centred vertically in the header; the title starts 8 px to its
    // right.
    const int side = std::min(headerBounds.getHeight(), 22);
    const juce::Rectangle<int> iconBox(headerBounds.getX(), headerBounds.getY() + headerBounds.getHeight() / 2 - side / 2,
                                       side, side);
    drawIcon(g, headerIcons[static_cast<std::size_t>(index)], iconBox.toFloat(), palette::layerColours[index]);

    g.setColour(juce::Colour(palette::text));
    g.setFont(uiFont(21.0f, true));
    g.drawText(title,
               juce::Rectangle<int>(headerBounds.getX() + side + 8, headerBounds.getY(),
                                    std::max(headerBounds.getWidth() - (side + 8), 0), headerBounds.getHeight()),
               juce::Justification::centredLeft, true);
}

void Inspector::paintBody(juce::Graphics& g)
{
    if (!mainHeaderBounds.isEmpty()) {
        const auto& r = mainHeaderBounds;
        const juce::Font font = mainKnobsFont();
        // The rule line starts 12 px after the measured label and runs to the right edge of the
        // header.
        const int textW = ceilWidth(font, mainKnobsLabel);
        g.setColour(juce::Colour(palette::lightAccent));
        g.setFont(font);
        g.drawText(mainKnobsLabel, juce::Rectangle<int>(r.getX(), r.getY(), textW + 8, r.getHeight()),
                   juce::Justification::centredLeft, false);
        g.setColour(juce::Colour(palette::outline));
        g.fillRect(r.getX() + textW + 12, r.getY() + r.getHeight() / 2, std::max(r.getWidth() - textW - 12, 0), 1);
    }

    const juce::Font titleFont = uiFont(12.0f, true);
    const juce::Font summaryFont = uiFont(10.0f, false);
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const GroupState& state = groups[i];
        const bool open = static_cast<int>(i) == openGroup;
        const auto& r = state.headerBounds;
        const int x = r.getX();
        const int y = r.getY();
        const int w = r.getWidth();
        const int h = r.getHeight();

        // Open groups get an accent outline; closed ones a transparent one.
        if (w > 0 && h > 0)
            fillPill(g, r.toFloat(), palette::control, open ? palette::accent : palette::transparent);

        drawIcon(g, groupIconKind(state.group.title),
                 juce::Rectangle<float>(static_cast<float>(x + 10), static_cast<float>(y) + static_cast<float>(h) / 2.0f - 8.0f,
                                        16.0f, 16.0f),
                 palette::accent);

        const int titleW = ceilWidth(titleFont, state.group.title);
        g.setColour(juce::Colour(palette::lightAccent));
        g.setFont(titleFont);
        g.drawText(state.group.title, juce::Rectangle<int>(x + 34, y, titleW + 4, h), juce::Justification::centredLeft,
                   false);

        // The chevron sits 15 px from the right edge; headers 20 px wide or less put it near the
        // left instead.
        const float cx = static_cast<float>(w > 20 ? x + w - 15 : x + 5);
        const float cy = static_cast<float>(y) + static_cast<float>(h) / 2.0f;
        juce::Path chevron;
        // A down-pointing chevron marks the open group and a right-pointing one a closed group.
        if (open) {
            chevron.startNewSubPath(cx - 4.0f, cy - 2.0f);
            chevron.lineTo(cx, cy + 2.0f);
            chevron.lineTo(cx + 4.0f, cy - 2.0f);
        } else {
            chevron.startNewSubPath(cx - 2.0f, cy - 4.0f);
            chevron.lineTo(cx + 2.0f, cy);
            chevron.lineTo(cx - 2.0f, cy + 4.0f);
        }
        g.setColour(juce::Colour(palette::dimText));
        g.strokePath(chevron, juce::PathStrokeType(1.5f));

        if (state.group.summary) {
            const juce::String summary = state.group.summary();
            if (summary.isNotEmpty()) {
                // The summary starts 10 px after the title and ends 26 px before the right edge.
                // That clears the chevron, which ends at 11 px from the edge. Narrow headers get
                // no room for it.
                const int summaryW = w <= 20 ? 0 : std::max(w - titleW - 70, 0);
                g.setColour(juce::Colour(palette::dimText));
                g.setFont(summaryFont);
                g.drawText(summary, juce::Rectangle<int>(x + titleW + 44, y, summaryW, h),
                           juce::Justification::centredRight, true);
            }
        }
    }
}

void Inspector::clickBody(juce::Point<int> p)
{
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (!groups[i].headerBounds.contains(p))
            continue;
        const int index = static_cast<int>(i);
        // Clicking the open header closes it, and clicking another header opens that one and
        // closes the previous one. The relayout then shows and hides the controls.
        openGroup = openGroup == index ? -1 : index;
        resized();
        return;
    }
}

juce::String Inspector::tooltipAt(juce::Point<int> p) const
{
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (!groups[i].headerBounds.contains(p))
            continue;
        const bool open = static_cast<int>(i) == openGroup;
        return juce::String(open ? "Click to close the group " : "Click to open the group ") + "\""
               + groups[i].group.title + "\". Only one group is open at a time.";
    }
    // Group headers are tested first; the main knobs header applies only when no group header
    // contains the point.
    if (mainHeaderBounds.contains(p))
        return "The main knobs of this layer. Drag a knob to change it, double-click to reset it, hold Shift for fine "
               "steps.";
    return {};
}

} // namespace qv::ui
