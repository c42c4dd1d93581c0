// What the editor does with the control bar's reports of the tempo, the tempo
// sync, the plug-in's own play clock and the loop length. These are settings
// outside the loop: written straight into the processor, with no undo step
// and no publication.

#include "ui/shell/QuorvandelEditor.h"

#include "plugin/MusicalTime.h"
#include "ui/shell/ControlBar.h"

namespace qv {

void QuorvandelEditor::playToggled(bool on)
{
    qvProcessor.playWhenStopped = on;
}

void QuorvandelEditor::syncToggled(bool on)
{
    qvProcessor.setTempoSync(on, qvProcessor.globalBpm.load());
    lastShownBpm = -1.0; // the next tick shows the tempo in use again
    refreshControlBar();
}

void QuorvandelEditor::tempoChosen(double bpm)
{
    // While synced, this only changes the stored own tempo: the refresh shows
    // the host's tempo again at once.
    qvProcessor.setTempoSync(qvProcessor.syncToHost.load(), bpm);
    lastShownBpm = -1.0;
    refreshControlBar();
}

void QuorvandelEditor::storeLoopBars(int bars)
{
    // In place, unpublished: the playing loop keeps its length and the next
    // Compose takes the new one.
    SongSettings settings = qvProcessor.project.settings;
    settings.loopBars = snapLoopBars(bars);
    qvProcessor.project.settings = sanitizeSongSettings(std::move(settings));
    showStatus("Loop length " + ui::ControlBar::barsText(qvProcessor.project.settings.loopBars)
                   + ": used by the next Compose",
               true);
}

void QuorvandelEditor::loopBarsChosen(int bars)
{
    storeLoopBars(bars);
    refreshControlBar();
}

} // namespace qv
