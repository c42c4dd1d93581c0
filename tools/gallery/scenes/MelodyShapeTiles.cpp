// The melody's letter tiles: Auto, a preset with drift, a drawn curve, a
// locked letter, a letter the form does not use, and the compact size. And
// the melody form bar: wide with a typed form, compact as the loop view shows
// it (letter C unused, then used through a phrase ending), a compact bar too
// narrow for its right-aligned row, a disabled one and a rejected typed form.

#include "tools/gallery/Gallery.h"
#include "ui/layer_panels/MelodyShapeBar.h"
#include "ui/layer_panels/MelodyShapeTile.h"

#include <memory>
#include <optional>

namespace {

using namespace qv::ui;
using qv::gallery::Board;
using qv::gen::FormPreset;
using qv::gen::LetterShape;
using qv::gen::ShapeCurve;
using qv::gen::ShapeDir;
using qv::gen::ShapePreset;

// One tile to show: letter is 0, 1 or 2 for A, B or C, and an empty shape is the Auto case.
// Omitted trailing fields fall back to not locked, used and full size.
struct Pose {
    const char* caption;
    int letter;
    std::optional<LetterShape> shape;
    bool locked = false, used = true, compact = false;
};

// A curve from ten fixed heights between 0 and 1, passed to ShapeCurve::fromPoints.
LetterShape drawn()
{
    const double points[] = {0.2, 0.35, 0.7, 0.9, 0.6, 0.45, 0.5, 0.8, 0.3, 0.15};
    LetterShape s;
    s.curve = ShapeCurve::fromPoints(points);
    return s;
}

LetterShape preset(ShapePreset p, ShapeDir dir, double strength)
{
    LetterShape s;
    s.preset = p;
    s.dir = dir;
    s.strength = strength;
    return s;
}

// The common pose for every bar: A is an Arch drifting up at 0.9 and locked, B is the drawn curve
// and C is left unset. The wide caption calls playStyle 2 Staccato.
MelodyShapeState sampleState()
{
    MelodyShapeState s;
    s.letterShape[0] = preset(ShapePreset::Arch, ShapeDir::Up, 0.9);
    s.letterShape[1] = drawn();
    s.letterLocked[0] = true;
    s.playStyle = 2;
    return s;
}

// Compact mode is set before the state is handed over.
std::unique_ptr<MelodyShapeBar> makeBar(const MelodyShapeState& s, bool compact)
{
    auto bar = std::make_unique<MelodyShapeBar>();
    bar->setCompact(compact);
    bar->setState(s);
    return bar;
}

} // namespace

QV_GALLERY_SCENE(melodyShapeTiles, "melody_shape_tiles", 980, 520)
{
    // One shape serves as the B tile's pose, the compact A pose and what every tile reports as
    // letter A.
    const std::optional<LetterShape> a = preset(ShapePreset::ZigzagUp, ShapeDir::Up, 0.8);
    // Trailing values fill locked, used and compact in that order. For example, {"C, not used", 2,
    // nullopt, false, false} clears only used, and three trues give a compact, locked-off, used
    // tile.
    const Pose poses[] = {
        {"A, Auto", 0, std::nullopt},
        {"B, zigzag up, drift up", 1, a},
        {"C, drawn curve", 2, drawn()},
        {"A, locked", 0, preset(ShapePreset::Arch, ShapeDir::Flat, 0.5), true},
        {"B, wave, drift down", 1, preset(ShapePreset::Wave, ShapeDir::Down, 1.0)},
        {"C, not used", 2, std::nullopt, false, false},
        {"compact A", 0, a, false, true, true},
        {"compact B, sawtooth", 1, preset(ShapePreset::Sawtooth, ShapeDir::Flat, 1.0), false, true, true},
        {"compact C, drawn", 2, drawn(), false, true, true},
    };
    auto board = std::make_unique<Board>();
    int i = 0;
    for (const auto& pose : poses) {
        auto tile = std::make_unique<MelodyShapeBar::Tile>(pose.letter);
        // Captures a by value, so each tile answers the same shape for letter A whatever its own
        // letter.
        tile->shapeOfA = [a] { return a; };
        tile->shape = pose.shape;
        tile->locked = pose.locked;
        tile->used = pose.used;
        tile->compact = pose.compact;
        // Compact tiles hide the copy-from-A button.
        if (pose.compact)
            tile->copyAButton.setVisible(false);
        // refresh runs after every field is set, so the tile reflects the whole pose.
        tile->refresh();
        // Three columns 322 px apart. Rows 0 and 1 sit at y 20 and 186, and row 2, the compact
        // tiles, at 352. For example, i = 4 gives column 1, row 1, x 332, y 186.
        const int col = i % 3, row = i / 3;
        const int x = 10 + col * 322;
        const int y = row < 2 ? 20 + row * 166 : 352;
        board->caption(pose.caption, x, y - 16, 300);
        // Compact tiles get 226 x 120 and full tiles 316 x 136.
        board->add(std::move(tile), {x, y, pose.compact ? 226 : 316, pose.compact ? 120 : 136});
        ++i;
    }
    return board;
}

QV_GALLERY_SCENE(melodyShapeBar, "melody_shape_bar", 1120, 920)
{
    auto board = std::make_unique<Board>();

    auto wide = sampleState();
    wide.formText = "ab'ac";
    board->caption("wide, typed form AB'AC, letter A locked, Staccato", 10, 4, 600);
    board->add(makeBar(wide, false), {10, 20, 1100, 170});

    auto compact = sampleState();
    board->caption("compact, AABA: C not used", 10, 200, 600);
    board->add(makeBar(compact, true), {10, 216, 900, 150});

    // These changes are made only after the first compact bar was built from this state. The
    // ending {4, 1} is what the caption describes as a phrase ending every 4 bars.
    compact.formPreset = FormPreset::CallResponse;
    compact.ending = {4, 1};
    compact.letterShape[2] = preset(ShapePreset::Sawtooth, ShapeDir::Down, 0.7);
    board->caption("compact, Call / response with a phrase ending every 4 bars: C used", 10, 376, 600);
    board->add(makeBar(compact, true), {10, 392, 900, 150});

    auto narrow = sampleState();
    // Custom with no formText set, as the caption says.
    narrow.formPreset = FormPreset::Custom;
    board->caption("compact, 420 px, Custom without a typed form", 10, 552, 420);
    board->add(makeBar(narrow, true), {10, 568, 420, 150});

    auto off = sampleState();
    off.formPreset = FormPreset::ABAC;
    off.editable = false;
    board->caption("compact, not editable (ABAC)", 450, 552, 420);
    board->add(makeBar(off, true), {450, 568, 660, 150});

    auto rejected = sampleState();
    board->caption("wide, a typed form that does not parse (A)", 10, 728, 600);
    // The board returns a reference to the component it added, which here is the bar just made, so
    // the cast holds. The text is then typed in and committed, the way a user edit would be.
    auto& bar = static_cast<MelodyShapeBar&>(board->add(makeBar(rejected, false), {10, 744, 1100, 170}));
    bar.formEditor.setText("A", juce::dontSendNotification);
    bar.commitFormText();
    return board;
}
