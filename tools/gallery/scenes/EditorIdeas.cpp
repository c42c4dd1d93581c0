// The editor window after the idea bar's operations: Bass pinned and then
// given a new rhythm by Dice (the pin stays lit), and Melody mutated at the
// smallest window size. The embedded pattern pool is waited for first.

#include "tools/gallery/Gallery.h"
#include "tools/gallery/scenes/EditorLoopScene.h"
#include "ui/shell/QuorvandelEditor.h"

#include <memory>

namespace {

using qv::gallery::handleChange;
using qv::gallery::LoopOperationScene;
using qv::gallery::sceneLoop;

constexpr juce::uint32 kIdeaSceneSeed = 1234;

} // namespace

QV_GALLERY_SCENE(editorIdeasBassDicePinned, "editor_ideas_bass_dice_pinned", 1280, 860)
{
    return std::make_unique<LoopOperationScene>(sceneLoop(), [](qv::QuorvandelEditor& editor) {
        editor.qvProcessor.lastSeed = kIdeaSceneSeed;
        editor.selectLayer(0);
        editor.pinRhythm(true);
        editor.rhythmIdea(0, qv::gallery::scenePool());
        handleChange(editor);
    });
}

QV_GALLERY_SCENE(editorIdeasMelodyMutated, "editor_ideas_melody_mutated_1120", 1120, 760)
{
    return std::make_unique<LoopOperationScene>(sceneLoop(), [](qv::QuorvandelEditor& editor) {
        editor.qvProcessor.lastSeed = kIdeaSceneSeed;
        editor.selectLayer(3);
        editor.rhythmIdea(2, qv::gallery::scenePool());
        handleChange(editor);
    });
}
