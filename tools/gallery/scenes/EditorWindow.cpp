// The editor window on a fresh processor, as a host opens it: the empty Hub
// window at the start size and at the smallest size (the panels of the top
// bar, the compose dock and the Part view in their first forms), and the
// window of a Bass Part.

#include "tools/gallery/Gallery.h"
#include "plugin/processor/QuorvandelProcessor.h"
#include "ui/shell/QuorvandelEditor.h"

#include <memory>

namespace {

// A processor and the editor it makes, the editor filling the scene.
class EditorScene final : public juce::Component {
public:
    explicit EditorScene(qv::PluginRole role)
    {
        if (role != qv::PluginRole::Hub)
            editor->setRoleAndGroup(role, "Composer 1");
        editor->timerCallback(); // the first tick shows the idle status
        addAndMakeVisible(*editor);
    }

    void resized() override { editor->setBounds(getLocalBounds()); }

private:
    qv::QuorvandelProcessor processor;
    std::unique_ptr<qv::QuorvandelEditor> editor{dynamic_cast<qv::QuorvandelEditor*>(processor.createEditor())};
};

} // namespace

QV_GALLERY_SCENE(editorHub1280, "editor_hub_1280", 1280, 860)
{
    return std::make_unique<EditorScene>(qv::PluginRole::Hub);
}
QV_GALLERY_SCENE(editorHub1120, "editor_hub_1120", 1120, 760)
{
    return std::make_unique<EditorScene>(qv::PluginRole::Hub);
}
QV_GALLERY_SCENE(editorPartBass, "editor_part_bass", 1280, 860)
{
    return std::make_unique<EditorScene>(qv::PluginRole::Bass);
}
