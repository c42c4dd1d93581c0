// The editor window after the idea bar's operations: Bass pinned and then
// given a new rhythm by Dice (the pin stays lit), and Melody mutated at the
// smallest window size. The embedded pattern pool is waited for first.

#include "tools/gallery/Gallery.h"
#include "tools/gallery/scenes/EditorLoopScene.h"
#include "theory/pool/PoolLoader.h"
#include "ui/shell/QuorvandelEditor.h"

#include <chrono>
#include <memory>
#include <thread>

namespace {

using qv::gallery::handleChange;
using qv::gallery::LoopOperationScene;
using qv::gallery::sceneLoop;

constexpr juce::uint32 kIdeaSceneSeed = 1234;

// The embedded pool once its parse has finished (null when it failed or
// takes more than half a minute).
const qv::pool::PoolIndex* ideaScenePool()
{
    using qv::engine::PoolLoader;
    for (int i = 0; i < 3000; ++i) {
        if (const qv::pool::PoolIndex* index = PoolLoader::poll())
            return index;
        if (PoolLoader::instance().state() == PoolLoader::State::Failed)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return nullptr;
}

} // namespace

QV_GALLERY_SCENE(editorIdeasBassDicePinned, "editor_ideas_bass_dice_pinned", 1280, 860)
{
    return std::make_unique<LoopOperationScene>(sceneLoop(), [](qv::QuorvandelEditor& editor) {
        editor.qvProcessor.lastSeed = kIdeaSceneSeed;
        editor.selectLayer(0);
        editor.pinRhythm(true);
        editor.rhythmIdea(0, ideaScenePool());
        handleChange(editor);
    });
}

QV_GALLERY_SCENE(editorIdeasMelodyMutated, "editor_ideas_melody_mutated_1120", 1120, 760)
{
    return std::make_unique<LoopOperationScene>(sceneLoop(), [](qv::QuorvandelEditor& editor) {
        editor.qvProcessor.lastSeed = kIdeaSceneSeed;
        editor.selectLayer(3);
        editor.rhythmIdea(2, ideaScenePool());
        handleChange(editor);
    });
}
