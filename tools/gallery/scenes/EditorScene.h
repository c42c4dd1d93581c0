#pragma once

// The editor window on a fresh processor, as a host opens it, for the
// gallery's scenes of the whole window. Its settings file lives in a folder
// of the scene's own (removed with it), so that the gallery neither reads nor
// writes the user's settings.

#include "plugin/processor/QuorvandelProcessor.h"
#include "tests/support/FreshFolder.h"
#include "theory/pool/PoolLoader.h"
#include "ui/shell/QuorvandelEditor.h"
#include "ui/toolkit/Platform.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <thread>

namespace qv::gallery {

// The embedded pool once its parse has finished (null when it failed),
// polled as the editor does, yielding to the parse in between for as long as
// it takes: a scene drawn while the parse still runs would show the idea
// buttons disabled or not, by the machine's load.
inline const qv::pool::PoolIndex* scenePool()
{
    using qv::engine::PoolLoader;
    const qv::pool::PoolIndex* index = PoolLoader::poll();
    while (index == nullptr && PoolLoader::instance().state() == PoolLoader::State::Loading) {
        std::this_thread::yield();
        index = PoolLoader::poll();
    }
    return index;
}

// A settings file of the scene's own that holds the interface scale the
// scene shows.
class SceneSettings final : public qv::ui::Platform {
public:
    explicit SceneSettings(int uiScale)
    {
        qv::QuorvandelEditor::openSettingsFile()->setValue("uiScale", uiScale);
    }
    ~SceneSettings() override { folder.deleteRecursively(); }
    SceneSettings(const SceneSettings&) = delete;
    SceneSettings& operator=(const SceneSettings&) = delete;

    juce::File settingsFile() override { return folder.getChildFile("Quorvandel.settings"); }

private:
    const juce::File folder{qv::test::makeFreshFolder("qv_gallery_settings")};
    qv::ui::ScopedPlatform scope{*this}; // in place once the folder is named
};

// A processor and the editor it makes, the editor filling the scene at its
// interface scale (a scene of 1600 x 1075 holds a 1280 x 860 window at 125 %).
class EditorScene : public juce::Component {
public:
    explicit EditorScene(qv::PluginRole role, int uiScale = 100) : settings(uiScale)
    {
        if (role != qv::PluginRole::Hub)
            editor->setRoleAndGroup(role, "Composer 1");
        (void)scenePool();
        editor->timerCallback(); // the first tick shows the idle status and the pool's ideas
        addAndMakeVisible(*editor);
    }

    void resized() override
    {
        editor->setBounds(
            getLocalBounds().toFloat().transformedBy(editor->getTransform().inverted()).toNearestInt());
    }

protected:
    SceneSettings settings;
    qv::QuorvandelProcessor processor;
    std::unique_ptr<qv::QuorvandelEditor> editor{dynamic_cast<qv::QuorvandelEditor*>(processor.createEditor())};
};

} // namespace qv::gallery
