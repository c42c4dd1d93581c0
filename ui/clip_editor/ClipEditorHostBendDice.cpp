// The clip editor host's shape bend (the panel in its call-out box and the
// apply) and its dice (the press on the selection).

#include "ui/clip_editor/ClipEditorHost.h"

#include "plugin/MidiSetup.h"
#include "ui/clip_editor/ShapeBend.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace qv::ui {

namespace {

constexpr double kPanelMinTempo = 20.0;
constexpr double kPanelMaxTempo = 400.0;
constexpr double kPanelMinRange = 0.5;
constexpr double kPanelMaxRange = 127.0;

} // namespace

void ClipEditorHost::wireBendAndDice()
{
    view.onShapeBend = [this] { openShapeBend(); };
    view.onRegenerateSelection = [this] { regenerateNow(); };
    view.regenerateButton.setEnabled(true);
}

void ClipEditorHost::openBendAndDice(const SongSettings& settings, const engine::BendSettings& bend,
                                     uint32_t composeSeed)
{
    mpeChannels = bend.mpe ? engine::mpeMemberChannels(bend.mpeMembers) : std::vector<std::int32_t>{};
    editor::DiceLoop loop;
    loop.clips = loopClips;
    loop.key = key;
    loop.scale = scale;
    loop.beatsPerBar = beatsPerBar;
    loop.figureLimit = editor::diceFigureLimit(settings, composeSeed);
    dice.open(openLayer, std::move(loop));
}

// ---------------------------------------------------------------- shape bend

void ClipEditorHost::openShapeBend()
{
    // A call-out box without a parent sits on the desktop: without a display
    // there is nowhere to put it.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return;

    auto panel = std::make_unique<ShapeBendPanel>();
    panel->tempo = std::clamp(tempo, kPanelMinTempo, kPanelMaxTempo);
    panel->bendRange = std::clamp(bendRange, kPanelMinRange, kPanelMaxRange);
    panel->setSize(ShapeBendPanel::kWidth, ShapeBendPanel::kHeight);
    panel->onApply = [host = juce::Component::SafePointer<ClipEditorHost>(this)](
                         const editor::BendEditOptions& options) {
        if (host != nullptr)
            host->applyShapeBend(options);
    };
    panel->setLookAndFeel(&getLookAndFeel());
    juce::CallOutBox& box =
        juce::CallOutBox::launchAsynchronously(std::move(panel), view.shapeBendButton.getScreenBounds(), nullptr);
    box.setLookAndFeel(&getLookAndFeel());
    shapeBendCallOut.keep(box);
}

void ClipEditorHost::applyShapeBend(const editor::BendEditOptions& options)
{
    if (view.model == nullptr || view.history == nullptr || view.selection == nullptr || view.selection->empty()) {
        setStatus("Select at least one unlocked note first");
        repaint();
        return;
    }

    editor::BendEditOptions withChannels = options;
    withChannels.channels = mpeChannels;
    ShapeBendEdit edit = shapeBendCommand(*view.model, view.selection->ids(), withChannels);
    // The view's afterEdit reports the edit, which commits the clip: once, and
    // only when something changed.
    if (view.history->execute(*view.model, std::move(edit.command), false)) {
        view.selection->prune(*view.model);
        view.afterEdit();
    }

    if (edit.overRange)
        setStatus("Amount is larger than the bend range");
    else if (edit.sharedChannel)
        setStatus("Some notes share an MPE channel");
    else
        clearStatus();
    repaint();
}

// ---------------------------------------------------------------- dice

void ClipEditorHost::regenerateNow()
{
    if (!clipOpen)
        return;
    // The hooks as installed now (an empty hook leaves the roll without it).
    dice.setJudges(acceptCandidate, scoreCandidate);

    const editor::DicePressResult result = dice.press(model, selection, history);
    switch (result.outcome) {
    case editor::DicePressOutcome::NoClip:
        return;
    case editor::DicePressOutcome::Changed:
        clearStatus();
        commitEdit();
        break;
    case editor::DicePressOutcome::EmptySelection:
    case editor::DicePressOutcome::NothingChanged:
        setStatus(juce::String::fromUTF8(result.status.data(), static_cast<int>(result.status.size())));
        break;
    }
    repaint();
}

} // namespace qv::ui
