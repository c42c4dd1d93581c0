// Operations of the editor window that are not built yet. Each does the least
// the window relies on (noted where that is anything) and nothing else.

#include "ui/shell/QuorvandelEditor.h"

#include <algorithm>

namespace qv {

void QuorvandelEditor::refreshAll()
{
    lastShownBpm = -1.0;
    selectLayer(currentLayer);
    updateRoleView();
}

void QuorvandelEditor::selectLayer(int layer)
{
    currentLayer = std::clamp(layer, 0, kNumLayers - 1);
}

void QuorvandelEditor::refreshIdeaBar() {}
void QuorvandelEditor::refreshFollowButton() {}
void QuorvandelEditor::refreshControlBar() {}

void QuorvandelEditor::compose() {}
void QuorvandelEditor::variation() {}

void QuorvandelEditor::follow()
{
    // Every run of Follow ends the pending edit, whatever it finds.
    followTarget.pending = false;
}

void QuorvandelEditor::undoLoop() {}
void QuorvandelEditor::redoLoop() {}
void QuorvandelEditor::regenerateLayer(LayerId) {}
void QuorvandelEditor::macroMoved(LayerId, int, double) {}
void QuorvandelEditor::applyKnobs(LayerId, bool) {}
void QuorvandelEditor::setLayerEnabled(LayerId, bool) {}
void QuorvandelEditor::setLayerMute(int, bool) {}
void QuorvandelEditor::setLayerSolo(int, bool) {}
void QuorvandelEditor::setLayerLock(int, bool) {}
void QuorvandelEditor::rhythmIdea(int) {}
void QuorvandelEditor::pinRhythm(bool) {}
void QuorvandelEditor::chooseMelodyTriplets(int) {}
void QuorvandelEditor::chooseMelodySpice(int) {}
void QuorvandelEditor::melodyParamsChanged(const gen::MelodyGenParams&) {}
void QuorvandelEditor::footerBarMoved(int, double) {}
void QuorvandelEditor::beginTweakGesture(LayerId) {}
void QuorvandelEditor::tweakMoved(LayerId, ui::TweakKnob, double) {}
void QuorvandelEditor::setStrumDirection(LayerId, editor::TweakStrumDir) {}
void QuorvandelEditor::setKeyScaleLock(bool) {}
void QuorvandelEditor::openTonicMenu(juce::Component&) {}
void QuorvandelEditor::openScaleMenu(juce::Component&) {}
void QuorvandelEditor::playToggled(bool) {}
void QuorvandelEditor::syncToggled(bool) {}
void QuorvandelEditor::tempoChosen(double) {}
void QuorvandelEditor::loopBarsChosen(int) {}
void QuorvandelEditor::storePartSettings(const PartSettings&) {}
void QuorvandelEditor::requestPartReroll() {}
void QuorvandelEditor::applyRerollRequests(const std::vector<engine::RerollRequest>&) {}
void QuorvandelEditor::openSettings() {}
void QuorvandelEditor::showScaleMenu() {}
void QuorvandelEditor::setUiScale(int) {}

int QuorvandelEditor::storedUiScale()
{
    return 100;
}

void QuorvandelEditor::saveProject() {}
void QuorvandelEditor::openProject() {}
void QuorvandelEditor::exportLoop() {}
void QuorvandelEditor::askReset() {}

bool QuorvandelEditor::isInterestedInFileDrag(const juce::StringArray&)
{
    return false;
}

void QuorvandelEditor::filesDropped(const juce::StringArray&, int, int) {}

} // namespace qv
