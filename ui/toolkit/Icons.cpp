/*
 * Holds the vector artwork for every icon kind and places it into a target rectangle. Path icons
 * are built once from path data into a static cache on a 24-unit grid. Line icons are rebuilt on
 * each call on a 16-unit grid, as a stroked part and a filled part. iconShape maps a kind to its
 * family through pathNumberOfKind. It scales and translates the artwork into the largest centred
 * square of the rectangle, and drawIcon strokes then fills the result.
 */
#include "ui/toolkit/Icons.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace qv::ui {

namespace {

using IconPoint = juce::Point<float>;

// pathIconCount must match the number of non-negative entries in pathNumberOfKind and the slots
// filled in buildPathIcons.
constexpr int pathIconCount = 20;
constexpr float pathGrid = 24.0f;
constexpr float lineGrid = 16.0f;
// Line widths are in grid units and are multiplied by the same scale as the artwork, so strokes
// thicken with the icon.
constexpr float pathLineWidth = 1.7f; // in grid units
constexpr float lineLineWidth = 1.5f;

// The path family's number of each kind, -1 for line icons.
constexpr std::array<int, iconKindCount> pathNumberOfKind = {
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, // 0..9 line icons
    14, 17, 6,                              // 10 undo, 11 redo, 12 dice
    -1, -1, -1, -1, -1, -1,                 // 13..18 line icons
    2,  1,  3,  0,  4,  5,  7,  8,  9,      // 19..27
    10, 11, 12, 13, 15, 16, 18, 19,         // 28..35
    -1,                                     // 36 line icon
};

// An unparseable string gives whatever the framework's parser returns, not an error.
juce::Path svg(const char* data)
{
    return juce::Drawable::parseSVGPath(data);
}

// A sub-path through the points, closed when asked.
void polyline(juce::Path& path, std::initializer_list<IconPoint> points, bool closed = false)
{
    // Needs at least one point, because the first is dereferenced without a check; every call here
    // passes two or more.
    auto it = points.begin();
    path.startNewSubPath(*it);
    for (++it; it != points.end(); ++it)
        path.lineTo(*it);
    if (closed)
        path.closeSubPath();
}

void line(juce::Path& path, IconPoint a, IconPoint b)
{
    polyline(path, {a, b});
}

// The twenty path icons on their 24-unit grid, by path number.
std::array<juce::Path, pathIconCount> buildPathIcons()
{
    // Each path is built in grid units only; placement and scaling happen later in iconShape on a
    // copy.
    std::array<juce::Path, pathIconCount> p;
    p[0] = svg("M9 18V5l10-2v13"); // two beamed notes
    p[0].addEllipse(4.0f, 15.5f, 5.0f, 5.0f);
    p[0].addEllipse(14.0f, 13.5f, 5.0f, 5.0f);
    p[1].addRoundedRectangle(3.0f, 4.0f, 18.0f, 4.0f, 2.0f); // three bars, shorter downwards
    p[1].addRoundedRectangle(3.0f, 10.0f, 14.0f, 4.0f, 2.0f);
    p[1].addRoundedRectangle(3.0f, 16.0f, 10.0f, 4.0f, 2.0f);
    p[2] = svg("M2 12c2.5-8 5.5-8 8 0s5.5 8 8 0"); // wave with a tail
    p[2].addPath(svg("M19 12h3"));
    p[3] = svg("M3 19h4v-4h4v-4h4V7h6"); // rising staircase
    p[4] = svg("M11 3l2 5.5 5.5 2-5.5 2L11 18l-2-5.5L3.5 10.5 9 8.5z"); // sparkle with a small plus
    p[4].addPath(svg("M19 3v4M17 5h4"));
    p[5] = svg("M3 7h4l10 10h4M3 17h4l3-3M14 10l3-3h4M18 4l3 3-3 3M18 14l3 3-3 3"); // shuffle
    p[6].addRoundedRectangle(4.0f, 4.0f, 16.0f, 16.0f, 3.0f); // die with four pips
    // Each pip is a 1.6-unit circle whose top-left corner sits at the listed point.
    for (const auto& [x, y] : {std::pair{8.2f, 8.2f}, {14.2f, 8.2f}, {8.2f, 14.2f}, {14.2f, 14.2f}})
        p[6].addEllipse(x, y, 1.6f, 1.6f);
    p[7].addRoundedRectangle(3.0f, 7.0f, 12.0f, 12.0f, 2.0f); // copy
    p[7].addRoundedRectangle(9.0f, 3.0f, 12.0f, 12.0f, 2.0f);
    p[8] = svg("M6 3c0 6 12 6 12 12s-12 6-12 6M18 3c0 6-12 6-12 12M8 6h8M8 18h8");              // double helix
    p[9] = svg("M12 17v5M8 3h8l-1 7 3 4H6l3-4z");                                              // push-pin
    p[10] = svg("M3 12h3l2-6 3 12 3-9 2 3h5");                                                 // pulse line
    p[11] = svg("M12 3v18M8 7l4-4 4 4M8 17l4 4 4-4");                                          // vertical double arrow
    p[12] = svg("M12 3l2.7 5.8 6.3.8-4.6 4.4 1.2 6.3L12 17.3l-5.6 3 1.2-6.3L3 9.6l6.3-.8z");    // star
    p[13] = svg("M12 3c1 4 5 5 5 10a5 5 0 0 1-10 0c0-2 1-3 2-4 0 2 1 3 2 3 0-4-1-6 1-9z");      // flame
    p[14] = svg("M8 7H14a5 5 0 0 1 0 10H8M8 7l3-3M8 7l3 3");                                   // undo
    p[15] = svg("M12 3v12M7 10l5 5 5-5M4 20h16");                                              // download
    p[16] = svg("M10 14a4 4 0 0 0 6 0l3-3a4 4 0 0 0-6-6l-1 1M14 10a4 4 0 0 0-6 0l-3 3a4 4 0 0 0 6 6l1-1"); // link
    p[17] = svg("M16 7H10a5 5 0 0 0 0 10H16M16 7l-3-3M16 7l-3 3");                             // redo
    p[18] = svg("M7 4.5v15l12.5-7.5z");                                                        // play
    p[19].addRoundedRectangle(6.0f, 6.0f, 12.0f, 12.0f, 2.5f);                                 // stop
    return p;
}

// Built on first use (thread-safe static initialisation) and kept until the
// module unloads.
const std::array<juce::Path, pathIconCount>& pathIcons()
{
    // Built once, so the SVG parsing cost is paid only on the first path icon drawn.
    static const std::array<juce::Path, pathIconCount> icons = buildPathIcons();
    return icons;
}

// A line icon's two parts on its 16-unit grid; both empty for other kinds.
void buildLineIcon(IconKind kind, juce::Path& stroke, juce::Path& fill)
{
    // Only kinds with a case here draw anything; a path-family kind reaching this switch would
    // fall to default and stay empty.
    switch (kind) {
    case icon::pointer:
        // Filled rather than stroked, so the pointer is a solid closed shape.
        polyline(fill, {{4, 2}, {4, 13}, {7, 10.2f}, {9.4f, 14.6f}, {11.2f, 13.7f}, {8.9f, 9.3f}, {12.6f, 9.3f}}, true);
        break;
    case icon::pencil:
        polyline(stroke, {{3, 13}, {3.6f, 10}, {10.6f, 3}, {13, 5.4f}, {6, 12.4f}}, true);
        line(stroke, {9, 4.6f}, {11.4f, 7});
        break;
    case icon::eraser:
        polyline(stroke, {{2.5f, 9.5f}, {8, 3.5f}, {13.5f, 8}, {9.5f, 12.5f}, {5.5f, 12.5f}}, true);
        line(stroke, {5, 7.2f}, {10.6f, 11.6f});
        line(stroke, {8, 14.5f}, {14, 14.5f});
        break;
    case icon::split:
        stroke.addRectangle(2.5f, 5.0f, 3.5f, 6.0f);
        stroke.addRectangle(10.0f, 5.0f, 3.5f, 6.0f);
        line(stroke, {8, 1.5f}, {8, 4});
        line(stroke, {8, 6.5f}, {8, 9.5f});
        line(stroke, {8, 12}, {8, 14.5f});
        break;
    case icon::join:
        stroke.addRectangle(1.5f, 5.5f, 5.0f, 5.0f);
        stroke.addRectangle(9.5f, 5.5f, 5.0f, 5.0f);
        fill.addRectangle(6.5f, 7.2f, 3.0f, 1.6f);
        break;
    case icon::mute:
        line(stroke, {10.5f, 6}, {14.5f, 10});
        line(stroke, {14.5f, 6}, {10.5f, 10});
        polyline(fill, {{1.5f, 6}, {4.5f, 6}, {8, 3}, {8, 13}, {4.5f, 10}, {1.5f, 10}}, true);
        break;
    case icon::magnet:
        // Two open sub-paths joined by a curve form the U of the magnet; the filled rectangles are
        // its pole tips.
        stroke.startNewSubPath(4.5f, 4.0f);
        stroke.lineTo(4.5f, 8.0f);
        stroke.cubicTo(4.5f, 12.8f, 11.5f, 12.8f, 11.5f, 8.0f);
        stroke.lineTo(11.5f, 4.0f);
        fill.addRectangle(3.0f, 1.8f, 3.0f, 2.4f);
        fill.addRectangle(10.0f, 1.8f, 3.0f, 2.4f);
        break;
    case icon::target:
        stroke.addEllipse(4.0f, 4.0f, 8.0f, 8.0f);
        line(stroke, {8, 1.5f}, {8, 4.5f});
        line(stroke, {8, 11.5f}, {8, 14.5f});
        line(stroke, {1.5f, 8}, {4.5f, 8});
        line(stroke, {11.5f, 8}, {14.5f, 8});
        fill.addEllipse(7.0f, 7.0f, 2.0f, 2.0f);
        break;
    case icon::fitClip:
        polyline(stroke, {{2, 6}, {2, 2}, {6, 2}});
        polyline(stroke, {{10, 2}, {14, 2}, {14, 6}});
        polyline(stroke, {{14, 10}, {14, 14}, {10, 14}});
        polyline(stroke, {{6, 14}, {2, 14}, {2, 10}});
        break;
    case icon::shapeBend:
        stroke.startNewSubPath(2.5f, 12.0f);
        stroke.cubicTo(7.5f, 12.0f, 8.5f, 4.0f, 13.5f, 4.0f);
        fill.addEllipse(1.0f, 10.5f, 3.0f, 3.0f);
        break;
    case icon::chevronLeft:
        polyline(stroke, {{10, 3.5f}, {5.5f, 8}, {10, 12.5f}});
        break;
    case icon::chevronRight:
        polyline(stroke, {{6, 3.5f}, {10.5f, 8}, {6, 12.5f}});
        break;
    case icon::chevronUp:
        polyline(stroke, {{3.5f, 10}, {8, 5.5f}, {12.5f, 10}});
        break;
    case icon::chevronDown:
        polyline(stroke, {{3.5f, 6}, {8, 10.5f}, {12.5f, 6}});
        break;
    case icon::lockClosed:
        stroke.startNewSubPath(5.5f, 7.5f);
        stroke.lineTo(5.5f, 5.5f);
        stroke.cubicTo(5.5f, 1.2f, 10.5f, 1.2f, 10.5f, 5.5f);
        stroke.lineTo(10.5f, 7.5f);
        fill.addRoundedRectangle(3.0f, 7.5f, 10.0f, 7.0f, 1.2f);
        break;
    case icon::lockOpen:
        stroke.startNewSubPath(5.5f, 7.5f);
        stroke.lineTo(5.5f, 5.0f);
        stroke.cubicTo(5.5f, 0.8f, 10.5f, 0.8f, 10.5f, 4.0f);
        fill.addRoundedRectangle(3.0f, 7.5f, 10.0f, 7.0f, 1.2f);
        break;
    case icon::dragClip:
        stroke.startNewSubPath(3.83f, 2.16f);
        stroke.quadraticTo(2.5f, 2.16f, 2.5f, 3.5f);
        stroke.startNewSubPath(9.83f, 2.16f);
        stroke.quadraticTo(11.16f, 2.16f, 11.16f, 3.5f);
        stroke.startNewSubPath(2.5f, 9.5f);
        stroke.quadraticTo(2.5f, 10.83f, 3.83f, 10.83f);
        stroke.addRoundedRectangle(5.5f, 5.17f, 8.67f, 8.67f, 1.8f);
        // Each dot is centred on its listed point: the corner is offset by half of the 1.1
        // diameter.
        for (const auto& [x, y] : {std::pair{5.83f, 2.16f}, {7.83f, 2.16f}, {2.5f, 5.5f}, {2.5f, 7.5f}})
            fill.addEllipse(x - 0.55f, y - 0.55f, 1.1f, 1.1f);
        polyline(fill,
                 {{8.67f, 7.8f}, {11, 9.7f}, {10.2f, 10}, {10.73f, 11.33f}, {10.13f, 11.67f}, {9.47f, 10.3f},
                  {8.73f, 10.8f}},
                 true);
        break;
    // Leaves both paths empty, so drawIcon draws nothing for such a kind.
    default:
        break;
    }
}

} // namespace

bool isPathIcon(IconKind kind)
{
    // The range test comes first so that a negative or too-large kind never indexes the table.
    return kind >= 0 && kind < iconKindCount && pathNumberOfKind[static_cast<std::size_t>(kind)] >= 0;
}

IconShape iconShape(IconKind kind, juce::Rectangle<float> area)
{
    IconShape shape;
    // The largest square that fits: for a 48 by 32 area, d is 32.
    const float d = std::min(area.getWidth(), area.getHeight());
    // Written as !(d > 0) so that a NaN size is rejected as well as zero or negative.
    if (kind < 0 || kind >= iconKindCount || !(d > 0.0f))
        return shape;
    // Centres the square: for a 48 by 32 area at x 0, left is 24 - 16 = 8.
    const float left = area.getCentreX() - d / 2.0f;
    const float top = area.getCentreY() - d / 2.0f;
    if (isPathIcon(kind)) {
        // For d 32, s is 32/24 ≈ 1.33, and the line width becomes 1.7 × 1.33 ≈ 2.27 px.
        const float s = d / pathGrid;
        // Copies the cached path so the transform never alters the shared cache.
        shape.stroke = pathIcons()[static_cast<std::size_t>(pathNumberOfKind[static_cast<std::size_t>(kind)])];
        shape.stroke.applyTransform(juce::AffineTransform::scale(s).translated(left, top));
        shape.lineWidth = pathLineWidth * s;
        return shape;
    }
    // For d 16, s is 1, so a line icon strokes at 1.5 px; for d 32 it strokes at 3 px.
    const float s = d / lineGrid;
    buildLineIcon(kind, shape.stroke, shape.fill);
    const auto place = juce::AffineTransform::scale(s).translated(left, top);
    shape.stroke.applyTransform(place);
    shape.fill.applyTransform(place);
    shape.lineWidth = lineLineWidth * s;
    return shape;
}

void drawIcon(juce::Graphics& g, IconKind kind, juce::Rectangle<float> area, std::uint32_t argb)
{
    // The fill is drawn after the stroke, so filled parts cover any stroke beneath them.
    const IconShape shape = iconShape(kind, area);
    g.setColour(juce::Colour(argb));
    if (!shape.stroke.isEmpty())
        g.strokePath(shape.stroke, juce::PathStrokeType(shape.lineWidth, juce::PathStrokeType::curved,
                                                        juce::PathStrokeType::rounded));
    if (!shape.fill.isEmpty())
        g.fillPath(shape.fill);
}

} // namespace qv::ui
