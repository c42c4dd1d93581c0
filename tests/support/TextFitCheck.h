#pragma once

// Checks that the texts a component tree draws fit the room their painters
// give them. drawnTexts walks every showing component under a root and asks a
// list of probes what each one draws: a probe knows one kind of component and
// returns its text lines as its painter sets them (text, font, box, how far
// the painter squeezes). textFault then measures each line: wider than its
// box (after the allowed squeeze), or drawn where the component or one of its
// parents cuts it off, is a fault; collidingTexts finds texts drawn over each
// other.
//
// The default probes know framework labels, buttons painted by the
// look-and-feel's role text, knobs (caption and value), the choice button,
// the segmented control, the labelled bar, the strum direction stack, the idea
// bar and its buttons, the chord palette and its tiles, the letter tile's
// cover and its canvas, the piano roll's lane captions, keyboard labels and
// the ruler's chord row, the clip bar's lock button and its drag handle, the
// value button and the shape-bend panel's title and captions. A
// widget that paints its own text gets a probe here next to them (linesProbe
// of the member function that hands out the lines its painter draws). The
// editor shell's widgets (built into the plug-in, not the interface library)
// have their own list, shellTextProbes, for tests that link the plug-in's
// code.

#include "ui/clip_editor/ClipBar.h"
#include "ui/clip_editor/PianoKeyboard.h"
#include "ui/clip_editor/PianoRollView.h"
#include "ui/clip_editor/RulerStrip.h"
#include "ui/clip_editor/ShapeBendPanel.h"
#include "ui/layer_panels/ChordPalette.h"
#include "ui/layer_panels/IdeaBar.h"
#include "ui/layer_panels/MelodyShapeTile.h"
#include "ui/shell/ComposeDock.h"
#include "ui/shell/ConfirmDialog.h"
#include "ui/shell/ControlBar.h"
#include "ui/shell/FollowButton.h"
#include "ui/shell/LogoMark.h"
#include "ui/shell/PartView.h"
#include "ui/toolkit/ButtonStyle.h"
#include "ui/toolkit/ChoiceButton.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Knob.h"
#include "ui/toolkit/LabeledBar.h"
#include "ui/toolkit/LedValueButton.h"
#include "ui/toolkit/LookAndFeel.h"
#include "ui/toolkit/SegmentedControl.h"
#include "ui/toolkit/TextFit.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <sstream>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace qv::test {

// One text line a component draws.
struct DrawnText {
    juce::Component* component = nullptr;
    ui::TextLine line;
};

// Appends the lines a component draws and returns true when it knows the
// component; returns false (and appends nothing) otherwise.
using TextProbe = std::function<bool(juce::Component&, std::vector<ui::TextLine>&)>;

// A framework label: the look-and-feel's label font in the area inside the
// border, on as many lines as fit its height.
inline bool probeLabel(juce::Component& c, std::vector<ui::TextLine>& out)
{
    auto* label = dynamic_cast<juce::Label*>(&c);
    if (label == nullptr)
        return false;
    if (label->isBeingEdited())
        return true;
    const juce::Font font = label->getLookAndFeel().getLabelFont(*label);
    const auto area = label->getBorderSize().subtractedFrom(label->getLocalBounds()).toFloat();
    const int lines = std::max(1, static_cast<int>(area.getHeight() / font.getHeight()));
    // A label that sets no squeeze of its own gets the framework's default.
    float scale = label->getMinimumHorizontalScale();
    if (scale <= 0.0f)
        scale = juce::Font::getDefaultMinimumHorizontalScaleFactor();
    if (lines == 1) {
        out.push_back({label->getText(), font, area, scale, label->getJustificationType()});
    } else {
        // The label's own size only: it does not step down.
        const auto layout = ui::layoutWords(label->getText(), font, area.getWidth(), lines, scale, font.getHeight());
        for (auto& line : ui::placeLines(layout, area, label->getJustificationType(), scale))
            out.push_back(line);
    }
    return true;
}

// A plain text or toggle button painted by the interface's look-and-feel:
// its role text. Button subclasses paint themselves and need probes of their
// own.
inline bool probeRoleButton(juce::Component& c, std::vector<ui::TextLine>& out)
{
    if (typeid(c) != typeid(juce::TextButton) && typeid(c) != typeid(juce::ToggleButton))
        return false;
    if (dynamic_cast<ui::QuorvandelLookAndFeel*>(&c.getLookAndFeel()) == nullptr)
        return false;
    out.push_back(ui::roleTextLine(static_cast<juce::Button&>(c), false));
    return true;
}

inline bool probeKnob(juce::Component& c, std::vector<ui::TextLine>& out)
{
    auto* knob = dynamic_cast<ui::Knob*>(&c);
    if (knob == nullptr)
        return false;
    for (auto& line : knob->captionLines())
        out.push_back(line);
    out.push_back(knob->valueLine());
    return true;
}

// A probe for a widget whose painter hands out its lines through a member
// function (empty when it draws no text).
template <typename Widget>
TextProbe linesProbe(std::vector<ui::TextLine> (Widget::*lines)() const)
{
    return [lines](juce::Component& c, std::vector<ui::TextLine>& out) {
        auto* widget = dynamic_cast<Widget*>(&c);
        if (widget == nullptr)
            return false;
        for (auto& line : (widget->*lines)())
            out.push_back(line);
        return true;
    };
}

// The keyboard's octave labels. A label whose row the scroll cuts at the top
// or bottom of the strip is cut with its row, as the grid beside it is: only
// labels of whole rows count.
inline bool probeKeyboardLabels(juce::Component& c, std::vector<ui::TextLine>& out)
{
    auto* keys = dynamic_cast<ui::PianoKeyboard*>(&c);
    if (keys == nullptr)
        return false;
    const auto strip = keys->getLocalBounds().toFloat();
    for (auto& line : keys->labelLines())
        if (strip.contains(line.box))
            out.push_back(line);
    return true;
}

// The ruler's chord row: the numerals and chord names of the blocks wholly
// inside the strip.
inline bool probeChordRow(juce::Component& c, std::vector<ui::TextLine>& out)
{
    auto* ruler = dynamic_cast<ui::RulerStrip*>(&c);
    if (ruler == nullptr)
        return false;
    for (auto& line : ruler->chordRowLines())
        out.push_back(line);
    return true;
}

inline std::vector<TextProbe> defaultTextProbes()
{
    // The letter tile's children are probed on their own; the tile itself
    // draws only its cover.
    return {probeLabel,
            probeRoleButton,
            probeKnob,
            linesProbe(&ui::ChoiceButton::textLines),
            linesProbe(&ui::SegmentedControl::labelLines),
            linesProbe(&ui::LabeledBar::textLines),
            linesProbe(&ui::StrumDirStack::labelLines),
            linesProbe(&ui::IdeaBar::textLines),
            linesProbe(&ui::IdeaBar::IconTextButton::textLines),
            linesProbe(&ui::ChordPalettePanel::textLines),
            linesProbe(&ui::ChordPalettePanel::Tile::textLines),
            probeChordRow,
            linesProbe(&ui::MelodyShapeBar::Tile::coverLines),
            linesProbe(&ui::MelodyShapeBar::Canvas::textLines),
            linesProbe(&ui::PianoRollView::captionLines),
            probeKeyboardLabels,
            linesProbe(&ui::ClipBar::IconTextButton::textLines),
            linesProbe(&ui::ClipDragHandle::textLines),
            linesProbe(&ui::LedValueButton::textLines),
            linesProbe(&ui::ShapeBendPanel::textLines)};
}

// The probes of the editor shell's widgets, after the default ones, for the
// tests that link the plug-in's code (the gallery's walk).
inline std::vector<TextProbe> shellTextProbes()
{
    auto probes = defaultTextProbes();
    for (TextProbe probe : {linesProbe(&ui::ComposeDock::ComposeButton::textLines),
                            linesProbe(&ui::ComposeDock::WideButton::textLines),
                            linesProbe(&ui::FollowButton::textLines), linesProbe(&ui::LogoMark::textLines),
                            linesProbe(&ui::ConfirmDialog::textLines),
                            linesProbe(&ui::ControlBar::PillCell::textLines),
                            linesProbe(&ui::PartView::textLines)})
        probes.push_back(std::move(probe));
    return probes;
}

// Every text line drawn under root (root included, shown or not: it stands
// for a window) by a visible component, as the first probe that knows the
// component reports it. Components without width or height draw nothing and
// are skipped with their children.
inline std::vector<DrawnText> drawnTexts(juce::Component& root,
                                         const std::vector<TextProbe>& probes = defaultTextProbes())
{
    std::vector<DrawnText> found;
    std::function<void(juce::Component&)> walk = [&](juce::Component& c) {
        if ((&c != &root && !c.isVisible()) || c.getWidth() <= 0 || c.getHeight() <= 0)
            return;
        std::vector<ui::TextLine> lines;
        for (const auto& probe : probes)
            if (probe(c, lines))
                break;
        for (auto& line : lines)
            if (line.text.trim().isNotEmpty())
                found.push_back({&c, line});
        for (auto* child : c.getChildren())
            walk(*child);
    };
    walk(root);
    return found;
}

// The part of a component that reaches the screen: its bounds cut by every
// parent's, in its own coordinates.
inline juce::Rectangle<float> visibleArea(const juce::Component& c)
{
    auto area = c.getLocalBounds().toFloat();
    for (auto* parent = c.getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        area = area.getIntersection(c.getLocalArea(parent, parent->getLocalBounds()).toFloat());
    return area;
}

// Where a line's glyphs go in its component: the font's height, centred in
// the box, across the text's width (at most the box's) where the
// justification puts it.
inline juce::Rectangle<float> textBand(const ui::TextLine& line)
{
    const float used = std::min(ui::textWidth(line.font, line.text.trim()), line.box.getWidth());
    float left = line.box.getX();
    if (line.justification.testFlags(juce::Justification::horizontallyCentred))
        left += (line.box.getWidth() - used) / 2.0f;
    else if (line.justification.testFlags(juce::Justification::right))
        left += line.box.getWidth() - used;
    const float height = line.font.getHeight();
    return {left, line.box.getCentreY() - height / 2.0f, used, height};
}


// What is wrong with a drawn text, or an empty text when it fits: its width
// (squeezed no further than the painter does) against its box, and its band
// against the visible part of its component.
inline std::string textFault(const DrawnText& drawn)
{
    const ui::TextLine& line = drawn.line;
    std::ostringstream fault;
    if (!ui::fitsAcross(line)) {
        fault << "is " << ui::textWidth(line.font, line.text.trim()) << " px wide at " << line.font.getHeight()
              << " px (squeezed to " << line.minScale << ") in a box " << line.box.getWidth() << " px wide";
        return fault.str();
    }
    constexpr float tolerance = 0.5f;
    const auto band = textBand(line);
    const auto visible = visibleArea(*drawn.component).expanded(tolerance);
    if (!visible.contains(band))
        fault << "is drawn at " << band.toString() << " where only " << visible.toString() << " is seen";
    return fault.str();
}

// Pairs of texts whose bands overlap on the screen (in root's coordinates,
// by more than a pixel either way): texts drawn over each other.
inline std::vector<std::pair<DrawnText, DrawnText>> collidingTexts(const std::vector<DrawnText>& texts,
                                                                  juce::Component& root)
{
    std::vector<juce::Rectangle<float>> bands;
    for (const auto& drawn : texts)
        bands.push_back(root.getLocalArea(drawn.component, textBand(drawn.line)));
    std::vector<std::pair<DrawnText, DrawnText>> collisions;
    for (std::size_t i = 0; i < texts.size(); ++i)
        for (std::size_t j = i + 1; j < texts.size(); ++j) {
            const auto overlap = bands[i].getIntersection(bands[j]);
            if (overlap.getWidth() > 1.0f && overlap.getHeight() > 1.0f)
                collisions.emplace_back(texts[i], texts[j]);
        }
    return collisions;
}

} // namespace qv::test
