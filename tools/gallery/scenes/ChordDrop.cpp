// A chord dragged over the note grid of the Chords clip (Am - F - C - G in A
// minor, four bars): over the middle of the F block the whole block lights
// up; near the end of the C block the insertion point between C and G shows.
// The drags arrive as the framework delivers them, at the grid's position.

#include "plugin/ClipModel.h"
#include "plugin/SongSettings.h"
#include "theory/Scales.h"
#include "tools/gallery/Gallery.h"
#include "ui/clip_editor/ClipEditorHost.h"

#include <array>
#include <memory>

namespace {

using namespace qv::ui;

qv::Clip chordDropClip()
{
    const int chords[4][3] = {{57, 60, 64}, {53, 57, 60}, {55, 60, 64}, {55, 59, 62}};
    qv::ClipData clip;
    clip.length = 16.0;
    for (int bar = 0; bar < 4; ++bar)
        for (const int pitch : chords[bar]) {
            qv::NoteEvent n;
            n.start = bar * 4.0;
            n.length = 3.75;
            n.pitch = pitch;
            n.velocity = 92;
            clip.notes.push_back(n);
        }
    return qv::makeClip(std::move(clip));
}

// The clip editor on the Chords clip, with a palette tile's drag over the grid.
class ChordDropScene final : public juce::Component {
public:
    ChordDropScene(int width, int height, double beat)
    {
        std::array<qv::OptionalClip, qv::kNumLayers> clips;
        clips[qv::kChords] = chordDropClip();
        qv::SongSettings settings;
        settings.key = 9;
        settings.scale = qv::theory::kScaleAeolian;
        addAndMakeVisible(host);
        setSize(width, height);
        host.openClip(qv::LayerId::Chords, clips, settings, 124.0, 1, {});

        NoteGridView& grid = host.view.grid;
        const int x = static_cast<int>((beat - grid.view.scrollBeat) * grid.view.pixelsPerBeat);
        const juce::DragAndDropTarget::SourceDetails drag(juce::var("chord:2:1:-1"), &host.palette,
                                                          {x, grid.getHeight() / 2});
        if (grid.isInterestedInDragSource(drag))
            grid.itemDragEnter(drag);
    }

    void resized() override { host.setBounds(getLocalBounds()); }

private:
    ClipEditorHost host;
};

} // namespace

QV_GALLERY_SCENE(chordDropGrid, "chord_drop_grid", 1264, 720)
{
    auto board = std::make_unique<qv::gallery::Board>();
    board->caption("a D minor tile over the middle of the F block: the block is replaced on drop", 8, 2, 700);
    board->add(std::make_unique<ChordDropScene>(1248, 340, 6.0), {8, 20, 1248, 340});
    board->caption("over the end of the C block: inserted between C and G", 8, 364, 700);
    board->add(std::make_unique<ChordDropScene>(1248, 340, 11.5), {8, 382, 1248, 340});
    return board;
}
