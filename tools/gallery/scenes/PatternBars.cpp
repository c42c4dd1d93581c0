// The four pattern bars: standing alone at full width in their states
// (automatic, a library entry, hand-made and disabled, smart), compact as the
// band headers hold them, and squeezed so the description gives way.

#include "tools/gallery/Gallery.h"
#include "ui/layer_panels/PatternBars.h"

#include <memory>

namespace {

using namespace qv::ui;
using qv::gallery::Board;

template <typename Bar>
std::unique_ptr<Bar> bar(int index, bool custom, bool enabled, bool compact = false)
{
    auto b = std::make_unique<Bar>();
    b->compact = compact;
    b->setCurrent(index, custom, enabled);
    return b;
}

} // namespace

QV_GALLERY_SCENE(patternBars, "pattern_bars", 1040, 500)
{
    auto board = std::make_unique<Board>();
    int y = 4;
    auto row = [&](const juce::String& caption, std::unique_ptr<juce::Component> c, int width = 1000) {
        board->caption(caption, 20, y, 400);
        board->add(std::move(c), {20, y + 18, width, 28});
        y += 54;
    };
    row("bass: automatic", bar<BassPatternBar>(-1, false, true));
    row("bass: entry 12", bar<BassPatternBar>(12, false, true));
    row("bass: smart", bar<BassPatternBar>(-2, false, true));
    row("chords: entry 40", bar<ChordPatternBar>(40, false, true));
    row("arp: hand-made, disabled (locked)", bar<ArpPatternBar>(-1, true, false));
    row("melody: entry 7", bar<MelodyPatternBar>(7, false, true));
    row("compact arp: entry 100", bar<ArpPatternBar>(100, false, true, true));
    row("compact melody, 600 px", bar<MelodyPatternBar>(200, false, true, true), 600);
    row("arp 431 px: description area 109 px, not drawn", bar<ArpPatternBar>(3, false, true), 431);
    return board;
}
