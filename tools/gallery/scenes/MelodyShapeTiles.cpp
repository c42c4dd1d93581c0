// The melody's letter tiles: Auto, a preset with drift, a drawn curve, a
// locked letter, a letter the form does not use, and the compact size.

#include "tools/gallery/Gallery.h"
#include "ui/layer_panels/MelodyShapeTile.h"

#include <memory>
#include <optional>

namespace {

using namespace qv::ui;
using qv::gallery::Board;
using qv::gen::LetterShape;
using qv::gen::ShapeCurve;
using qv::gen::ShapeDir;
using qv::gen::ShapePreset;

struct Pose {
    const char* caption;
    int letter;
    std::optional<LetterShape> shape;
    bool locked = false, used = true, compact = false;
};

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

} // namespace

QV_GALLERY_SCENE(melodyShapeTiles, "melody_shape_tiles", 980, 520)
{
    const std::optional<LetterShape> a = preset(ShapePreset::ZigzagUp, ShapeDir::Up, 0.8);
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
        tile->shapeOfA = [a] { return a; };
        tile->shape = pose.shape;
        tile->locked = pose.locked;
        tile->used = pose.used;
        tile->compact = pose.compact;
        if (pose.compact)
            tile->copyAButton.setVisible(false);
        tile->refresh();
        const int col = i % 3, row = i / 3;
        const int x = 10 + col * 322;
        const int y = row < 2 ? 20 + row * 166 : 352;
        board->caption(pose.caption, x, y - 16, 300);
        board->add(std::move(tile), {x, y, pose.compact ? 226 : 316, pose.compact ? 120 : 136});
        ++i;
    }
    return board;
}
