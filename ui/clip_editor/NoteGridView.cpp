/*
 * Paints the clip editor's note grid and keeps its view, cursor and note index in step with the
 * component. paint draws in a fixed order, each layer over the ones before: rows, grid lines,
 * other layers' ghost notes, the shade past the clip's end, the clip's notes, edited marks,
 * alignment links, pointer and tool previews, the playhead and the drop highlight. noteLook works
 * out each note's geometry and colours once as a NoteLook. paintNotes hands these looks to
 * NoteBatch, which gathers the rounded shapes into ShapeRun path fills by colour and then draws
 * the insides. Previews are drawn one note at a time by drawNote, and hit tests and range queries
 * go to the note index.
 */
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
constexpr std::uint32_t gridBackground = palette::drawArea;
constexpr std::uint32_t rowShade = 0x38000000u;      // rows out of the scale, or black keys
constexpr std::uint32_t rowSeparator = 0x0DFFFFFFu;
constexpr std::uint32_t barLine = 0x24FFFFFFu;
constexpr std::uint32_t gridLine = 0x0DFFFFFFu;
constexpr std::uint32_t bassGhost = 0x4DFF6F95u;     // the bass layer's ghosts are stronger
constexpr std::uint8_t ghostAlpha = 0x29;            // every other layer's ghosts
constexpr std::uint32_t gridPastEndShade = 0x8C24242Eu;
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
constexpr std::uint32_t gridPlayheadColour = palette::accent;
constexpr std::uint32_t dropFill = 0x298A6BFFu;
constexpr std::uint32_t dropEdge = 0x8C8A6BFFu;
constexpr std::uint32_t insertionBar = 0xCC8A6BFFu;

// Pitch classes of the black keys, shaded when no scale is shown.
constexpr uint16_t blackKeyMask = 0x54A;
// Grid lines closer than this many pixels give way to coarser ones.
constexpr double gridMinLineSpacing = 6.0;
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

// Replaces the alpha byte and keeps the colour: 0xFF123456 with alpha 0x29 gives 0x29123456.
std::uint32_t gridWithAlpha(std::uint32_t argb, std::uint8_t alpha)
{
    return (argb & 0x00FFFFFFu) | (static_cast<std::uint32_t>(alpha) << 24);
}

float gridFloat(double v)
{
    return static_cast<float>(v);
}

int32_t clampVelocity(int32_t v)
{
    return std::clamp(v, 1, 127);
}

// The row of a pitch in the rows (highest pitch first), -1 when it has none.
int rowIndex(const editor::PitchRows& rows, int32_t pitch)
{
    // The rows descend, so the halving search runs with the order reversed.
    const auto it = std::lower_bound(rows.begin(), rows.end(), pitch, std::greater<>());
    // Example: with rows 64, 62, 60, pitch 62 stops at index 1 and is found. Pitch 61 stops at 60,
    // which differs, so the result is -1.
    return it != rows.end() && *it == pitch ? static_cast<int>(it - rows.begin()) : -1;
}

// Shapes filled with one path fill at most. The renderer's cost is mostly per
// fill, and grows with the edges a scan line crosses, so shapes of one colour
// go into paths of a few dozen.
constexpr int shapesPerPath = 24;

// Rounded rectangles of one colour gathered into paths of shapesPerPath.
class ShapeRun {
public:
    // Holds a reference to the Graphics, which must outlive the run; the destructor fills whatever
    // the run still holds.
    ShapeRun(juce::Graphics& g, std::uint32_t argb) : g_(g), argb_(argb) {}
    ~ShapeRun() { fill(); }

    std::uint32_t colour() const { return argb_; }

    void add(juce::Rectangle<float> r, float corner)
    {
        path_.addRoundedRectangle(r, corner);
        // When the path reaches shapesPerPath shapes it is filled and emptied, so no path grows
        // past that count.
        if (++count_ == shapesPerPath)
            fill();
    }

    // Does nothing on an empty path, so the destructor's call after an explicit fill draws nothing
    // twice.
    void fill()
    {
        if (count_ == 0)
            return;
        g_.setColour(juce::Colour(argb_));
        g_.fillPath(path_);
        path_.clear();
        count_ = 0;
    }

private:
    juce::Graphics& g_;
    std::uint32_t argb_;
    juce::Path path_;
    int count_ = 0;
};

} // namespace

// How one note is drawn (see NoteGridView::drawNote).
struct NoteLook {
    juce::Rectangle<float> box; // the note's rectangle
    float corner = 0.0f;
    std::uint32_t ring = 0; // the rounded shape: the fill under the outline
    std::uint32_t fill = 0; // within the outline's inner edge
    float line = 1.0f;      // the outline's width
    // The note's index in the pitch rows, which NoteBatch uses to find overlaps within a row.
    int row = 0;
    float velocityBar = -1.0f; // the bar's width; negative: no bar
    bool locked = false;       // hatch and lock bar
    bool padlock = false;
};

namespace {

// The inside of a note over its rounded shape: the fill within the outline,
// the velocity bar and the marks of a locked note.
void drawInside(juce::Graphics& g, const NoteLook& n)
{
    const juce::Rectangle<float> box = n.box;
    const float x = box.getX(), y = box.getY(), w = box.getWidth(), h = box.getHeight();
    // The inside is filled only when the box is wider and taller than two outline widths; smaller
    // notes show only the ring colour.
    if (w > 2.0f * n.line && h > 2.0f * n.line) {
        g.setColour(juce::Colour(n.fill));
        g.fillRect(box.reduced(n.line));
    }
    if (n.velocityBar >= 0.0f) {
        g.setColour(juce::Colour(velocityBar));
        // The velocity bar sits 1 px in from the left and 3 px up from the bottom, and is 2 px
        // tall.
        g.fillRect(x + 1.0f, y + h - 3.0f, n.velocityBar, 2.0f);
    }
    if (!n.locked)
        return;
    {
        // 1 px lines rising at 45 degrees every 5 px, as slanted strips in one path.
        juce::Graphics::ScopedSaveState saved(g);
        g.reduceClipRegion(box.getSmallestIntegerContainer());
        const float half = juce::MathConstants<float>::sqrt2 / 2.0f;
        juce::Path hatch;
        // Strips start one box height left of the box so the slanted ones still cover its left
        // part. Each strip is sqrt2 wide horizontally, about 1 px across at 45 degrees, and the
        // clip region cuts them to the box.
        for (float xx = x - h; xx < x + w; xx += 5.0f) {
            hatch.startNewSubPath(xx - half, y + h);
            hatch.lineTo(xx + half, y + h);
            hatch.lineTo(xx + h + half, y);
            hatch.lineTo(xx + h - half, y);
            hatch.closeSubPath();
        }
        g.setColour(juce::Colour(lockHatch));
        g.fillPath(hatch);
    }
    g.setColour(juce::Colour(lockBar));
    // The lock bar is 3 px wide, or the note's width when the note is thinner.
    g.fillRect(x, y, std::min(3.0f, w), h);
    // The padlock square starts 6 px in from the left and is centred on the note's height.
    if (n.padlock)
        drawIcon(g, icon::lockClosed, {x + 6.0f, y + h / 2.0f - 5.0f, padlockSide, padlockSide}, padlock);
}

// Draws notes with few path fills. The rounded shapes of a run of notes that
// do not overlap one another are gathered by colour, and the insides follow
// when the run ends; a note that would overlap a note of the run in its row
// ends the run first, so every note still covers the notes drawn before it.
class NoteBatch {
public:
    // Keeps one span per pitch row; a look whose row falls outside rowCount is dropped by add.
    NoteBatch(juce::Graphics& g, size_t rowCount) : g_(g), spans_(rowCount) {}
    ~NoteBatch() { flush(); }

    void add(const NoteLook& n)
    {
        if (n.row < 0 || static_cast<size_t>(n.row) >= spans_.size())
            return;
        Span& span = spans_[static_cast<size_t>(n.row)];
        // All rings of a batch are filled before any inside. A note overlapping an earlier one in
        // its row would therefore have its ring hidden under that note's inside, so the batch is
        // flushed first to keep the drawing order. Notes in different rows cannot overlap, as each
        // row is its own horizontal band.
        if (span.used && n.box.getX() < span.right && n.box.getRight() > span.left) {
            flush();
        }
        // After a flush the span is unused, so the note starts a new span; otherwise the span
        // widens to cover it.
        if (!span.used) {
            span = {true, n.box.getX(), n.box.getRight()};
            usedRows_.push_back(n.row);
        } else {
            span.left = std::min(span.left, n.box.getX());
            span.right = std::max(span.right, n.box.getRight());
        }
        // Rings of one colour share a ShapeRun, and runs fill in the order their colours first
        // appeared. This reordering is harmless only because no two notes of a batch overlap.
        runFor(n.ring).add(n.box, n.corner);
        notes_.push_back(n);
    }

    void flush()
    {
        runs_.clear(); // fills what each run still holds
        for (const NoteLook& n : notes_)
            drawInside(g_, n);
        notes_.clear();
        // Only rows used since the last flush are reset, so a flush costs the batch's size rather
        // than the row count.
        for (const int row : usedRows_)
            spans_[static_cast<size_t>(row)].used = false;
        usedRows_.clear();
    }

private:
    struct Span {
        bool used = false;
        float left = 0.0f;
        float right = 0.0f;
    };

    // Finds the run of a colour by linear search, adding a new run at the end when no run has that
    // colour.
    ShapeRun& runFor(std::uint32_t argb)
    {
        for (auto& run : runs_)
            if (run->colour() == argb)
                return *run;
        runs_.push_back(std::make_unique<ShapeRun>(g_, argb));
        return *runs_.back();
    }

    juce::Graphics& g_;
    std::vector<Span> spans_;
    std::vector<int> usedRows_;
    std::vector<std::unique_ptr<ShapeRun>> runs_;
    std::vector<NoteLook> notes_;
};

} // namespace

NoteGridView::NoteGridView()
{
    // The component is opaque because paint always fills its whole area first.
    setOpaque(true);
    setWantsKeyboardFocus(true);
}

NoteGridView::~NoteGridView() = default;

void NoteGridView::resized()
{
    // Width and height are kept at least 1 so the view never has an empty extent. view.clamp runs
    // on the new size before the listener hears of it.
    view.width = std::max(1.0, static_cast<double>(getWidth()));
    view.height = std::max(1.0, static_cast<double>(getHeight()));
    view.clamp();
    if (onViewChanged)
        onViewChanged(view);
}

void NoteGridView::resetToolGesture()
{
    // The selected tool survives the reset, and the new gesture's startTool records it.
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
    // Draw and Slice get a crosshair unless the right button is erasing; the brush tools and
    // right-erase get the pointing hand.
    const bool crosshair = !toolGesture.rightErase &&
                           (toolGesture.tool == GridTool::Draw || toolGesture.tool == GridTool::Slice);
    setMouseCursor(crosshair ? juce::MouseCursor::CrosshairCursor : juce::MouseCursor::PointingHandCursor);
}

void NoteGridView::invalidateIndex()
{
    // Only marks the index stale and asks for a repaint; the refresh happens in paint.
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
    // The double modulo keeps negative pitches in 0 to 11, so -1 gives 11. A pitch counts as out
    // of scale only while scale shading is on and a scale mask is set.
    const int pitchClass = ((pitch % 12) + 12) % 12;
    return tools.scaleShading && tools.scaleMask != 0 && ((tools.scaleMask >> pitchClass) & 1u) == 0;
}

double NoteGridView::beatX(double beat) const
{
    // Example: with scrollBeat 2 and 40 pixels per beat, beat 3.5 lands at x 60.
    return (beat - view.scrollBeat) * view.pixelsPerBeat;
}

// Works out where and how a note would be drawn after shifting it by the given start, pitch and
// length deltas. It returns nothing when the shifted pitch has no row or the box lies wholly off
// screen. Previews pass deltas here, so the stored note is never changed.
std::optional<NoteLook> NoteGridView::noteLook(const NoteEvent& note, NoteDrawState state, double startShift,
                                               int32_t pitchShift, double lengthShift) const
{
    const int row = rowIndex(rows, note.pitch + pitchShift);
    if (row < 0)
        return std::nullopt;
    // A note is drawn at least kMinNoteBeats long and at least 1 px wide, so zero-length notes
    // stay visible.
    const double w = std::max(1.0, std::max(kMinNoteBeats, note.length + lengthShift) * view.pixelsPerBeat);
    const double x = beatX(note.start + startShift);
    const double h = view.rowHeight;
    const double y = (row - view.scrollRow) * h;
    if (x + w < 0.0 || x > view.width || y + h < 0.0 || y > view.height)
        return std::nullopt;

    const std::uint32_t base = palette::layerColour(layerIndex(tools.openLayer));
    const int32_t v = clampVelocity(note.velocity);
    const bool dim = note.muted || note.ghost || state == NoteDrawState::Source;
    // Loud notes keep the layer colour and quieter ones darken: velocity 127 darkens by 0,
    // velocity 1 by about 0.377. Muted notes, ghost notes and the sources of a move ignore
    // velocity and move dimBlend of the way toward the background.
    const std::uint32_t fill = dim ? blendColour(base, gridBackground, dimBlend)
                                   : blendColour(base, 0xFF000000u, (1.0f - gridFloat(v) / 127.0f) * velocityDarkening);
    // The outline lies inside the note, centred on its rectangle inset by
    // half the line. Over the opaque fill it gives an opaque colour, so the
    // note is drawn as its rounded shape in that colour with the inside
    // (within the line's inner edge) filled again in the note colour: the
    // outline's pixels at a fraction of the cost of stroking it.
    const bool highlighted = state == NoteDrawState::Selected || state == NoteDrawState::Preview;
    // Highlighted notes keep the selection outline even when they are out of scale.
    const bool outOfScale = !highlighted && isOutOfScale(note.pitch + pitchShift);
    const std::uint32_t outline = highlighted ? selectedOutline : outOfScale ? outOfScaleOutline : plainOutline;

    NoteLook look;
    look.box = juce::Rectangle<double>(x, y, w, h).toFloat();
    look.corner = gridFloat(std::min(3.0, h / 2.0));
    look.ring = colour(fill).overlaidWith(colour(outline)).getARGB();
    look.fill = fill;
    // Highlighted and out-of-scale notes get the thicker line.
    look.line = highlighted || outOfScale ? 1.5f : 1.0f;
    look.row = row;
    // Previews leave out the velocity bar and the lock marks.
    if (state != NoteDrawState::Preview) {
        if (h >= 10.0 && w >= 6.0)
            look.velocityBar = gridFloat(v * (w - 2.0) / 127.0);
        look.locked = note.locked && w >= 3.0 && h >= 3.0;
        look.padlock = look.locked && h >= padlockMinHeight && w >= padlockMinWidth;
    }
    return look;
}

// Draws one note at once, outside any batch; the previews use it so they lie over everything
// painted before.
void NoteGridView::drawNote(juce::Graphics& g, const NoteEvent& note, NoteDrawState state, double startShift,
                            int32_t pitchShift, double lengthShift) const
{
    if (const auto look = noteLook(note, state, startShift, pitchShift, lengthShift)) {
        g.setColour(colour(look->ring));
        g.fillRoundedRectangle(look->box, look->corner);
        drawInside(g, *look);
    }
}

void NoteGridView::paint(juce::Graphics& g)
{
    g.fillAll(colour(gridBackground));
    // Without a model or rows only the background is painted.
    if (model == nullptr || rows.empty())
        return;
    // The index is refreshed on every paint, so the repaint that invalidateIndex asks for also
    // brings it up to date.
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
    // Only rows counted both by the view and by rows are painted, and of those only the ones on
    // screen.
    const int count = std::min(view.rowCount, static_cast<int32_t>(rows.size()));
    if (count <= 0)
        return;
    const double h = view.rowHeight;
    const int first = std::clamp(static_cast<int>(std::floor(view.scrollRow)), 0, count - 1);
    // Example: scrollRow 10.5, height 200 and row height 16 give rows 10 to 22.
    const int last = std::clamp(static_cast<int>(std::ceil(view.scrollRow + view.height / h)) - 1, 0, count - 1);
    const bool byScale = tools.scaleShading && tools.scaleMask != 0;
    // With a scale shown, every pitch class outside its mask is shaded; otherwise the black keys
    // are.
    const uint16_t shadedClasses = byScale ? static_cast<uint16_t>(~tools.scaleMask) : blackKeyMask;
    const float width = gridFloat(view.width);
    for (int r = first; r <= last; ++r) {
        const double y = (r - view.scrollRow) * h;
        const int pitchClass = ((rows[static_cast<size_t>(r)] % 12) + 12) % 12;
        // Each row's background is filled again under its shade, so the translucent shade always
        // lies over the same colour.
        g.setColour(colour(gridBackground));
        g.fillRect(0.0f, gridFloat(y), width, gridFloat(h));
        if ((shadedClasses >> pitchClass) & 1u) {
            g.setColour(colour(rowShade));
            g.fillRect(0.0f, gridFloat(y), width, gridFloat(h));
        }
        g.setColour(colour(rowSeparator));
        g.fillRect(0.0f, gridFloat(y + h - 1.0), width, 1.0f);
    }
}

void NoteGridView::paintGridLines(juce::Graphics& g) const
{
    const double from = view.scrollBeat;
    const double to = view.scrollBeat + view.width / view.pixelsPerBeat;
    for (const editor::GridLine& line :
         editor::computeGridLines(from, to, tools.beatsPerBar, tools.gridStep, view.pixelsPerBeat,
                                  gridMinLineSpacing)) {
        // Bar lines are drawn brighter than the other grid lines.
        g.setColour(colour(line.level == editor::GridLevel::Bar ? barLine : gridLine));
        g.fillRect(gridFloat(beatX(line.beat)), 0.0f, 1.0f, gridFloat(view.height));
    }
}

void NoteGridView::paintGhostNotes(juce::Graphics& g) const
{
    // Ghost notes need the layer clip source; without it none are drawn.
    if (!layerClips)
        return;
    const LayerClipRefs clips = layerClips();
    const double h = view.rowHeight;
    const float corner = gridFloat(std::min(5.0, h / 2.0));
    for (int layer = 0; layer < kNumLayers; ++layer) {
        const Clip* clip = clips[static_cast<size_t>(layer)];
        // The open layer is skipped, since paintNotes paints its notes in full.
        if (layer == layerIndex(tools.openLayer) || clip == nullptr)
            continue;
        // One run per layer: its destructor fills the layer's remaining ghosts before the next
        // layer starts, so layers stack in index order.
        ShapeRun ghosts(g, layer == layerIndex(LayerId::Bass) ? bassGhost
                                                             : gridWithAlpha(palette::layerColour(layer), ghostAlpha));
        for (const NoteEvent& n : (*clip)->notes) {
            const int row = rowIndex(rows, n.pitch);
            if (row < 0)
                continue;
            // Ghosts use noteLook's minimum width and off-screen test, but have no velocity, state
            // or outline.
            const double w = std::max(1.0, std::max(kMinNoteBeats, n.length) * view.pixelsPerBeat);
            const double x = beatX(n.start);
            const double y = (row - view.scrollRow) * h;
            if (x + w < 0.0 || x > view.width || y + h < 0.0 || y > view.height)
                continue;
            ghosts.add(juce::Rectangle<double>(x, y, w, h).toFloat(), corner);
        }
    }
}

void NoteGridView::paintPastEnd(juce::Graphics& g) const
{
    const double x = beatX(model->data()->length);
    // Nothing is drawn when the clip ends at or past the right edge; the negated test also rejects
    // a NaN position.
    if (!(x < view.width))
        return;
    // When the end lies left of the view the shade starts at the left edge and the end line falls
    // off screen.
    const double from = std::max(0.0, x);
    g.setColour(colour(gridPastEndShade));
    g.fillRect(gridFloat(from), 0.0f, gridFloat(view.width - from), gridFloat(view.height));
    g.setColour(colour(pastEndLine));
    g.fillRect(gridFloat(x), 0.0f, 1.0f, gridFloat(view.height));
}

void NoteGridView::paintNotes(juce::Graphics& g) const
{
    // While a move drag without copy runs, selected notes are drawn dimmed as Source, and
    // paintPointerPreviews draws them at their new place.
    const bool movingSelection = !toolMode && pointerGesture.kind == PointerGesture::kMove &&
                                 pointerGesture.started && !pointerGesture.copy;
    const bool brushing = toolGesture.kind == ToolGesture::kBrush;
    const auto& touched = toolGesture.touchedIds;
    NoteBatch batch(g, rows.size());
    for (const editor::NoteEntry& e : model->data()->notes) {
        NoteDrawState state = NoteDrawState::Normal;
        if (selection != nullptr && selection->contains(e.id))
            state = movingSelection ? NoteDrawState::Source : NoteDrawState::Selected;
        const auto look = noteLook(e.note, state);
        if (!look)
            continue;
        batch.add(*look);

        // Only notes touched by a running brush go on; touchedIds is sorted, so the binary search
        // applies.
        if (!brushing || !std::binary_search(touched.begin(), touched.end(), e.id))
            continue;
        // The outline of a note the brush touched, drawn over the note (and
        // under the notes that follow it).
        batch.flush();
        const juce::Rectangle<float> box = look->box;
        // The 2 px outline sits one pixel outside the note's box on every side. It uses
        // eraseOutline when the selected tool is Erase and brushOutline otherwise.
        const float w = gridFloat(std::max(1.0, std::max(kMinNoteBeats, e.note.length) * view.pixelsPerBeat));
        g.setColour(colour(toolGesture.tool == GridTool::Erase ? eraseOutline : brushOutline));
        g.drawRect(juce::Rectangle<float>(box.getX() - 1.0f, box.getY() - 1.0f, std::max(0.0f, w + 2.0f),
                                          std::max(0.0f, box.getHeight() + 2.0f)),
                   2.0f);
    }
}

void NoteGridView::paintEditedMarkers(juce::Graphics& g) const
{
    const double h = view.rowHeight;
    g.setColour(colour(editedMark));
    for (const editor::NoteEntry& e : model->data()->notes) {
        const NoteEvent& n = e.note;
        // Only edited notes are marked; locked, ghost and muted notes get no mark.
        if (!n.edited || n.locked || n.ghost || n.muted)
            continue;
        const int row = rowIndex(rows, n.pitch);
        if (row < 0)
            continue;
        const double w = std::max(1.0, std::max(kMinNoteBeats, n.length) * view.pixelsPerBeat);
        const double x = beatX(n.start);
        const double y = (row - view.scrollRow) * h;
        // Notes narrower than 4 px, or rows shorter than 3 px, get no mark.
        if (x + w <= 0.0 || x >= view.width || y + h <= 0.0 || y >= view.height || w < 4.0 || h < 3.0)
            continue;
        // The mark is a series of 3 px dashes every 5 px down the note's left edge, with the last
        // dash cut at the row's bottom.
        for (double yy = y; yy < y + h; yy += 5.0)
            g.fillRect(gridFloat(x), gridFloat(yy), 2.0f, gridFloat(std::min(3.0, y + h - yy)));
    }
}

void NoteGridView::paintAlignmentLinks(juce::Graphics& g) const
{
    // Links show only with exactly one selected note and no pointer gesture running, while the
    // open layer is one of the kNumLayers layers.
    if (!layerClips || selection == nullptr || selection->ids().size() != 1 ||
        pointerGesture.kind != PointerGesture::kNone || layerIndex(tools.openLayer) >= kNumLayers)
        return;
    const editor::NoteEntry* entry = model->findNote(selection->ids().front());
    if (entry == nullptr)
        return;
    const NoteEvent& anchor = entry->note;
    // The anchor must not be a ghost, and must be either locked or edited and unmuted.
    if (anchor.ghost || !(anchor.locked || (anchor.edited && !anchor.muted)))
        return;
    const std::vector<AlignmentTarget> targets = findAlignmentTargets(anchor, layerClips(), tools.openLayer);
    if (targets.empty())
        return;
    const auto rect = view.noteRect(rows, anchor.start, std::max(kMinNoteBeats, anchor.length), anchor.pitch);
    if (!rect)
        return;

    // The saved state confines the clip to the component's bounds to this method.
    juce::Graphics::ScopedSaveState saved(g);
    g.reduceClipRegion(getLocalBounds());
    // Each link runs from the anchor's left edge, halfway down its row, to a target's start at the
    // centre of the target's row.
    const juce::Point<float> from(gridFloat(rect->x), gridFloat(rect->y + rect->height / 2.0));
    for (const AlignmentTarget& t : targets) {
        const int row = rowIndex(rows, t.pitch);
        if (row < 0)
            continue;
        const juce::Point<float> to(gridFloat(beatX(t.start)),
                                    gridFloat((row - view.scrollRow) * view.rowHeight + view.rowHeight / 2.0));
        g.setColour(colour(gridWithAlpha(palette::layerColour(layerIndex(t.layer)), linkAlpha)));
        // The dashed line is skipped when its ends are under 0.1 px apart, but the target ring is
        // drawn anyway.
        if (from.getDistanceFrom(to) >= 0.1f)
            g.drawDashedLine({from, to}, linkDash, 2, 1.0f);
        g.drawEllipse(to.x - linkRing / 2.0f, to.y - linkRing / 2.0f, linkRing, linkRing, 1.5f);
    }
    // The anchor disc is drawn last, over the lines' shared start.
    fillCircle(g, from.x, from.y, linkAnchorDisc, linkAnchor);
}

void NoteGridView::paintPointerPreviews(juce::Graphics& g) const
{
    const PointerGesture& p = pointerGesture;
    // Pointer previews show only outside tool mode, once the gesture has started.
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
            // Locked notes are not previewed as resized.
            if (e == nullptr || e->note.locked)
                continue;
            const double d = p.proportional ? e->note.length * factor - e->note.length : p.resizeDelta;
            // Dragging the left edge moves the start by d and takes d off the length, so the
            // note's end stays put.
            if (p.leftEdge)
                drawNote(g, e->note, NoteDrawState::Preview, d, 0, -d);
            else
                drawNote(g, e->note, NoteDrawState::Preview, 0.0, 0, d);
        }
    } else if (p.kind == PointerGesture::kMarquee) {
        const double x0 = beatX(p.marqueeBeats[0]);
        const double x1 = beatX(p.marqueeBeats[1]);
        // The marquee's top edge is the top of marqueePitches[1]'s row, and its bottom is the
        // bottom of marqueePitches[0]'s row. The box is at least 1 px in each direction.
        const double y0 = (editor::rowOfPitch(rows, p.marqueePitches[1]) - view.scrollRow) * view.rowHeight;
        const double y1 = (editor::rowOfPitch(rows, p.marqueePitches[0]) + 1 - view.scrollRow) * view.rowHeight;
        const auto box = juce::Rectangle<double>(x0, y0, std::max(1.0, x1 - x0), std::max(1.0, y1 - y0)).toFloat();
        g.setColour(colour(marqueeFill));
        g.fillRect(box);
        g.setColour(colour(marqueeOutline));
        g.drawRect(box, 1.0f);
    }

    // A magnet snap during a move or resize is shown as a line at its target beat.
    if ((p.kind == PointerGesture::kMove || p.kind == PointerGesture::kResize) && p.snap.kind == SnapResult::kMagnet) {
        g.setColour(colour(magnetLine));
        g.fillRect(gridFloat(beatX(p.snap.target)), 0.0f, 1.0f, gridFloat(view.height));
    }
}

void NoteGridView::paintToolPreviews(juce::Graphics& g) const
{
    const ToolGesture& t = toolGesture;
    if (!toolMode || t.kind == ToolGesture::kNone)
        return;
    // Tool previews are dimmed as Source while the right button erases.
    const NoteDrawState previewState = t.rightErase ? NoteDrawState::Source : NoteDrawState::Preview;
    for (const NoteEvent& n : t.previewNotes)
        drawNote(g, n, previewState);

    const double h = view.rowHeight;
    g.setColour(colour(glueOutline));
    for (const GlueRun& run : t.glueRuns) {
        const int row = rowIndex(rows, run.pitch);
        if (row < 0)
            continue;
        // Each glue run is outlined over its whole span in its row, at least 1 px wide.
        const double w = std::max(1.0, (run.end - run.start) * view.pixelsPerBeat);
        g.drawRect(juce::Rectangle<double>(beatX(run.start), (row - view.scrollRow) * h, w, h).toFloat(), 2.0f);
    }

    if (t.kind == ToolGesture::kKnife) {
        g.setColour(colour(knifeLine));
        g.drawLine({t.knifeStart.toFloat(), t.knifeEnd.toFloat()}, 1.0f);
        g.setColour(colour(knifeCut));
        // Each cut is a 2 px mark at its beat in its note's row; cuts whose note is gone or has no
        // row are skipped.
        for (const KnifeCut& cut : t.cuts) {
            const editor::NoteEntry* e = model->findNote(cut.id);
            const int row = e != nullptr ? rowIndex(rows, e->note.pitch) : -1;
            if (row >= 0)
                g.fillRect(gridFloat(beatX(cut.beat)), gridFloat((row - view.scrollRow) * h), 2.0f, gridFloat(h));
        }
    }
}

void NoteGridView::paintPlayhead(juce::Graphics& g) const
{
    // A negative or NaN playhead means there is none to draw.
    if (!(playhead >= 0.0))
        return;
    const double x = beatX(playhead);
    if (x < 0.0 || x > view.width)
        return;
    g.setColour(colour(gridPlayheadColour));
    // The 2 px bar starts half a pixel left of the beat.
    g.fillRect(gridFloat(x - 0.5), 0.0f, 2.0f, gridFloat(view.height));
}

void NoteGridView::paintDropHighlight(juce::Graphics& g) const
{
    if (!dropRange)
        return;
    const double xs = beatX(dropRange->startBeat);
    const double xe = beatX(dropRange->endBeat);
    const float height = gridFloat(view.height);
    // A range whose end comes after its start is shaded, clipped to the view, with 1 px edges at
    // both visible ends. An empty or reversed range shows instead a 2 px insertion bar centred on
    // its start, only when that lies on screen.
    if (dropRange->endBeat > dropRange->startBeat) {
        const double a = std::max(0.0, xs);
        const double b = std::min(view.width, xe);
        if (b > a) {
            g.setColour(colour(dropFill));
            g.fillRect(gridFloat(a), 0.0f, gridFloat(b - a), height);
            g.setColour(colour(dropEdge));
            g.fillRect(gridFloat(a), 0.0f, 1.0f, height);
            g.fillRect(gridFloat(std::max(a, b - 1.0)), 0.0f, 1.0f, height);
        }
    } else if (xs >= 0.0 && xs <= view.width) {
        g.setColour(colour(insertionBar));
        g.fillRect(gridFloat(xs - 1.0), 0.0f, 2.0f, height);
    }
}

} // namespace qv::ui
