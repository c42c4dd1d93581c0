#include "ui/clip_editor/NoteGridView.h"

#include "plugin/MusicalTime.h"
#include "ui/clip_editor/AlignmentLinks.h"
#include "ui/toolkit/Icons.h"
#include "ui/toolkit/Painters.h"
#include "ui/toolkit/Palette.h"

#include <algorithm>
#include <cmath>

namespace qv::ui {

namespace {

// Colours of the grid (ARGB).
constexpr std::uint32_t background = palette::drawArea;
constexpr std::uint32_t rowShade = 0x38000000u;      // rows out of the scale, or black keys
constexpr std::uint32_t rowSeparator = 0x0DFFFFFFu;
constexpr std::uint32_t barLine = 0x24FFFFFFu;
constexpr std::uint32_t gridLine = 0x0DFFFFFFu;
constexpr std::uint32_t bassGhost = 0x4DFF6F95u;     // the bass layer's ghosts are stronger
constexpr std::uint8_t ghostAlpha = 0x29;            // every other layer's ghosts
constexpr std::uint32_t pastEndShade = 0x8C24242Eu;
constexpr std::uint32_t pastEndLine = 0xFF0E0E10u;
constexpr std::uint32_t selectedOutline = palette::text;
constexpr std::uint32_t outOfScaleOutline = palette::amber;
constexpr std::uint32_t plainOutline = 0x59000000u;
constexpr std::uint32_t velocityBar = 0x730E0E10u;
constexpr std::uint32_t lockHatch = 0x470E0E10u;
constexpr std::uint32_t lockBar = palette::accent;
constexpr std::uint32_t padlock = palette::badgeText;
constexpr std::uint32_t eraseOutline = palette::amber;
constexpr std::uint32_t brushOutline = palette::accent;
constexpr std::uint32_t editedMark = 0x8C8A6BFFu;
constexpr std::uint8_t linkAlpha = 0xD9;
constexpr std::uint32_t linkAnchor = palette::accent;
constexpr std::uint32_t marqueeFill = 0x408A6BFFu;
constexpr std::uint32_t marqueeOutline = palette::accent;
constexpr std::uint32_t magnetLine = palette::accent;
constexpr std::uint32_t glueOutline = palette::accent;
constexpr std::uint32_t knifeLine = 0xFFFF4272u;
constexpr std::uint32_t knifeCut = palette::amber;
constexpr std::uint32_t playheadColour = palette::accent;
constexpr std::uint32_t dropFill = 0x298A6BFFu;
constexpr std::uint32_t dropEdge = 0x8C8A6BFFu;
constexpr std::uint32_t insertionBar = 0xCC8A6BFFu;

// Pitch classes of the black keys, shaded when no scale is shown.
constexpr uint16_t blackKeyMask = 0x54A;
// Grid lines closer than this many pixels give way to coarser ones.
constexpr double minGridSpacing = 6.0;
// A note darkens toward black by up to this share as its velocity falls.
constexpr float velocityDarkening = 0.38f;
// Share by which a dim note moves toward the background.
constexpr float dimBlend = 0.35f;
// Padlock of a locked note: shown from this size on, in a square of this side.
constexpr double padlockMinWidth = 23.0;
constexpr double padlockMinHeight = 12.0;
constexpr float padlockSide = 10.0f;
// Alignment links: dash pattern, target ring and anchor disc.
constexpr float linkDash[2] = {4.0f, 4.0f};
constexpr float linkRing = 8.0f;
constexpr float linkAnchorDisc = 4.0f;

juce::Colour colour(std::uint32_t argb)
{
    return juce::Colour(argb);
}

std::uint32_t withAlpha(std::uint32_t argb, std::uint8_t alpha)
{
    return (argb & 0x00FFFFFFu) | (static_cast<std::uint32_t>(alpha) << 24);
}

std::uint32_t layerColour(int layer)
{
    return palette::layerColours[std::clamp(layer, 0, 3)];
}

float f(double v)
{
    return static_cast<float>(v);
}

int32_t clampVelocity(int32_t v)
{
    return std::clamp(v, 1, 127);
}

} // namespace

NoteGridView::NoteGridView()
{
    setOpaque(true);
    setWantsKeyboardFocus(true);
}

NoteGridView::~NoteGridView() = default;

void NoteGridView::resized()
{
    view.width = std::max(1.0, static_cast<double>(getWidth()));
    view.height = std::max(1.0, static_cast<double>(getHeight()));
    view.clamp();
    if (onViewChanged)
        onViewChanged(view);
}

void NoteGridView::cancelGesture()
{
    pointerGesture = {};
    resetToolGesture();
    repaint();
}

void NoteGridView::resetToolGesture()
{
    const GridTool tool = toolGesture.tool;
    toolGesture = {};
    toolGesture.tool = tool;
    toolGesture.startTool = tool;
}

void NoteGridView::updateToolCursor()
{
    if (!toolMode) {
        setMouseCursor(juce::MouseCursor::NormalCursor);
        return;
    }
    const bool crosshair = toolGesture.tool == GridTool::Draw || toolGesture.tool == GridTool::Slice;
    setMouseCursor(crosshair ? juce::MouseCursor::CrosshairCursor : juce::MouseCursor::PointingHandCursor);
}

void NoteGridView::invalidateIndex()
{
    index.builtFrom = NoteIntervalIndex::kStale;
    repaint();
}

void NoteGridView::refreshIndex()
{
    if (model != nullptr)
        index.refresh(*model);
}

NoteHit NoteGridView::hitTestNote(double x, double y) const
{
    return index.hitTest(view, rows, x, y);
}

std::vector<uint32_t> NoteGridView::notesInRange(double a, double b, int32_t p, int32_t q) const
{
    return index.notesInRange(a, b, p, q);
}

bool NoteGridView::isOutOfScale(int32_t pitch) const
{
    const int pitchClass = ((pitch % 12) + 12) % 12;
    return tools.scaleShading && tools.scaleMask != 0 && ((tools.scaleMask >> pitchClass) & 1u) == 0;
}

int NoteGridView::rowOfPitch(int32_t pitch) const
{
    // The rows descend, so the halving search runs with the order reversed.
    const auto it = std::lower_bound(rows.begin(), rows.end(), pitch, std::greater<>());
    return it != rows.end() && *it == pitch ? static_cast<int>(it - rows.begin()) : -1;
}

double NoteGridView::beatX(double beat) const
{
    return (beat - view.scrollBeat) * view.pixelsPerBeat;
}

void NoteGridView::drawNote(juce::Graphics& g, const NoteEvent& note, NoteDrawState state, double startShift,
                            int32_t pitchShift, double lengthShift) const
{
    const int row = rowOfPitch(note.pitch + pitchShift);
    if (row < 0)
        return;
    const double w = std::max(1.0, std::max(kMinNoteBeats, note.length + lengthShift) * view.pixelsPerBeat);
    const double x = beatX(note.start + startShift);
    const double h = view.rowHeight;
    const double y = (row - view.scrollRow) * h;
    if (x + w < 0.0 || x > view.width || y + h < 0.0 || y > view.height)
        return;

    const std::uint32_t base = layerColour(layerIndex(tools.openLayer));
    const int32_t v = clampVelocity(note.velocity);
    const bool dim = note.muted || note.ghost || state == NoteDrawState::Source;
    const std::uint32_t fill = dim ? blendColour(base, background, dimBlend)
                                   : blendColour(base, 0xFF000000u, (1.0f - f(v) / 127.0f) * velocityDarkening);
    const float corner = f(std::min(3.0, h / 2.0));
    g.setColour(colour(fill));
    g.fillRoundedRectangle(f(x), f(y), f(w), f(h), corner);

    const bool highlighted = state == NoteDrawState::Selected || state == NoteDrawState::Preview;
    if (highlighted || isOutOfScale(note.pitch + pitchShift)) {
        g.setColour(colour(highlighted ? selectedOutline : outOfScaleOutline));
        g.drawRoundedRectangle(f(x + 0.75), f(y + 0.75), f(std::max(0.0, w - 1.5)), f(std::max(0.0, h - 1.5)), corner,
                               1.5f);
    } else {
        g.setColour(colour(plainOutline));
        g.drawRoundedRectangle(f(x + 0.5), f(y + 0.5), f(std::max(0.0, w - 1.0)), f(std::max(0.0, h - 1.0)), corner,
                               1.0f);
    }

    if (state == NoteDrawState::Preview)
        return;
    if (h >= 10.0 && w >= 6.0) {
        g.setColour(colour(velocityBar));
        g.fillRect(f(x + 1.0), f(y + h - 3.0), f(v * (w - 2.0) / 127.0), 2.0f);
    }
    if (note.locked && w >= 3.0 && h >= 3.0) {
        {
            juce::Graphics::ScopedSaveState saved(g);
            g.reduceClipRegion(juce::Rectangle<double>(x, y, w, h).toFloat().getSmallestIntegerContainer());
            g.setColour(colour(lockHatch));
            for (double xx = x - h; xx < x + w; xx += 5.0)
                g.drawLine(f(xx), f(y + h), f(xx + h), f(y), 1.0f);
        }
        g.setColour(colour(lockBar));
        g.fillRect(f(x), f(y), f(std::min(3.0, w)), f(h));
        if (h >= padlockMinHeight && w >= padlockMinWidth)
            drawIcon(g, icon::lockClosed, {f(x + 6.0), f(y + h / 2.0 - 5.0), padlockSide, padlockSide}, padlock);
    }
}

void NoteGridView::paint(juce::Graphics& g)
{
    g.fillAll(colour(background));
    if (model == nullptr || rows.empty())
        return;
    refreshIndex();
    paintRows(g);
    paintGridLines(g);
    paintGhostNotes(g);
    paintPastEnd(g);
    paintNotes(g);
    paintEditedMarkers(g);
    paintAlignmentLinks(g);
    paintPointerPreviews(g);
    paintToolPreviews(g);
    paintPlayhead(g);
    paintDropHighlight(g);
}

void NoteGridView::paintRows(juce::Graphics& g) const
{
    const int count = std::min(view.rowCount, static_cast<int32_t>(rows.size()));
    if (count <= 0)
        return;
    const double h = view.rowHeight;
    const int first = std::clamp(static_cast<int>(std::floor(view.scrollRow)), 0, count - 1);
    const int last = std::clamp(static_cast<int>(std::ceil(view.scrollRow + view.height / h)) - 1, 0, count - 1);
    const bool byScale = tools.scaleShading && tools.scaleMask != 0;
    const uint16_t shadedClasses = byScale ? static_cast<uint16_t>(~tools.scaleMask) : blackKeyMask;
    const float width = f(view.width);
    for (int r = first; r <= last; ++r) {
        const double y = (r - view.scrollRow) * h;
        const int pitchClass = ((rows[static_cast<size_t>(r)] % 12) + 12) % 12;
        g.setColour(colour(background));
        g.fillRect(0.0f, f(y), width, f(h));
        if ((shadedClasses >> pitchClass) & 1u) {
            g.setColour(colour(rowShade));
            g.fillRect(0.0f, f(y), width, f(h));
        }
        g.setColour(colour(rowSeparator));
        g.fillRect(0.0f, f(y + h - 1.0), width, 1.0f);
    }
}

void NoteGridView::paintGridLines(juce::Graphics& g) const
{
    const double from = view.scrollBeat;
    const double to = view.scrollBeat + view.width / view.pixelsPerBeat;
    for (const editor::GridLine& line :
         editor::computeGridLines(from, to, tools.beatsPerBar, tools.gridStep, view.pixelsPerBeat, minGridSpacing)) {
        g.setColour(colour(line.level == editor::GridLevel::Bar ? barLine : gridLine));
        g.fillRect(f(beatX(line.beat)), 0.0f, 1.0f, f(view.height));
    }
}

void NoteGridView::paintGhostNotes(juce::Graphics& g) const
{
    if (!layerClips)
        return;
    const LayerClipRefs clips = layerClips();
    const double h = view.rowHeight;
    const float corner = f(std::min(5.0, h / 2.0));
    for (int layer = 0; layer < kNumLayers; ++layer) {
        const Clip* clip = clips[static_cast<size_t>(layer)];
        if (layer == layerIndex(tools.openLayer) || clip == nullptr)
            continue;
        g.setColour(colour(layer == layerIndex(LayerId::Bass) ? bassGhost
                                                               : withAlpha(layerColour(layer), ghostAlpha)));
        for (const NoteEvent& n : (*clip)->notes) {
            const int row = rowOfPitch(n.pitch);
            if (row < 0)
                continue;
            const double w = std::max(1.0, std::max(kMinNoteBeats, n.length) * view.pixelsPerBeat);
            const double x = beatX(n.start);
            const double y = (row - view.scrollRow) * h;
            if (x + w < 0.0 || x > view.width || y + h < 0.0 || y > view.height)
                continue;
            g.fillRoundedRectangle(f(x), f(y), f(w), f(h), corner);
        }
    }
}

void NoteGridView::paintPastEnd(juce::Graphics& g) const
{
    const double x = beatX(model->data()->length);
    if (!(x < view.width))
        return;
    const double from = std::max(0.0, x);
    g.setColour(colour(pastEndShade));
    g.fillRect(f(from), 0.0f, f(view.width - from), f(view.height));
    g.setColour(colour(pastEndLine));
    g.fillRect(f(x), 0.0f, 1.0f, f(view.height));
}

void NoteGridView::paintNotes(juce::Graphics& g) const
{
    const bool movingSelection = !toolMode && pointerGesture.kind == PointerGesture::kMove &&
                                 pointerGesture.started && !pointerGesture.copy;
    const bool brushing = toolGesture.kind == ToolGesture::kBrush;
    const auto& touched = toolGesture.touchedIds;
    const double h = view.rowHeight;
    for (const editor::NoteEntry& e : model->data()->notes) {
        NoteDrawState state = NoteDrawState::Normal;
        if (selection != nullptr && selection->contains(e.id))
            state = movingSelection ? NoteDrawState::Source : NoteDrawState::Selected;
        drawNote(g, e.note, state);

        if (!brushing || !std::binary_search(touched.begin(), touched.end(), e.id))
            continue;
        const int row = rowOfPitch(e.note.pitch);
        if (row < 0)
            continue;
        const double w = std::max(1.0, std::max(kMinNoteBeats, e.note.length) * view.pixelsPerBeat);
        const double x = beatX(e.note.start);
        const double y = (row - view.scrollRow) * h;
        g.setColour(colour(toolGesture.tool == GridTool::Erase ? eraseOutline : brushOutline));
        g.drawRect(juce::Rectangle<double>(x - 1.0, y - 1.0, std::max(0.0, w + 2.0), std::max(0.0, h + 2.0)).toFloat(),
                   2.0f);
    }
}

void NoteGridView::paintEditedMarkers(juce::Graphics& g) const
{
    const double h = view.rowHeight;
    g.setColour(colour(editedMark));
    for (const editor::NoteEntry& e : model->data()->notes) {
        const NoteEvent& n = e.note;
        if (!n.edited || n.locked || n.ghost || n.muted)
            continue;
        const int row = rowOfPitch(n.pitch);
        if (row < 0)
            continue;
        const double w = std::max(1.0, std::max(kMinNoteBeats, n.length) * view.pixelsPerBeat);
        const double x = beatX(n.start);
        const double y = (row - view.scrollRow) * h;
        if (x + w <= 0.0 || x >= view.width || y + h <= 0.0 || y >= view.height || w < 4.0 || h < 3.0)
            continue;
        for (double yy = y; yy < y + h; yy += 5.0)
            g.fillRect(f(x), f(yy), 2.0f, f(std::min(3.0, y + h - yy)));
    }
}

void NoteGridView::paintAlignmentLinks(juce::Graphics& g) const
{
    if (!layerClips || selection == nullptr || selection->ids().size() != 1 ||
        pointerGesture.kind != PointerGesture::kNone || layerIndex(tools.openLayer) >= kNumLayers)
        return;
    const editor::NoteEntry* entry = model->findNote(selection->ids().front());
    if (entry == nullptr)
        return;
    const NoteEvent& anchor = entry->note;
    if (anchor.ghost || !(anchor.locked || (anchor.edited && !anchor.muted)))
        return;
    const std::vector<AlignmentTarget> targets = findAlignmentTargets(anchor, layerClips(), tools.openLayer);
    if (targets.empty())
        return;
    const auto rect = view.noteRect(rows, anchor.start, std::max(kMinNoteBeats, anchor.length), anchor.pitch);
    if (!rect)
        return;

    juce::Graphics::ScopedSaveState saved(g);
    g.reduceClipRegion(getLocalBounds());
    const juce::Point<float> from(f(rect->x), f(rect->y + rect->height / 2.0));
    for (const AlignmentTarget& t : targets) {
        const int row = rowOfPitch(t.pitch);
        if (row < 0)
            continue;
        const juce::Point<float> to(f(beatX(t.start)), f((row - view.scrollRow) * view.rowHeight + view.rowHeight / 2.0));
        g.setColour(colour(withAlpha(layerColour(layerIndex(t.layer)), linkAlpha)));
        if (from.getDistanceFrom(to) >= 0.1f)
            g.drawDashedLine({from, to}, linkDash, 2, 1.0f);
        g.drawEllipse(to.x - linkRing / 2.0f, to.y - linkRing / 2.0f, linkRing, linkRing, 1.5f);
    }
    fillCircle(g, from.x, from.y, linkAnchorDisc, linkAnchor);
}

void NoteGridView::paintPointerPreviews(juce::Graphics& g) const
{
    const PointerGesture& p = pointerGesture;
    if (toolMode || !p.started || p.kind == PointerGesture::kNone)
        return;

    if (p.kind == PointerGesture::kMove && selection != nullptr) {
        for (const uint32_t id : selection->ids())
            if (const editor::NoteEntry* e = model->findNote(id))
                drawNote(g, e->note, NoteDrawState::Preview, p.beatDelta, p.pitchDelta, 0.0);
    } else if (p.kind == PointerGesture::kResize && selection != nullptr) {
        double factor = 1.0;
        if (p.proportional) {
            const editor::NoteEntry* anchor = model->findNote(p.anchorId);
            if (anchor != nullptr && anchor->note.length > 0.0)
                factor = (p.resizeDelta + anchor->note.length) / anchor->note.length;
        }
        for (const uint32_t id : selection->ids()) {
            const editor::NoteEntry* e = model->findNote(id);
            if (e == nullptr || e->note.locked)
                continue;
            const double d = p.proportional ? e->note.length * factor - e->note.length : p.resizeDelta;
            if (p.leftEdge)
                drawNote(g, e->note, NoteDrawState::Preview, d, 0, -d);
            else
                drawNote(g, e->note, NoteDrawState::Preview, 0.0, 0, d);
        }
    } else if (p.kind == PointerGesture::kMarquee) {
        const double x0 = beatX(p.marqueeBeats[0]);
        const double x1 = beatX(p.marqueeBeats[1]);
        const double y0 = (editor::rowOfPitch(rows, p.marqueePitches[1]) - view.scrollRow) * view.rowHeight;
        const double y1 = (editor::rowOfPitch(rows, p.marqueePitches[0]) + 1 - view.scrollRow) * view.rowHeight;
        const auto box = juce::Rectangle<double>(x0, y0, std::max(1.0, x1 - x0), std::max(1.0, y1 - y0)).toFloat();
        g.setColour(colour(marqueeFill));
        g.fillRect(box);
        g.setColour(colour(marqueeOutline));
        g.drawRect(box, 1.0f);
    }

    if ((p.kind == PointerGesture::kMove || p.kind == PointerGesture::kResize) && p.snap.kind == SnapResult::kMagnet) {
        g.setColour(colour(magnetLine));
        g.fillRect(f(beatX(p.snap.target)), 0.0f, 1.0f, f(view.height));
    }
}

void NoteGridView::paintToolPreviews(juce::Graphics& g) const
{
    const ToolGesture& t = toolGesture;
    if (!toolMode || t.kind == ToolGesture::kNone)
        return;
    const NoteDrawState previewState = t.rightErase ? NoteDrawState::Source : NoteDrawState::Preview;
    for (const NoteEvent& n : t.previewNotes)
        drawNote(g, n, previewState);

    const double h = view.rowHeight;
    g.setColour(colour(glueOutline));
    for (const GlueRun& run : t.glueRuns) {
        const int row = rowOfPitch(run.pitch);
        if (row < 0)
            continue;
        const double w = std::max(1.0, (run.end - run.start) * view.pixelsPerBeat);
        g.drawRect(juce::Rectangle<double>(beatX(run.start), (row - view.scrollRow) * h, w, h).toFloat(), 2.0f);
    }

    if (t.kind == ToolGesture::kKnife) {
        g.setColour(colour(knifeLine));
        g.drawLine({t.knifeStart.toFloat(), t.knifeEnd.toFloat()}, 1.0f);
        g.setColour(colour(knifeCut));
        for (const KnifeCut& cut : t.cuts) {
            const editor::NoteEntry* e = model->findNote(cut.id);
            const int row = e != nullptr ? rowOfPitch(e->note.pitch) : -1;
            if (row >= 0)
                g.fillRect(f(beatX(cut.beat)), f((row - view.scrollRow) * h), 2.0f, f(h));
        }
    }
}

void NoteGridView::paintPlayhead(juce::Graphics& g) const
{
    if (!(playhead >= 0.0))
        return;
    const double x = beatX(playhead);
    if (x < 0.0 || x > view.width)
        return;
    g.setColour(colour(playheadColour));
    g.fillRect(f(x - 0.5), 0.0f, 2.0f, f(view.height));
}

void NoteGridView::paintDropHighlight(juce::Graphics& g) const
{
    if (!dropRange)
        return;
    const double xs = beatX(dropRange->startBeat);
    const double xe = beatX(dropRange->endBeat);
    const float height = f(view.height);
    if (dropRange->endBeat > dropRange->startBeat) {
        const double a = std::max(0.0, xs);
        const double b = std::min(view.width, xe);
        if (b > a) {
            g.setColour(colour(dropFill));
            g.fillRect(f(a), 0.0f, f(b - a), height);
            g.setColour(colour(dropEdge));
            g.fillRect(f(a), 0.0f, 1.0f, height);
            g.fillRect(f(std::max(a, b - 1.0)), 0.0f, 1.0f, height);
        }
    } else if (xs >= 0.0 && xs <= view.width) {
        g.setColour(colour(insertionBar));
        g.fillRect(f(xs - 1.0), 0.0f, 2.0f, height);
    }
}

} // namespace qv::ui
