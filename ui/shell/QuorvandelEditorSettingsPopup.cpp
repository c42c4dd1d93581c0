// The settings popup of the footer's Settings button: built anew on every
// click, filled from the processor, its reports connected to the editor and
// the processor, and shown in a call-out box that points at the button.

#include "ui/shell/QuorvandelEditor.h"

#include "plugin/AuditionQueue.h"
#include "plugin/MergedLoop.h"
#include "ui/layer_panels/IdeaBar.h"
#include "ui/toolkit/Utf8String.h"

#include <array>

namespace qv {

namespace {

constexpr std::array<LayerId, kNumLayers> kAudibleOrder{LayerId::Chords, LayerId::Bass, LayerId::Arp, LayerId::Melody};

} // namespace

void QuorvandelEditor::openSettings()
{
    auto popup = std::make_unique<ui::SettingsPopup>();
    popup->setSize(ui::SettingsPopup::kWidth, ui::SettingsPopup::kHeight);
    fillSettingsPopup(*popup);

    // The box sits on the desktop, pointing at the button: without a display
    // to place it on there is nothing to show.
    const juce::Rectangle<int> area = settingsButton.getScreenBounds();
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect(area);
    if (display == nullptr)
        return;

    closeSettings();
    juce::CallOutBox& box = juce::CallOutBox::launchAsynchronously(std::move(popup), area, nullptr);
    // The window's look-and-feel (the popup inherits it from the box); the box
    // places itself again with that look-and-feel's border and arrow.
    box.setLookAndFeel(&settingsButton.getLookAndFeel());
    box.updatePosition(area, display->userArea);
    settingsCallout = &box;
}

void QuorvandelEditor::closeSettings()
{
    if (settingsCallout == nullptr)
        return;
    // The box is deleted later, on the message loop: by then the editor's
    // look-and-feel may be gone.
    settingsCallout->setLookAndFeel(nullptr);
    settingsCallout->setVisible(false);
    settingsCallout->dismiss();
    settingsCallout = nullptr;
}

void QuorvandelEditor::fillSettingsPopup(ui::SettingsPopup& popup)
{
    popup.routing.routing = qvProcessor.routing;
    popup.routing.refresh();
    popup.bend.settings = qvProcessor.bend;
    popup.bend.refresh();
    popup.sendMmcButton.setToggleState(qvProcessor.sendMmc.load(), juce::dontSendNotification);
    popup.auditionButton.setToggleState(qvProcessor.auditionToMidi.load(), juce::dontSendNotification);
    const bool live = qvProcessor.liveFollow.load();
    popup.liveFollowButton.setToggleState(live, juce::dontSendNotification);
    popup.liveFollowButton.setButtonText(live ? "On" : "Off");

    ui::HubStrip& strip = popup.hubStrip;
    strip.updating = true;
    strip.roleBox.setSelectedId(static_cast<int>(qvProcessor.role()) + 1, juce::dontSendNotification);
    strip.groupEditor.setText(ui::stringFromUtf8(qvProcessor.groupName()), false);
    strip.hubPlaysButton.setToggleState(qvProcessor.hubOutputAll, juce::dontSendNotification);
    strip.audibleLabel.setText(audibleLayersText(), juce::dontSendNotification);
    strip.updating = false;

    popup.loopBarsBox.setSelectedId(ui::SettingsPopup::loopBarsItemId(qvProcessor.project.settings.loopBars),
                                    juce::dontSendNotification);

    // Every report may arrive after the editor is gone (the call-out box
    // outlives it until the message loop deletes it).
    const juce::Component::SafePointer<QuorvandelEditor> self(this);
    popup.onRoutingChanged = [self](const ui::RoutingState& state) {
        if (self != nullptr)
            self->applyRouting(state);
    };
    popup.onBendChanged = [self](const engine::BendSettings& settings) {
        if (self == nullptr)
            return;
        self->qvProcessor.bend = settings;
        self->qvProcessor.publishLoop();
        self->syncClipEditor();
    };
    // The control bar's bars cell shows a length chosen here at the next
    // full refresh.
    popup.onLoopBarsChanged = [self](int bars) {
        if (self != nullptr)
            self->storeLoopBars(bars);
    };
    popup.onLiveFollowChanged = [self](bool on) {
        if (self == nullptr)
            return;
        self->qvProcessor.liveFollow = on;
        self->followTarget.liveFollow = on;
        self->refreshFollowButton();
    };
    popup.onSendMmcChanged = [self](bool on) {
        if (self != nullptr)
            self->qvProcessor.sendMmc = on;
    };
    popup.onAuditionChanged = [self](bool on) {
        if (self != nullptr)
            self->qvProcessor.auditionToMidi = on;
    };
    // The test note goes out also with "Audition to MIDI" off: that option is
    // about the chord and piano-key auditions only.
    popup.onTestNote = [self] {
        if (self != nullptr)
            self->qvProcessor.pushAuditionEvent(engine::testNoteEvent(self->qvProcessor.getPlaybackSampleRate()));
    };
    popup.onImportMidi = [self] {
        if (self != nullptr)
            self->chooseAndImportMidi();
    };
    strip.onRoleGroupChanged = [self](PluginRole role, const juce::String& group) {
        if (self != nullptr)
            self->setRoleAndGroup(role, group);
    };
    strip.onHubPlaysChanged = [self](bool on) {
        if (self == nullptr)
            return;
        self->qvProcessor.hubOutputAll = on;
        if (self->qvProcessor.role() == PluginRole::Hub)
            self->qvProcessor.publishLoop();
        self->updateRoleView();
    };
}

juce::String QuorvandelEditor::audibleLayersText() const
{
    // The processor's own mix rule: an off layer (never Chords) is silent;
    // with any layer soloed only the soloed ones sound, else the unmuted ones.
    const engine::LoopLayers layers = engine::gatherLoopLayers(qvProcessor.project, qvProcessor.routing);
    juce::StringArray parts;
    for (const LayerId layer : kAudibleOrder) {
        const auto i = static_cast<std::size_t>(layerIndex(layer));
        const bool on = layers.clips[i].noteCount() > 0 && engine::isLayerAudible(layers, layer);
        parts.add(juce::String(ui::layerDisplayName(layer)) + (on ? " on" : " off"));
    }
    juce::String text = parts.joinIntoString(", ");

    const auto& group = qvProcessor.group();
    if (const int hubs = group != nullptr ? group->hubCount() : 0; hubs > 1)
        text += "   |   " + juce::String(hubs) + " Hubs in this group: the last one wins";
    return text;
}

} // namespace qv
