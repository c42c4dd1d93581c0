/*
 * Draws and drives the strip above the note grid: a bar strip with bar numbers, beat ticks, the
 * loop range and the playhead, and below it a row of chord blocks coloured by harmonic function.
 * Mouse and key handlers work on a copy of `blocks` through the editor's chord-block functions and
 * report only changed results through onBlocksEdited, so the owner must hand the new list back. A
 * right-edge drag shows a preview through `resizePreview` until release. `displayBlocks` refreshes
 * the `displayed` list, which painting, hit testing and text layout all read. Block selection,
 * drag audition and the loop are reported through their own callbacks.
 */
#include "ui/clip_editor/RulerStrip.h"

#include "theory/ChordNames.h"
#include "theory/Harmony.h"
#include "ui/layer_panels/ChordPalette.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Painters.h"
#include "ui/toolkit/Palette.h"

#include <algorithm>
#include <cmath>

namespace qv::ui {

namespace {

// The bar strip runs from y 0 to 20, and the chord row starts below it; the row is 36 px tall in
// hit tests and block rectangles.
constexpr int barStripHeight = 20;
// A press within this distance of a block's right edge grabs the edge for resizing, before any
// body hit is tried.
constexpr double edgeReach = 7.000000001; // px around a block's right edge that grab it
constexpr int blockDragThreshold = 6;     // px before a pressed block is dragged
// Once the pointer has moved this far, the press stays a loop drag until release, even if the
// pointer comes back.
constexpr int loopDragThreshold = 4;      // px before a bar-strip press sets a loop
constexpr float numeralColumn = 26.0f;    // px of a block's text before the chord name, at least
constexpr float numeralGap = 4.0f;        // px between a numeral as wide as its column and the name

// The ids start at 1 because a dismissed juce::PopupMenu reports 0, which handleBlockMenuResult
// ignores.
enum BlockMenuItem { duplicateItem = 1, deleteItem, deleteLeaveGapItem, splitItem, joinItem, longerItem, shorterItem };

// Indexed by the root's semitones above the key, 0..11.
const char* const degreeNumerals[12] = {"I", "bII", "II", "bIII", "III", "IV", "#IV", "V", "bVI", "VI", "bVII", "VII"};

juce::Colour argb(std::uint32_t colour, float alpha)
{
    return colourAt(colour, alpha);
}

// Perceived brightness 0..1 of an opaque colour.
double brightness(std::uint32_t colour)
{
    // A weighted root-mean-square of the channels: white gives 1.0 and pure red gives about 0.49.
    const juce::Colour c(colour);
    const double r = c.getFloatRed(), gr = c.getFloatGreen(), b = c.getFloatBlue();
    return std::sqrt(0.241 * r * r + 0.691 * gr * gr + 0.068 * b * b);
}

// Whether the second character of a symbol is an accidental (UTF-8 aware).
int rootLength(const juce::String& symbol)
{
    // Returns the length of the root part of a symbol. It is 2 when the second character is a
    // sharp or flat sign, either Unicode or ASCII '#'/'b', and 1 otherwise. Symbols shorter than 2
    // are taken whole.
    if (symbol.length() < 2)
        return symbol.length();
    const juce::juce_wchar second = symbol[1];
    return (second == 0x266F || second == 0x266D || second == '#' || second == 'b') ? 2 : 1;
}

// The block split at its middle, taken to the nearest whole beat.
std::optional<std::vector<editor::ChordBlock>> splitBlock(std::vector<editor::ChordBlock> list, int32_t index)
{
    const auto block = list[static_cast<size_t>(index)];
    // Example: a block at 0 with length 4 splits at 2 into two 2-beat halves. A block at 0 with
    // length 1.5 gets m = round(0.75) = 1, which leaves a 0.5-beat second half, so no split is
    // made.
    const double m = std::round(block.start + block.length / 2.0);
    // Both halves must last at least one beat. The tolerance lets exact whole beats pass despite
    // rounding.
    if (m - block.start < 0.999999 || block.start + block.length - m < 0.999999)
        return std::nullopt;
    auto second = block;
    second.start = m;
    second.length = block.start + block.length - m;
    // Only the new second half has its octave reset to 0; the first half keeps the original
    // block's octave.
    second.octave = 0;
    list[static_cast<size_t>(index)].length = m - block.start;
    list.insert(list.begin() + index + 1, second);
    return list;
}

} // namespace

// Splits the symbol into a root in bold 15 px and the rest in 12 px just right of it. The rest's
// box is trimmed so it never starts beyond the area's width.
std::vector<TextLine> chordNameLines(const juce::String& symbol, juce::Rectangle<float> area)
{
    const int split = rootLength(symbol);
    const juce::String head = symbol.substring(0, split);
    const juce::String tail = symbol.substring(split);
    const juce::Font bold = uiFont(15.0f, true);
    std::vector<TextLine> lines{{head, bold, area, 1.0f, juce::Justification::centredLeft}};
    if (tail.isNotEmpty()) {
        // The root's width is rounded up plus 1 px; chordNameWidth uses the same arithmetic, so
        // measuring and drawing agree.
        const float headWidth = std::ceil(textWidth(bold, head)) + 1.0f;
        lines.push_back({tail, uiFont(12.0f, false), area.withTrimmedLeft(std::min(area.getWidth(), headWidth)), 1.0f,
                         juce::Justification::centredLeft});
    }
    return lines;
}

float chordNameWidth(const juce::String& symbol)
{
    const int split = rootLength(symbol);
    const juce::Font bold = uiFont(15.0f, true);
    const juce::String tail = symbol.substring(split);
    const float head = textWidth(bold, symbol.substring(0, split));
    // Without a tail, the head's width is returned unrounded; with one, it matches the rounded
    // offset where chordNameLines places the tail.
    return tail.isEmpty() ? head : std::ceil(head) + 1.0f + textWidth(uiFont(12.0f, false), tail);
}

void drawChordName(juce::Graphics& g, const juce::String& symbol, juce::Rectangle<float> area, juce::Colour main,
                   juce::Colour rest)
{
    const std::vector<TextLine> lines = chordNameLines(symbol, area);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        g.setFont(lines[i].font);
        g.setColour(i == 0 ? main : rest);
        // Only the lines after the first may end in an ellipsis, so the root always draws whole.
        g.drawText(lines[i].text, lines[i].box, lines[i].justification, i > 0);
    }
}

ChordBlockTexts chordBlockTexts(const editor::ChordBlock& block, double widthPx, int32_t key, bool flats)
{
    ChordBlockTexts texts;
    // Below 20 px a block gets no text at all. Unknown chords show only a question mark, and the
    // numeral needs 64 px or more.
    if (widthPx < 20.0)
        return texts;
    if (!block.known) {
        texts.question = true;
        return texts;
    }
    texts.symbol = theory::chordSymbol(block.chord(), flats);
    if (widthPx >= 64.0) {
        // The double modulo keeps the degree in 0..11 for roots below the key. Root 0 in key 7
        // gives ((0 - 7) % 12 + 12) % 12 = 5, which is "IV".
        const int degree = ((block.root - key) % 12 + 12) % 12;
        texts.numeral = theory::romanLabel(degreeNumerals[degree], block.type);
    }
    return texts;
}

std::uint32_t chordBlockFill(const editor::ChordBlock& block, int32_t key, theory::ScaleId scale)
{
    return functionColour(theory::harmonicFunction(block.chord(), key, scale));
}

RulerStrip::RulerStrip()
{
    setOpaque(true);
    setWantsKeyboardFocus(true);
}

RulerStrip::~RulerStrip() = default;

double RulerStrip::xOfBeat(double beat) const
{
    return (beat - view.scrollBeat) * view.pixelsPerBeat;
}

const std::vector<editor::ChordBlock>& RulerStrip::displayBlocks()
{
    // The list is rebuilt on each call. The returned reference stays valid only until the next
    // call, and the preview is shown in place of the real blocks while an edge drag runs.
    displayed = resizePreview ? *resizePreview : blocks;
    for (size_t i = 0; i + 1 < displayed.size(); ++i) {
        const double end = displayed[i].start + displayed[i].length;
        // A gap wider than 1e-6 beats is closed visually by stretching the earlier block to the
        // next block's start. Example: blocks at 0 (length 2) and at 4 display the first with
        // length 4, so a click in the gap hits the earlier block.
        if (displayed[i + 1].start - end > 1e-6)
            displayed[i].length = displayed[i + 1].start - displayed[i].start;
    }
    return displayed;
}

RulerStrip::BlockHit RulerStrip::hitTestChordRow(juce::Point<float> point)
{
    // Points above the row, more than 36 px into it, or over an empty list hit nothing.
    const double dy = point.y - barStripHeight;
    const auto& list = displayBlocks();
    if (dy < 0.0 || dy > 36.0 || list.empty())
        return {};
    BlockHit edge;
    double nearest = edgeReach;
    for (size_t i = 0; i < list.size(); ++i) {
        const double d = std::abs(xOfBeat(list[i].start + list[i].length) - point.x);
        // The nearest edge within reach wins. With `<=`, a later block at equal distance replaces
        // an earlier one, so the edge between two touching blocks belongs to the left block.
        if (d <= nearest) {
            nearest = d;
            edge = {2, static_cast<int32_t>(i)};
        }
    }
    // An edge hit (kind 2) takes precedence over the body (kind 1), so a press near a block's
    // right end resizes it instead of dragging it.
    if (edge.kind != 0)
        return edge;
    const double beat = beatAtX(point.x);
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].start - 1e-6 <= beat && beat < list[i].start + list[i].length - 1e-6)
            return {1, static_cast<int32_t>(i)};
    return {};
}

juce::Rectangle<float> RulerStrip::blockRect(int32_t index)
{
    const auto& list = displayBlocks();
    if (!editor::blockIndexIn(list, index))
        return {};
    const auto& b = list[static_cast<size_t>(index)];
    const double x1 = xOfBeat(b.start);
    // A block is always at least 1 px wide, even at extreme zoom-out or zero length.
    const double w = std::max(x1 + 1.0, xOfBeat(b.start + b.length)) - x1;
    return {static_cast<float>(x1), static_cast<float>(barStripHeight), static_cast<float>(w), 36.0f};
}

void RulerStrip::emitBlocksEdited(const editor::ChordBlockEdit& edit)
{
    // Unchanged edits are dropped here, so the owner only hears about real changes.
    if (edit.changed && onBlocksEdited)
        onBlocksEdited(edit.blocks, edit.dropped);
}

void RulerStrip::notifySelection()
{
    repaint();
    if (onSelectionChanged)
        onSelectionChanged(selection);
}

void RulerStrip::selectOnly(int32_t index)
{
    selection = {index};
    // A single selection also resets the shift-click anchor.
    selectionAnchor = index;
}

// -- block menu ---------------------------------------------------------------

juce::PopupMenu RulerStrip::blockMenu(int32_t index) const
{
    juce::PopupMenu menu;
    menu.addItem(duplicateItem, "Duplicate");
    menu.addItem(deleteItem, "Delete");
    menu.addItem(deleteLeaveGapItem, "Delete (leave a gap)");
    menu.addSeparator();
    menu.addItem(splitItem, "Split in two");
    // Join is only enabled when a following block exists.
    menu.addItem(joinItem, "Join with next", index >= 0 && index + 1 < static_cast<int32_t>(blocks.size()));
    menu.addItem(longerItem, "Make 2x longer");
    menu.addItem(shorterItem, "Make 1/2 length");
    return menu;
}

void RulerStrip::showBlockMenu(int32_t index)
{
    if (!editor::blockIndexIn(blocks, index))
        return;
    const auto target = localAreaToGlobal(blockRect(index)).toNearestInt();
    // The menu finishes asynchronously. The SafePointer makes the callback do nothing if the strip
    // is deleted meanwhile, and the index is checked again on return.
    juce::Component::SafePointer<RulerStrip> self(this);
    blockMenu(index).showMenuAsync(juce::PopupMenu::Options().withTargetScreenArea(target), [self, index](int id) {
        if (self != nullptr)
            self->handleBlockMenuResult(index, id);
    });
}

void RulerStrip::handleBlockMenuResult(int32_t index, int id)
{
    // The block list may have changed while the menu was open, so an index that is no longer valid
    // is ignored.
    if (!editor::blockIndexIn(blocks, index))
        return;
    const std::vector<int32_t> one{index};
    const auto& block = blocks[static_cast<size_t>(index)];
    switch (id) {
    // Every case computes a new list from `blocks` and hands it to emitBlocksEdited; `blocks`
    // itself is left for the owner to replace.
    case duplicateItem: emitBlocksEdited(editor::insertChordBlock(blocks, index + 1, block, clipLength)); break;
    case deleteItem: emitBlocksEdited(editor::removeChordBlock(blocks, index, true, clipLength)); break;
    case deleteLeaveGapItem: emitBlocksEdited(editor::removeChordBlock(blocks, index, false, clipLength)); break;
    case splitItem:
        if (auto split = splitBlock(blocks, index))
            emitBlocksEdited(editor::finishChordBlocks(blocks, std::move(*split), clipLength));
        break;
    case joinItem:
        if (index + 1 < static_cast<int32_t>(blocks.size())) {
            auto joined = blocks;
            const auto& next = joined[static_cast<size_t>(index) + 1];
            // The joined block reaches the next block's end, absorbing any gap between the two.
            joined[static_cast<size_t>(index)].length = next.start + next.length - block.start;
            joined.erase(joined.begin() + index + 1);
            emitBlocksEdited(editor::finishChordBlocks(blocks, std::move(joined), clipLength));
        }
        break;
    case longerItem: emitBlocksEdited(editor::scaleChordBlockLengths(blocks, one, 2.0, clipLength)); break;
    case shorterItem: emitBlocksEdited(editor::scaleChordBlockLengths(blocks, one, 0.5, clipLength)); break;
    default: break;
    }
}

// -- painting -----------------------------------------------------------------

void RulerStrip::paint(juce::Graphics& g)
{
    const float w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
    g.fillAll(juce::Colour(palette::panel));
    paintBarStrip(g);

    g.setColour(juce::Colour(palette::hover));
    g.fillRect(0.0f, static_cast<float>(barStripHeight), w, h - barStripHeight);
    // A disabled strip draws its chord row at 45% opacity.
    const bool enabled = isEnabled();
    if (chordRowActive)
        paintChordRow(g, enabled ? 1.0f : 0.45f);

    g.setColour(juce::Colour(palette::outline));
    // The line at y 19 separates the bar strip from the chord row; the last pixel row of the
    // component is also outlined.
    g.fillRect(0.0f, 19.0f, w, 1.0f);
    g.fillRect(0.0f, h - 1.0f, w, 1.0f);

    if (chordRowEditable())
        if (const auto range = chordgesture::dropHighlight(blocks, dropTarget, clipLength)) {
            const float x1 = static_cast<float>(xOfBeat(range->startBeat));
            g.setColour(juce::Colour(palette::accent));
            if (range->endBeat > range->startBeat) {
                const float bw = static_cast<float>(std::max(xOfBeat(range->startBeat) + 1.0,
                                                             xOfBeat(range->endBeat))) - x1;
                g.setColour(argb(palette::accent, 0.25f));
                g.fillRoundedRectangle(x1 + 1.0f, 22.0f, std::max(1.0f, bw - 2.0f), h - 24.0f, 5.0f);
                g.setColour(juce::Colour(palette::accent));
                g.drawRoundedRectangle(x1 + 1.5f, 22.5f, std::max(1.0f, bw - 3.0f), h - 25.0f, 5.0f, 1.5f);
            } else {
                g.fillRect(x1 - 1.0f, 21.0f, 2.0f, h - 22.0f);
            }
        }

    // The playhead is painted last so it lies over the blocks and the drop highlight; a negative
    // value hides it.
    if (playhead >= 0.0) {
        g.setColour(juce::Colour(palette::accent));
        g.fillRect(static_cast<float>(xOfBeat(playhead)) - 0.5f, 0.0f, 2.0f, h);
    }
}

void RulerStrip::paintBarStrip(juce::Graphics& g)
{
    const float w = static_cast<float>(getWidth());
    if (loop.active && loop.endBeat > loop.startBeat) {
        // The loop fill is clipped to the bar strip, so it never tints the chord row.
        juce::Graphics::ScopedSaveState clip(g);
        g.reduceClipRegion(0, 0, getWidth(), 19);
        const float x1 = static_cast<float>(xOfBeat(loop.startBeat));
        const float x2 = static_cast<float>(xOfBeat(loop.endBeat));
        g.setColour(argb(palette::accent, 0.22f));
        g.fillRect(x1, 0.0f, x2 - x1, static_cast<float>(barStripHeight));
        g.setColour(juce::Colour(palette::accent));
        g.fillRect(x1, 0.0f, 2.0f, static_cast<float>(barStripHeight));
        g.fillRect(x2 - 2.0f, 0.0f, 2.0f, static_cast<float>(barStripHeight));
    }

    const double from = view.scrollBeat;
    // The visible beat range is derived from the width. The 1e-9 guard avoids a division by zero
    // when the zoom is 0.
    const double to = view.scrollBeat + w / std::max(1e-9, view.pixelsPerBeat);
    g.setFont(uiFont(11.0f, false));
    for (const auto& line : editor::computeGridLines(from, to, beatsPerBar, gridStep, view.pixelsPerBeat, 6.0)) {
        const float x = static_cast<float>(xOfBeat(line.beat));
        if (line.level == editor::GridLevel::Beat) {
            g.setColour(argb(palette::caption, 0.22f));
            g.fillRect(x, 12.0f, 1.0f, 6.0f);
        } else if (line.level == editor::GridLevel::Bar) {
            g.setColour(argb(palette::caption, 0.45f));
            g.fillRect(x, 0.0f, 1.0f, 19.0f);
            // Bars are numbered from 1: with 4 beats per bar, the line at beat 8 is labelled 3.
            const auto bar = static_cast<long long>(std::llround(line.beat / beatsPerBar)) + 1;
            g.setColour(juce::Colour(palette::caption));
            g.drawText(juce::String(bar), juce::Rectangle<float>(x + 4.0f, 0.0f, 40.0f, 19.0f),
                       juce::Justification::centredLeft, false);
        }
    }
}

void RulerStrip::paintChordRow(juce::Graphics& g, float alpha)
{
    const float w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
    const float rowY = static_cast<float>(barStripHeight);
    const float clipX = static_cast<float>(xOfBeat(clipLength));
    // The area past the clip's end is shaded; when the clip end is scrolled off to the left, the
    // shading starts at 0.
    const float shadeX = std::max(0.0f, clipX);
    if (shadeX < w) {
        g.setColour(juce::Colour(palette::drawArea));
        g.fillRect(shadeX, rowY, w - shadeX, h - rowY);
    }
    const auto& list = displayBlocks();
    if (list.empty()) {
        if (!chordRowReadOnly) {
            g.setColour(argb(palette::dimText, alpha));
            g.setFont(uiFont(11.0f, false));
            g.drawText("Drag a chord here",
                       juce::Rectangle<float>(std::max(0.0f, static_cast<float>(xOfBeat(0.0))) + 8.0f, rowY, w,
                                              h - rowY),
                       juce::Justification::centredLeft, false);
        }
        return;
    }
    const float e = static_cast<float>(xOfBeat(list.back().start + list.back().length));
    // The "+" pill appears only in editable rows, when at least 14 px remain between the last
    // block and the clip end.
    if (!chordRowReadOnly && clipX - e >= 14.0f) {
        fillPill(g, {e + 2.0f, 24.0f, clipX - e - 3.0f, 28.0f},
                 argb(palette::control, std::min(1.0f, 0.5f * alpha)).getARGB(), 0);
        g.setColour(argb(palette::dimText, alpha));
        g.setFont(uiFont(13.0f, false));
        g.drawText("+", juce::Rectangle<float>(e + 2.0f, 23.0f, clipX - e - 3.0f, 30.0f), juce::Justification::centred,
                   false);
    }
    for (size_t i = 0; i < list.size(); ++i) {
        const double x1 = xOfBeat(list[i].start);
        const double x2 = xOfBeat(list[i].start + list[i].length);
        // Blocks wholly outside the component are skipped, using the same 1 px minimum width as
        // the drawing.
        if (std::max(x1 + 1.0, x2) < 0.0 || x1 > w)
            continue;
        paintBlock(g, list[i], static_cast<int32_t>(i), alpha);
    }
    // Grips last, so the next block's pill does not cover their right half.
    const int32_t soleSelected = selection.size() == 1 ? selection.front() : -1;
    if (editor::blockIndexIn(list, hoveredEdge))
        paintGrip(g, list[static_cast<size_t>(hoveredEdge)], alpha);
    // A sole selected block that is also hovered is skipped here, so its grip is not stroked
    // twice.
    if (soleSelected != hoveredEdge && editor::blockIndexIn(list, soleSelected))
        paintGrip(g, list[static_cast<size_t>(soleSelected)], alpha);
}

void RulerStrip::paintBlock(juce::Graphics& g, const editor::ChordBlock& block, int32_t index, float alpha)
{
    const double x1 = xOfBeat(block.start);
    const double w = std::max(x1 + 1.0, xOfBeat(block.start + block.length)) - x1;
    const float x = static_cast<float>(x1) + 0.5f;
    const float width = static_cast<float>(std::max(0.0, w - 1.0));

    // Unknown blocks never show as playing. The playing outline takes precedence over the
    // selection outline.
    const bool playing = block.known && block.start <= playhead && playhead < block.start + block.length;
    const bool selected = std::find(selection.begin(), selection.end(), index) != selection.end();

    std::uint32_t fill = palette::control;
    juce::Colour textColour(palette::text), secondary(palette::caption);
    if (block.known) {
        fill = chordBlockFill(block, key, scale);
        // Fills brighter than 0.55 get dark text; darker fills get white. The secondary text is
        // the same colour at 70%.
        textColour = juce::Colour(brightness(fill) > 0.55 ? palette::badgeText : palette::white);
        secondary = textColour.withAlpha(0.7f);
    }
    std::uint32_t outline = 0;
    if (playing)
        outline = argb(palette::accent, alpha).getARGB();
    else if (selected)
        outline = argb(palette::text, 0.8f * alpha).getARGB();
    fillPill(g, {x, 22.0f, width, 32.0f}, juce::Colour(fill).withMultipliedAlpha(alpha).getARGB(), outline);

    for (const BlockText& text : blockTexts(block)) {
        switch (text.kind) {
        case BlockText::Kind::question:
            g.setColour(argb(palette::dimText, alpha));
            break;
        case BlockText::Kind::root:
            g.setColour(textColour.withMultipliedAlpha(alpha));
            break;
        case BlockText::Kind::numeral:
        case BlockText::Kind::rest:
            g.setColour(secondary.withMultipliedAlpha(alpha));
            break;
        }
        // The root and "?" are drawn whole; the numeral and the rest end in an
        // ellipsis when they do not fit.
        const bool ellipsis = text.kind == BlockText::Kind::numeral || text.kind == BlockText::Kind::rest;
        g.setFont(text.line.font);
        g.drawText(text.line.text, text.line.box, text.line.justification, ellipsis);
    }
}

std::vector<RulerStrip::BlockText> RulerStrip::blockTexts(const editor::ChordBlock& block) const
{
    const double x1 = xOfBeat(block.start);
    const double w = std::max(x1 + 1.0, xOfBeat(block.start + block.length)) - x1;
    const float x = static_cast<float>(x1) + 0.5f;
    const float width = static_cast<float>(std::max(0.0, w - 1.0));
    const auto texts = chordBlockTexts(block, w, key, useFlats);
    // The text area is inset 10 px from the block's left and 6 px from its right, never negative.
    const juce::Rectangle<float> area(x + 10.0f, 22.0f, std::max(0.0f, std::max(0.0f, width - 10.0f) - 6.0f), 32.0f);
    std::vector<BlockText> out;
    if (texts.question) {
        out.push_back({BlockText::Kind::question, {"?", uiFont(13.0f, true), area, 1.0f, juce::Justification::centredLeft}});
        return out;
    }
    if (texts.symbol.empty())
        return out;
    const juce::String symbol = juce::String::fromUTF8(texts.symbol.c_str());
    auto symbolArea = area;
    if (!texts.numeral.empty()) {
        // The numeral's column is at least 26 px and as wide as the numeral
        // and a gap; the numeral shows only when the name still fits after it.
        const juce::String numeral = juce::String::fromUTF8(texts.numeral.c_str());
        const juce::Font font = uiFont(10.0f, false);
        // Example: a numeral 30 px wide gets a 34 px column, with the numeral in the first 30 px
        // and the name from 34 px. Short numerals still reserve 26 px.
        const float column = std::max(numeralColumn, std::ceil(textWidth(font, numeral)) + numeralGap);
        // The numeral is dropped whole rather than squeezing the chord name.
        if (column + chordNameWidth(symbol) <= area.getWidth()) {
            out.push_back({BlockText::Kind::numeral,
                           {numeral, font, area.withWidth(column - numeralGap), 1.0f, juce::Justification::centredLeft}});
            symbolArea = area.withTrimmedLeft(column);
        }
    }
    const std::vector<TextLine> name = chordNameLines(symbol, symbolArea);
    for (std::size_t i = 0; i < name.size(); ++i)
        out.push_back({i == 0 ? BlockText::Kind::root : BlockText::Kind::rest, name[i]});
    return out;
}

std::vector<TextLine> RulerStrip::chordRowLines()
{
    std::vector<TextLine> lines;
    if (!chordRowActive)
        return lines;
    const float w = static_cast<float>(getWidth());
    for (const auto& block : displayBlocks()) {
        const double x1 = xOfBeat(block.start);
        const double x2 = std::max(x1 + 1.0, xOfBeat(block.start + block.length));
        // Only blocks lying wholly inside the component contribute lines; partly visible ones are
        // skipped.
        if (x1 < 0.0 || x2 > w)
            continue;
        for (auto& text : blockTexts(block))
            lines.push_back(std::move(text.line));
    }
    return lines;
}

void RulerStrip::paintGrip(juce::Graphics& g, const editor::ChordBlock& block, float alpha)
{
    const double x1 = xOfBeat(block.start);
    const float xr = static_cast<float>(std::max(x1 + 1.0, xOfBeat(block.start + block.length)));
    juce::Path grip;
    // A horizontal double-headed arrow, 9 px wide, centred on the block's right edge at y 38.
    grip.startNewSubPath(xr - 4.5f, 38.0f);
    grip.lineTo(xr + 4.5f, 38.0f);
    grip.startNewSubPath(xr - 2.5f, 35.5f);
    grip.lineTo(xr - 4.5f, 38.0f);
    grip.lineTo(xr - 2.5f, 40.5f);
    grip.startNewSubPath(xr + 2.5f, 35.5f);
    grip.lineTo(xr + 4.5f, 38.0f);
    grip.lineTo(xr + 2.5f, 40.5f);
    g.setColour(argb(palette::lightAccent, 0.85f * alpha));
    g.strokePath(grip, juce::PathStrokeType(1.5f));
}

void RulerStrip::enablementChanged()
{
    repaint();
}

// -- mouse --------------------------------------------------------------------

void RulerStrip::mouseMove(const juce::MouseEvent& e)
{
    int32_t edge = -1;
    // The resize cursor and hover grip appear only over an edge of an editable chord row.
    if (chordRowEditable() && e.position.y >= barStripHeight) {
        const auto hit = hitTestChordRow(e.position);
        if (hit.kind == 2)
            edge = hit.index;
    }
    setMouseCursor(edge >= 0 ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::NormalCursor);
    // Repaints only when the hovered edge changes, not on every move.
    if (edge != hoveredEdge) {
        hoveredEdge = edge;
        repaint();
    }
}

void RulerStrip::mouseExit(const juce::MouseEvent&)
{
    if (hoveredEdge != -1) {
        hoveredEdge = -1;
        repaint();
    }
}

void RulerStrip::mouseDown(const juce::MouseEvent& e)
{
    dragMode = 0;
    // With the chord row hidden, the whole height acts as bar strip. A right click there does
    // nothing, and a left click arms a seek or loop drag from that beat.
    const bool inBarStrip = !chordRowActive || e.position.y < barStripHeight;
    if (inBarStrip) {
        if (!e.mods.isRightButtonDown()) {
            loopAnchor = std::max(0.0, beatAtX(e.position.x));
            pressed = true;
            moved = false;
        }
        return;
    }
    if (chordRowReadOnly)
        return;
    // Focus is taken before the enablement check, so a disabled row still receives keys, where
    // keyPressed applies its own check.
    grabKeyboardFocus();
    if (!isEnabled())
        return;
    const auto hit = hitTestChordRow(e.position);
    if (e.mods.isRightButtonDown()) {
        if (hit.kind != 0) {
            // A right click on a block or edge selects only that block before opening its menu.
            selectOnly(hit.index);
            notifySelection();
            showBlockMenu(hit.index);
        }
        return;
    }
    // Mode 1 is an edge resize, mode 2 a block press that may become a drag-and-drop, and mode 0
    // the bar strip.
    if (hit.kind == 2) {
        dragMode = 1;
        dragBlock = hit.index;
        return;
    }
    if (hit.kind == 0) {
        if (!selection.empty()) {
            selection.clear();
            notifySelection();
        }
        return;
    }
    // A shift click selects the whole index range between the anchor and the clicked block, and
    // keeps the anchor.
    if (e.mods.isShiftDown() && !selection.empty() && selectionAnchor >= 0) {
        selection.clear();
        for (int32_t i = std::min(hit.index, selectionAnchor); i <= std::max(hit.index, selectionAnchor); ++i)
            selection.push_back(i);
    } else {
        selectOnly(hit.index);
    }
    notifySelection();
    dragMode = 2;
    dragBlock = hit.index;
    dragStarted = false;
    // Pressing a block starts sounding its chord; mouseUp or the start of a drag sends the
    // matching release.
    if (onAuditionChord && editor::blockIndexIn(blocks, hit.index))
        onAuditionChord(blocks[static_cast<size_t>(hit.index)].chord(), true);
}

void RulerStrip::mouseDrag(const juce::MouseEvent& e)
{
    if (dragMode == 1) {
        if (!editor::blockIndexIn(blocks, dragBlock))
            return;
        double length = beatAtX(e.position.x) - blocks[static_cast<size_t>(dragBlock)].start;
        // The length snaps to the snap step unless Alt is held. It is then clamped to at least one
        // beat before the resize is tried.
        if (!e.mods.isAltDown() && snapStep > 1e-6)
            length = std::round(length / snapStep) * snapStep;
        auto edit = editor::resizeChordBlock(blocks, dragBlock, std::max(1.0, length), clipLength);
        // An unchanged resize clears the preview, so release commits nothing.
        if (edit.changed)
            resizePreview = std::move(edit.blocks);
        else
            resizePreview.reset();
        repaint();
        return;
    }
    if (dragMode == 2) {
        // The drag-and-drop starts once per press, after 6 px of travel and only inside a
        // DragAndDropContainer. Its description is "block:" followed by the block index.
        if (dragStarted || juce::roundToInt(e.getDistanceFromDragStart()) < blockDragThreshold
            || !editor::blockIndexIn(blocks, dragBlock))
            return;
        auto* container = juce::DragAndDropContainer::findParentDragContainerFor(this);
        if (container == nullptr)
            return;
        dragStarted = true;
        juce::Component::SafePointer<RulerStrip> self(this);
        if (onAuditionChord)
            onAuditionChord(blocks[static_cast<size_t>(dragBlock)].chord(), false);
        // The audition callback may delete the strip, so the drag only starts if the SafePointer
        // still holds it.
        if (self != nullptr)
            container->startDragging("block:" + juce::String(dragBlock), this, juce::ScaledImage(), false);
        return;
    }
    if (!pressed)
        return;
    if (!moved && std::abs(juce::roundToInt(e.position.x - e.mouseDownPosition.x)) < loopDragThreshold)
        return;
    moved = true;
    const double bar = beatsPerBar;
    const double b = loopAnchor;
    const double d = std::max(0.0, beatAtX(e.position.x));
    // The loop snaps outward to whole bars, and the epsilons keep exact bar lines from spilling
    // into the next bar. Example: 4 beats per bar, anchor 5, pointer at 10.5: start = floor(1.25)
    // * 4 = 4, lastEnd = ceil(2.625) * 4 = 12, giving 4..12.
    const double firstBar = std::floor(std::min(d, b) / bar + 1e-9);
    const double lastEnd = std::ceil(std::max(d, b) / bar - 1e-9) * bar;
    const double start = firstBar * bar;
    const double oneBar = start + bar;
    // The loop is at least one bar and ends no later than the content's end, unless the content is
    // shorter than that one bar. With content of 10 beats, the loop 4..12 becomes 4..10.
    loop = {true, start, std::min(std::max(lastEnd, oneBar), std::max(oneBar, view.contentBeats))};
    if (onLoopChanged)
        onLoopChanged(loop);
    repaint();
}

void RulerStrip::mouseUp(const juce::MouseEvent& e)
{
    if (dragMode == 1) {
        if (resizePreview) {
            auto preview = std::move(*resizePreview);
            resizePreview.reset();
            // The committed preview is reported with 0 dropped blocks, bypassing
            // emitBlocksEdited's change check; the preview exists only when the resize changed
            // something.
            if (onBlocksEdited)
                onBlocksEdited(preview, 0);
        }
    } else if (dragMode == 2) {
        if (!dragStarted && editor::blockIndexIn(blocks, dragBlock) && onAuditionChord)
            onAuditionChord(blocks[static_cast<size_t>(dragBlock)].chord(), false);
    } else if (pressed && !moved && onSeek) {
        // A click in the bar strip without a drag seeks to the nearest whole beat, or to the exact
        // beat with Alt held.
        const double beat = e.mods.isAltDown() ? loopAnchor : std::round(loopAnchor);
        onSeek(std::max(0.0, beat));
    }
    // All press state is cleared after every release, whatever the mode was.
    dragStarted = false;
    pressed = false;
    moved = false;
    dragMode = 0;
    repaint();
}

void RulerStrip::mouseDoubleClick(const juce::MouseEvent& e)
{
    if (!chordRowEditable() || e.position.y < barStripHeight)
        return;
    const auto hit = hitTestChordRow(e.position);
    // Double-clicking a block's right edge sets its length to one bar, and never below one beat.
    if (hit.kind == 2)
        emitBlocksEdited(editor::resizeChordBlock(blocks, hit.index, std::max(1.0, beatsPerBar), clipLength));
}

// -- keys ---------------------------------------------------------------------

bool RulerStrip::keyPressed(const juce::KeyPress& press)
{
    if (!chordRowEditable())
        return false;
    const auto mods = press.getModifiers();
    const bool plain = !mods.isShiftDown() && !mods.isCtrlDown() && !mods.isAltDown() && !mods.isCommandDown();
    const auto code = press.getKeyCode();
    const auto typed = press.getTextCharacter();
    const bool left = code == juce::KeyPress::leftKey && plain;
    const bool right = code == juce::KeyPress::rightKey && plain;
    const bool up = code == juce::KeyPress::upKey && plain;
    const bool down = code == juce::KeyPress::downKey && plain;
    // The bracket keys are matched by the typed character, so any modifier that still types them
    // works.
    const bool shorter = typed == '[';
    const bool longer = typed == ']';
    // Shift is allowed with Delete and Backspace: with it the removed blocks leave a gap, and
    // without it the following blocks close it, as in the menu's two delete items.
    const bool remove = (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
                        && !mods.isCtrlDown() && !mods.isAltDown() && !mods.isCommandDown();
    // Other keys, and any key over an empty row, return false so the press travels on to the
    // parents.
    if (!(left || right || up || down || shorter || longer || remove) || blocks.empty())
        return false;

    const auto last = static_cast<int32_t>(blocks.size()) - 1;
    if (left || right) {
        // With no selection, Left selects the last block and Right the first. Otherwise the step
        // is taken from the lowest selected index and clamped to the list.
        int32_t target = left ? last : 0;
        if (!selection.empty()) {
            const int32_t lowest = *std::min_element(selection.begin(), selection.end());
            target = left ? std::max(0, lowest - 1) : std::min(last, lowest + 1);
        }
        selectOnly(target);
        notifySelection();
    } else if (up || down) {
        emitBlocksEdited(editor::shiftChordOctave(blocks, selection, up ? 1 : -1, clipLength));
    } else if (shorter || longer) {
        if (selection.size() == 1 && editor::blockIndexIn(blocks, selection.front())) {
            // The bracket keys change a single selected block's length by the snap step, or by one
            // beat when snapping is off.
            const double step = snapStep > 1e-6 ? snapStep : 1.0;
            const auto& block = blocks[static_cast<size_t>(selection.front())];
            emitBlocksEdited(editor::resizeChordBlock(blocks, selection.front(),
                                                      block.length + (longer ? step : -step), clipLength));
        }
    } else {
        emitBlocksEdited(editor::removeChordBlocks(blocks, selection, !mods.isShiftDown(), clipLength));
    }
    // A recognised key counts as used even if its edit changed nothing.
    return true;
}

} // namespace qv::ui
