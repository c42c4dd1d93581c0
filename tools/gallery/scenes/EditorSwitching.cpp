// The editor window after the operations on the present loop: the Bass layer
// switched off from the rail (its placeholder, the dimmed rail row and the
// status line), a Melody edit offering Follow in the footer at the smallest
// window size, and the window after that Follow re-fitted the free layers
// with Bass locked.

#include "tools/gallery/Gallery.h"
#include "tools/gallery/scenes/EditorLoopScene.h"
#include "ui/shell/QuorvandelEditor.h"

#include <memory>
#include <utility>
#include <vector>

namespace {

using qv::gallery::handleChange;
using qv::gallery::LoopOperationScene;
using qv::gallery::sceneLoop;

// A Melody edit as the piano roll commits one: two notes an octave up.
void editMelody(qv::QuorvandelEditor& editor)
{
    const qv::Clip& melody = *editor.qvProcessor.project.clips[qv::kMelody];
    std::vector<qv::NoteEvent> notes = melody->notes;
    for (std::size_t i : {std::size_t{0}, std::size_t{1}}) {
        notes[i].pitch += 12;
        notes[i].edited = true;
    }
    editor.clipEdited(qv::LayerId::Melody, qv::replaceNotes(melody, std::move(notes)));
}

} // namespace

QV_GALLERY_SCENE(editorSwitchingBassOff, "editor_switching_bass_off", 1280, 860)
{
    return std::make_unique<LoopOperationScene>(sceneLoop(), [](qv::QuorvandelEditor& editor) {
        editor.selectLayer(0);
        editor.setLayerEnabled(qv::LayerId::Bass, true);
    });
}

QV_GALLERY_SCENE(editorSwitchingFollowOffer, "editor_switching_follow_offer_1120", 1120, 760)
{
    return std::make_unique<LoopOperationScene>(sceneLoop(), [](qv::QuorvandelEditor& editor) {
        editor.selectLayer(3);
        editMelody(editor);
        editor.timerCallback(); // the idle status
    });
}

QV_GALLERY_SCENE(editorSwitchingFollowed, "editor_switching_followed", 1280, 860)
{
    qv::Project project = sceneLoop();
    project.settings.layerLocks[qv::kBass] = true;
    return std::make_unique<LoopOperationScene>(std::move(project), [](qv::QuorvandelEditor& editor) {
        editor.qvProcessor.lastSeed = 1234;
        editor.selectLayer(3);
        editMelody(editor);
        editor.follow();
        handleChange(editor);
    });
}
