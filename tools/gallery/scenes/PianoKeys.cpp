// The piano keyboard column at 44 x 400 in C major with a held key (C3 is
// pitch 60), in D Dorian, and at 8 px rows where the octave labels give way;
// the minimap of a four-bar clip with the grid's window, and with a window
// narrower than 2 px; the chord-tone overlay over the note grid beside the
// keyboard, with the guides of a two-chord Chords clip (C major, then F
// major).

#include "editing/EditModel.h"
#include "editing/NoteSelection.h"
#include "editing/UndoHistory.h"
#include "tests/support/NoteFixtures.h"
#include "theory/Scales.h"
#include "tools/gallery/Gallery.h"
#include "ui/clip_editor/ChordToneOverlay.h"
#include "ui/clip_editor/NoteGridView.h"
#include "ui/clip_editor/PatternGuide.h"
#include "ui/clip_editor/PianoKeyboard.h"
#include "ui/clip_editor/PianoRollMinimap.h"

#include <memory>
#include <vector>

namespace {

using namespace qv::ui;
using qv::gallery::Board;
using qv::NoteEvent;
using qv::test::clipOf;
using qv::test::note;

// A keyboard over all 128 rows with `topPitch` in the top row, marked in a key.
std::unique_ptr<PianoKeyboard> markedKeyboard(int tonic, qv::theory::ScaleId scale, int topPitch, double rowHeight)
{
    auto keys = std::make_unique<PianoKeyboard>();
    keys->rows = qv::editor::buildPitchRows(qv::editor::FoldMode::Off, 0, {});
    keys->transform.rowHeight = rowHeight;
    keys->transform.scrollRow = 127.0 - topPitch;
    keys->tonic = tonic;
    keys->scaleMask = qv::theory::scaleMask(tonic, scale);
    keys->showScale = true;
    return keys;
}

// A minimap of a four-bar Arp figure with a view of the given beats.
class MinimapScene final : public juce::Component {
public:
    MinimapScene(double scrollBeat, double pixelsPerBeat, double viewWidth)
    {
        std::vector<NoteEvent> notes;
        const int figure[] = {60, 64, 67, 72, 67, 64};
        for (int i = 0; i < 64; ++i)
            notes.push_back(note(i * 0.25, 0.25, figure[i % 6] + (i / 16 == 2 ? 5 : 0)));
        model.setData(qv::editor::modelDataFromClip(clipOf(std::move(notes), 16.0)));
        map.model = &model;
        map.layer = 2;
        map.transform.scrollBeat = scrollBeat;
        map.transform.pixelsPerBeat = pixelsPerBeat;
        map.transform.width = viewWidth;
        addAndMakeVisible(map);
    }

    void resized() override { map.setBounds(getLocalBounds()); }

private:
    qv::editor::EditModel model;
    PianoRollMinimap map;
};

// The keyboard beside a Melody grid with the chord-tone overlay on top, as
// the piano roll lays them out.
class ChordToneScene final : public juce::Component {
public:
    ChordToneScene()
        : chords(clipOf({note(0, 4, 60), note(0, 4, 64), note(0, 4, 67), note(4, 4, 65),
                           note(4, 4, 69), note(4, 4, 72)},
                          8.0))
    {
        model.setData(qv::editor::modelDataFromClip(
            clipOf({note(0, 1, 72), note(1, 0.5, 67), note(1.5, 0.5, 64), note(2, 2, 67),
                      note(4, 1, 69), note(5, 1, 72), note(6, 0.5, 77), note(6.5, 1.5, 76)},
                     8.0)));
        rows = qv::editor::buildPitchRows(qv::editor::FoldMode::Off, 0, {});
        grid.model = &model;
        grid.history = &history;
        grid.selection = &selection;
        grid.tools.openLayer = qv::LayerId::Melody;
        grid.tools.scaleMask = qv::theory::scaleMask(0, qv::theory::kScaleIonian);
        grid.layerClips = [this] { return qv::LayerClipRefs{nullptr, &chords, nullptr, nullptr}; };
        keyboard.tonic = 0;
        keyboard.scaleMask = grid.tools.scaleMask;
        keyboard.showScale = true;
        overlay.guides = buildPatternGuides(*chords, 8.0);
        for (juce::Component* c : std::initializer_list<juce::Component*>{&keyboard, &grid, &overlay})
            addAndMakeVisible(*c);
    }

    void resized() override
    {
        constexpr int keyWidth = 44;
        const auto gridArea = getLocalBounds().withTrimmedLeft(keyWidth);
        keyboard.setBounds(0, 0, keyWidth, getHeight());
        grid.setBounds(gridArea);
        overlay.setBounds(gridArea);

        qv::editor::ViewTransform view;
        view.width = gridArea.getWidth();
        view.height = gridArea.getHeight();
        view.contentBeats = 8.0;
        view.pixelsPerBeat = view.width / 8.0;
        view.rowHeight = 14.0;
        view.scrollRow = 127.0 - 79;
        view.clamp();
        keyboard.transform = grid.view = overlay.transform = view;
        keyboard.rows = grid.rows = overlay.rows = rows;
    }

private:
    qv::Clip chords;
    qv::editor::EditModel model;
    qv::editor::UndoHistory history;
    qv::editor::NoteSelection selection;
    qv::editor::PitchRows rows;
    PianoKeyboard keyboard;
    NoteGridView grid;
    ChordToneOverlay overlay;
};

} // namespace

QV_GALLERY_SCENE(pianoKeyboard, "piano_keyboard", 360, 450)
{
    auto board = std::make_unique<Board>();
    board->caption("C major, E3 held", 10, 4, 100);
    auto held = markedKeyboard(0, qv::theory::kScaleIonian, 74, 16.0);
    held->startNote(64);
    board->add(std::move(held), {30, 40, 44, 400});
    board->caption("D Dorian", 130, 4, 100);
    board->add(markedKeyboard(2, qv::theory::kScaleDorian, 74, 16.0), {150, 40, 44, 400});
    board->caption("8 px rows: no labels", 240, 4, 110);
    board->add(markedKeyboard(0, qv::theory::kScaleIonian, 86, 8.0), {270, 40, 44, 400});
    return board;
}

QV_GALLERY_SCENE(pianoRollMinimap, "piano_roll_minimap", 660, 140)
{
    auto board = std::make_unique<Board>();
    board->caption("four bars of Arp, the grid showing bars 2 and 3", 20, 4, 400);
    board->add(std::make_unique<MinimapScene>(4.0, 75.0, 600.0), {20, 24, 600, 24});
    board->caption("zoomed in to a 2 px window", 20, 68, 400);
    board->add(std::make_unique<MinimapScene>(10.0, 2000.0, 40.0), {20, 88, 600, 24});
    return board;
}

QV_GALLERY_SCENE(chordToneOverlay, "chord_tone_overlay", 700, 380)
{
    auto board = std::make_unique<Board>();
    board->caption("Melody over the chord tones of C major, then F major", 20, 4, 500);
    board->add(std::make_unique<ChordToneScene>(), {20, 24, 660, 336});
    return board;
}
