// The piano roll view on a two-bar Melody clip in A minor (tool Draw, Magnet
// on, Fold Scale), and its toolbar alone at 700 and 540 px.

#include "editing/EditModel.h"
#include "editing/NoteSelection.h"
#include "editing/UndoHistory.h"
#include "theory/Scales.h"
#include "tools/gallery/Gallery.h"
#include "ui/clip_editor/PianoRollView.h"

#include <memory>
#include <vector>

namespace {

using namespace qv::ui;
using qv::LayerId;

// Builds a note on channel 4, the same channel the view is given as its default channel in the
// constructor below.
qv::NoteEvent melodyNote(double start, double length, int pitch, int velocity)
{
    qv::NoteEvent n;
    n.start = start;
    n.length = length;
    n.pitch = pitch;
    n.velocity = velocity;
    n.channel = 4;
    return n;
}

// A view on its own edit state, set up as the clip editor host does when it
// opens a clip.
class PianoRollScene final : public juce::Component {
public:
    // With withClip false, the model, history and selection pointers of the view and its parts
    // stay unset; the toolbar board uses this form at 28 px of height.
    explicit PianoRollScene(bool withClip)
    {
        view.openLayer = LayerId::Melody;
        // Key 9 with the Aeolian scale is A minor, the same pair passed to the chord naming, the
        // key label and the keyboard marks, so all of them agree.
        view.key = 9;
        view.scale = qv::theory::kScaleAeolian;
        view.defaultChannel = 4;
        view.keyLabel.setText("Key: A minor", juce::dontSendNotification);
        view.setChordNaming(9, qv::theory::kScaleAeolian);
        if (withClip) {
            qv::ClipData clip;
            clip.length = 8.0;
            clip.notes = {melodyNote(0.0, 0.5, 69, 100), melodyNote(0.5, 0.5, 72, 86), melodyNote(1.0, 1.0, 76, 110),
                          melodyNote(2.0, 0.5, 74, 90),  melodyNote(2.5, 0.5, 72, 80), melodyNote(3.0, 1.0, 71, 96),
                          melodyNote(4.0, 0.75, 69, 104), melodyNote(4.75, 0.25, 67, 70), melodyNote(5.0, 1.0, 64, 92),
                          melodyNote(6.0, 2.0, 69, 112)};
            model.setData(qv::editor::modelDataFromClip(qv::makeClip(std::move(clip))));
            // The view and each of its parts hold their own pointers, so each one is wired to the
            // shared model by hand; the lane view gets no selection and the minimap gets neither
            // history nor selection.
            view.model = &model;
            view.history = &history;
            view.selection = &selection;
            view.grid.model = &model;
            view.grid.history = &history;
            view.grid.selection = &selection;
            view.velocityLane.model = &model;
            view.velocityLane.history = &history;
            view.velocityLane.selection = &selection;
            view.laneView.model = &model;
            view.laneView.history = &history;
            view.minimap.model = &model;
            view.minimap.layer = 3;
            // Selects by note id, as the model numbers the notes it was given in setData, not by
            // position in the clip's note list.
            selection.set({3, 4});
        }
        view.keyboard.tonic = 9;
        view.keyboard.scaleMask = qv::theory::scaleMask(9, qv::theory::kScaleAeolian);
        view.keyboard.showScale = true;
        view.pushToolState();
        view.setTool(1);
        // The toggle is set without notification, so onClick is called directly to run the magnet
        // handler on the new state.
        view.magnetButton.setToggleState(true, juce::dontSendNotification);
        view.magnetButton.onClick();
        // The fold button's handler runs with no click simulated, leaving its toggle state as the
        // handler sets it.
        view.foldButton.onClick();
        view.refresh();
        // The fit is requested last, after refresh, once the clip, tool, magnet and fold settings
        // are in place.
        view.requestFit();
        addAndMakeVisible(view);
    }

    void resized() override { view.setBounds(getLocalBounds()); }

private:
    qv::editor::EditModel model;
    qv::editor::UndoHistory history;
    qv::editor::NoteSelection selection;
    PianoRollView view;
};

} // namespace

QV_GALLERY_SCENE(pianoRoll, "piano_roll", 1264, 640)
{
    return std::make_unique<PianoRollScene>(true);
}

QV_GALLERY_SCENE(pianoRollToolbar, "piano_roll_toolbar", 740, 120)
{
    auto board = std::make_unique<qv::gallery::Board>();
    board->caption("toolbar at 700 px: Fold and the key label hidden", 20, 4, 400);
    // Both boards use the same clipless scene and differ only in width, so what the captions list
    // as hidden comes from the toolbar's own layout at 700 and 540 px.
    board->add(std::make_unique<PianoRollScene>(false), {20, 24, 700, 28});
    board->caption("toolbar at 540 px: the grid box in its wide slot, Scale hidden", 20, 64, 400);
    board->add(std::make_unique<PianoRollScene>(false), {20, 84, 540, 28});
    return board;
}
