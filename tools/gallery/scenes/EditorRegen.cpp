// The editor window after the macro knobs: the Chords "Spread" knob moved and
// waiting for Apply (its mark, the Apply bar and the status line), the Arp
// layer regenerated after its "Skip" knob, and the Bass layer after Apply at
// the smallest window size.

#include "tools/gallery/Gallery.h"
#include "tools/gallery/scenes/EditorLoopScene.h"
#include "ui/shell/QuorvandelEditor.h"

#include <memory>

namespace {

using qv::gallery::handleChange;
using qv::gallery::LoopOperationScene;
using qv::gallery::sceneLoop;

constexpr juce::uint32 kSceneSeed = 1234;

} // namespace

QV_GALLERY_SCENE(editorRegenSpreadWaiting, "editor_regen_spread_waiting", 1280, 860)
{
    return std::make_unique<LoopOperationScene>(sceneLoop(), [](qv::QuorvandelEditor& editor) {
        editor.selectLayer(1);
        editor.macroMoved(qv::LayerId::Chords, 1, 4.0 / 11.0);
    });
}

QV_GALLERY_SCENE(editorRegenArpRegenerated, "editor_regen_arp_regenerated", 1280, 860)
{
    return std::make_unique<LoopOperationScene>(sceneLoop(), [](qv::QuorvandelEditor& editor) {
        editor.qvProcessor.lastSeed = kSceneSeed;
        editor.selectLayer(2);
        editor.macroMoved(qv::LayerId::Arp, 4, 0.5);
        editor.regenerateLayer(qv::LayerId::Arp);
        handleChange(editor);
    });
}

QV_GALLERY_SCENE(editorRegenBassApplied, "editor_regen_bass_applied_1120", 1120, 760)
{
    return std::make_unique<LoopOperationScene>(sceneLoop(), [](qv::QuorvandelEditor& editor) {
        editor.qvProcessor.lastSeed = kSceneSeed;
        editor.selectLayer(0);
        editor.macroMoved(qv::LayerId::Bass, 1, 0.75);
        editor.applyKnobs(qv::LayerId::Bass, false);
        handleChange(editor);
    });
}
