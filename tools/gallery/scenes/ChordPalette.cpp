// The chord palette: C major triads with two recent custom chords and a
// hovered tile, C major sevenths, C major pentatonic, the palette disabled,
// and the compact form with a dominant chord's variations wrapping into rows.

#include "tools/gallery/Gallery.h"
#include "ui/layer_panels/ChordPalette.h"

#include <memory>

namespace {

using namespace qv::ui;
using qv::gallery::Board;
namespace th = qv::theory;

// Sets the Sevenths toggle quietly, with no notification, and only then applies the key; the
// scenes pass root as a pitch class counted from C, so 0 is C and 5 is F, as the captions read.
std::unique_ptr<ChordPalettePanel> chordPaletteOf(int root, th::ScaleId scale, bool sevenths)
{
    auto p = std::make_unique<ChordPalettePanel>();
    if (sevenths)
        p->seventhsButton.setToggleState(true, juce::dontSendNotification);
    p->setKey(root, scale);
    return p;
}

} // namespace

QV_GALLERY_SCENE(chordPalette, "chord_palette", 920, 850)
{
    auto board = std::make_unique<Board>();

    auto triads = chordPaletteOf(0, th::kScaleIonian, false);
    // Each call is fed as if the user had picked from the custom chord menu, with
    // chordMenuItemId's first argument as the root (1 is C#, 2 is D); the second pick, Dm9, is the
    // one the caption shows selected.
    triads->handleCustomMenuResult(chordMenuItemId(1, th::kChordDominant7Sharp9)); // C#7#9, outside
    triads->handleCustomMenuResult(chordMenuItemId(2, th::kChordMinor9));          // Dm9, selected
    // Tile 4 is the fifth scale degree, which in C major (C D E F G) is G, the tile the caption
    // names as hovered.
    triads->keyTiles[4]->hovered = true;
    board->caption("C major triads, two recent custom chords (Dm9 selected), G hovered", 10, 4, 600);
    board->add(std::move(triads), {10, 20, 900, 130});

    auto sevenths = chordPaletteOf(0, th::kScaleIonian, true);
    board->caption("C major sevenths", 10, 156, 600);
    board->add(std::move(sevenths), {10, 172, 900, 130});

    board->caption("C major pentatonic", 10, 308, 600);
    board->add(chordPaletteOf(0, th::kScaleMajorPentatonic, false), {10, 324, 900, 130});

    auto disabled = chordPaletteOf(5, th::kScaleAeolian, false);
    disabled->setEnabled(false);
    board->caption("F minor, disabled", 10, 460, 600);
    board->add(std::move(disabled), {10, 476, 900, 130});

    auto compact = chordPaletteOf(0, th::kScaleIonian, false);
    compact->setCompact();
    // The base is root 7 with a dominant seventh, which the caption reads as G7; both compact
    // palettes get the same base, so only their width differs.
    compact->setVariationBase({7, th::kChordDominant7, -1});
    board->caption("compact 560 x 180, variations of G7", 10, 612, 600);
    board->add(std::move(compact), {10, 628, 560, 180});

    // Same palette as the one above at 330 px instead of 560 px, so the variation tiles have to
    // wrap into more rows.
    auto narrow = chordPaletteOf(0, th::kScaleIonian, false);
    narrow->setCompact();
    narrow->setVariationBase({7, th::kChordDominant7, -1});
    board->caption("compact 330 x 180", 580, 612, 330);
    board->add(std::move(narrow), {580, 628, 330, 180});
    return board;
}
