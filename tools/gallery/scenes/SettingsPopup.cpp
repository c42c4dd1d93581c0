// The settings popup's parts and the popup itself: the bend settings panel
// with MPE off and on (and squeezed); the popup filled by the editor from a
// processor in the Hub role, in a Hub role beside a second Hub of its group
// (of a 32-character name), and in a Part role, each on the call-out box's
// plate; and the popup open in its call-out box at the footer's Settings
// button.

#include "tools/gallery/Gallery.h"
#include "tools/gallery/scenes/EditorScene.h"
#include "tests/support/NoteFixtures.h"
#include "ui/shell/BendSettingsPanel.h"
#include "ui/shell/SettingsPopup.h"
#include "ui/toolkit/ButtonStyle.h"
#include "ui/toolkit/Palette.h"

#include <memory>
#include <optional>

namespace {

using namespace qv::ui;
using qv::gallery::Board;
using qv::test::clipOf;
using qv::test::note;

std::unique_ptr<BendSettingsPanel> bendPanel(const qv::engine::BendSettings& settings)
{
    auto panel = std::make_unique<BendSettingsPanel>();
    panel->settings = settings;
    panel->refresh();
    return panel;
}

// A processor of a loop with notes in every layer, Melody muted, 8 bars for
// the next Compose, MPE off with the Bass bending 24 semitones, live Follow
// and MMC on; the role and group given.
void setUpProcessor(qv::QuorvandelProcessor& processor, qv::PluginRole role, const char* group)
{
    qv::Project project;
    project.clips = {clipOf({note(0.0, 1.0, 36, 3)}), clipOf({note(0.0, 4.0, 60)}), clipOf({note(0.0, 0.5, 72, 2)}),
                     clipOf({note(1.0, 1.0, 76, 4)})};
    project.settings.loopBars = 8;
    processor.project = std::move(project);
    processor.routing.mute[qv::kMelody] = true;
    processor.bend.bassRange = 24.0;
    processor.liveFollow = true;
    processor.sendMmc = true;
    processor.setRoleAndGroup(role, group);
    processor.publishLoop();
}

// The popup as the Settings button fills it, on the call-out box's plate;
// with secondHub, another Hub has joined the group first.
class PopupOnPlate : public juce::Component {
public:
    PopupOnPlate(qv::PluginRole role, const char* group, bool secondHub = false) : settings(100)
    {
        if (secondHub)
            other.emplace().setRoleAndGroup(qv::PluginRole::Hub, group);
        setUpProcessor(processor, role, group);
        editor.reset(dynamic_cast<qv::QuorvandelEditor*>(processor.createEditor()));
        editor->fillSettingsPopup(popup);
        addAndMakeVisible(popup);
    }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(palette::plate)); }
    void resized() override { popup.setBounds(getLocalBounds()); }

private:
    qv::gallery::SceneSettings settings;
    std::optional<qv::QuorvandelProcessor> other;
    qv::QuorvandelProcessor processor;
    std::unique_ptr<qv::QuorvandelEditor> editor;
    SettingsPopup popup;
};

// The popup open in its call-out box, pointing at the footer's Settings
// button (a stand-in on the footer's colour), the box a child of the scene so
// that it is painted with it.
class CallOutScene : public juce::Component {
public:
    CallOutScene() : settings(100)
    {
        setUpProcessor(processor, qv::PluginRole::Hub, "Composer 1");
        editor.reset(dynamic_cast<qv::QuorvandelEditor*>(processor.createEditor()));
        editor->fillSettingsPopup(popup);
        settingsButton.setButtonText("Settings");
        qv::ui::setGhostRole(settingsButton);
        settingsButton.getProperties().set("qvBarItem", true);
        addAndMakeVisible(settingsButton);
    }
    ~CallOutScene() override { box.reset(); }

    void paint(juce::Graphics& g) override
    {
        g.fillAll(juce::Colour(palette::window));
        g.setColour(juce::Colour(palette::panel));
        g.fillRect(footer);
    }

    void resized() override
    {
        footer = getLocalBounds().removeFromBottom(52);
        settingsButton.setBounds(footer.getRight() - 160, footer.getY() + 7, 72, 38);
        box.reset();
        box = std::make_unique<juce::CallOutBox>(popup, settingsButton.getBounds(), this);
    }

private:
    qv::gallery::SceneSettings settings;
    qv::QuorvandelProcessor processor;
    std::unique_ptr<qv::QuorvandelEditor> editor;
    SettingsPopup popup;
    juce::TextButton settingsButton;
    juce::Rectangle<int> footer;
    std::unique_ptr<juce::CallOutBox> box;
};

} // namespace

QV_GALLERY_SCENE(bendSettingsPanel, "bend_settings_panel", 760, 400)
{
    auto board = std::make_unique<Board>();
    board->caption("MPE off, Bass 12, others 2", 20, 4, 344);
    board->add(bendPanel({}), {20, 24, 344, 168});
    board->caption("MPE on, 7 members (ranges greyed)", 390, 4, 344);
    board->add(bendPanel({true, 7, 3.0, 6.0}), {390, 24, 344, 168});
    board->caption("stored 0 members, Bass 1.5, others 48", 20, 208, 344);
    board->add(bendPanel({false, 0, 1.5, 48.0}), {20, 228, 344, 168});
    board->caption("squeezed to 344 x 120", 390, 208, 344);
    board->add(bendPanel({}), {390, 228, 344, 120});
    return board;
}

QV_GALLERY_SCENE(settingsPopupHub, "settings_popup_hub", 676, 390)
{
    return std::make_unique<PopupOnPlate>(qv::PluginRole::Hub, "Composer 1");
}

QV_GALLERY_SCENE(settingsPopupTwoHubs, "settings_popup_two_hubs", 676, 390)
{
    // A group of the longest name that holds a second Hub.
    return std::make_unique<PopupOnPlate>(qv::PluginRole::Hub, "Late night session, strings take", true);
}

QV_GALLERY_SCENE(settingsPopupPart, "settings_popup_part", 676, 390)
{
    return std::make_unique<PopupOnPlate>(qv::PluginRole::Bass, "Studio B");
}

QV_GALLERY_SCENE(settingsCallOut, "settings_callout", 900, 560)
{
    return std::make_unique<CallOutScene>();
}
