// The editor window of a Bass Part: in a group whose Hub has published a
// loop (the preview shows the Bass notes) at the start size and the smallest
// size, and after that Hub left the group (the last loop still playing); and
// the Part view alone at the sizes where its layout gives way.

#include "tools/gallery/Gallery.h"
#include "tools/gallery/scenes/EditorLoopScene.h"
#include "plugin/processor/QuorvandelProcessor.h"
#include "ui/shell/PartView.h"
#include "ui/shell/QuorvandelEditor.h"

#include <memory>

namespace {

// A Hub holding the scene loop and a Bass Part in its group; the editor is
// the Part's. When the Hub leaves, it moves to another group after the Part
// has seen its loop.
class PartScene final : public juce::Component {
public:
    PartScene(const char* group, bool hubLeaves)
    {
        hub.setRoleAndGroup(qv::PluginRole::Hub, group);
        hub.setProject(qv::gallery::sceneLoop());
        editor->setRoleAndGroup(qv::PluginRole::Bass, group);
        if (hubLeaves) {
            hub.setRoleAndGroup(qv::PluginRole::Hub, juce::String(group + juce::String(" (left)")).toStdString());
            editor->updateRoleView();
        }
        addAndMakeVisible(*editor);
    }

    void resized() override { editor->setBounds(getLocalBounds()); }

private:
    qv::gallery::SceneSettings settings{100};
    qv::QuorvandelProcessor hub;
    qv::QuorvandelProcessor part;
    std::unique_ptr<qv::QuorvandelEditor> editor{dynamic_cast<qv::QuorvandelEditor*>(part.createEditor())};
};

// The Part view of a Bass Part with a Hub and a loop, filled as the editor
// fills it.
std::unique_ptr<qv::ui::PartView> bassPartView(bool withClip)
{
    auto view = std::make_unique<qv::ui::PartView>();
    view->role = qv::PluginRole::Bass;
    view->hubConnected = true;
    view->hasLoop = withClip;
    view->groupField.setText("Gallery band", false);
    if (withClip) {
        const qv::Project loop = qv::gallery::sceneLoop();
        view->clip = *loop.clips[qv::kBass];
        view->loopBeats = 16.0;
    }
    view->showState();
    return view;
}

} // namespace

QV_GALLERY_SCENE(editorPartBassHubLoop, "editor_part_bass_hub_loop", 1280, 860)
{
    return std::make_unique<PartScene>("Gallery band", false);
}

QV_GALLERY_SCENE(editorPartBassHubLoop1120, "editor_part_bass_hub_loop_1120", 1120, 760)
{
    return std::make_unique<PartScene>("Gallery band small", false);
}

QV_GALLERY_SCENE(editorPartBassHubLeft, "editor_part_bass_hub_left", 1280, 860)
{
    return std::make_unique<PartScene>("Gallery band left", true);
}

QV_GALLERY_SCENE(partViewSizes, "part_view_sizes", 860, 260)
{
    auto board = std::make_unique<qv::gallery::Board>();
    board->caption("100 x 60", 20, 8);
    board->add(bassPartView(true), {20, 28, 100, 60});
    board->caption("200 x 100", 150, 8);
    board->add(bassPartView(true), {150, 28, 200, 100});
    board->caption("440 x 200, no loop yet", 380, 8, 200);
    board->add(bassPartView(false), {380, 28, 440, 200});
    return board;
}
