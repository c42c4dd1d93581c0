// The whole editor window as a host shows it, at its start size and at the
// smallest size: the Hub just after a Compose (a four-bar loop composed from a
// fixed seed, committed as the Compose button commits it, with its undo step
// and its held status text) and a Bass Part instance.

#include "tools/composecheck/ComposeCheck.h"
#include "tools/gallery/Gallery.h"
#include "tools/gallery/scenes/EditorScene.h"

#include <memory>

namespace {

class ComposedHubScene final : public qv::gallery::EditorScene {
public:
    ComposedHubScene() : EditorScene(qv::PluginRole::Hub)
    {
        qv::tools::ComposeCheckInput input;
        input.seed = 7;
        input.pool = qv::tools::embeddedPool();
        const qv::tools::ComposeCheckOutput composed = qv::tools::composeCheck(input);
        editor->pushUndoSnapshot(processor.project, false);
        editor->commitProject(composed.project);
        editor->refreshAll(); // what the change message of the commit does
        editor->timerCallback();
        editor->showStatus(qv::QuorvandelEditor::composedStatus(composed.result.score.total, composed.result.novel),
                           true);
    }
};

} // namespace

QV_GALLERY_SCENE(editorHubComposed1280, "editor_hub_composed_1280", 1280, 860)
{
    return std::make_unique<ComposedHubScene>();
}
QV_GALLERY_SCENE(editorHubComposed1120, "editor_hub_composed_1120", 1120, 760)
{
    return std::make_unique<ComposedHubScene>();
}
QV_GALLERY_SCENE(editorPartBass1120, "editor_part_bass_1120", 1120, 760)
{
    return std::make_unique<qv::gallery::EditorScene>(qv::PluginRole::Bass);
}
