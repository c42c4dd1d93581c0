// The chord row as a drop target: chord tiles of the palette and blocks of
// the row itself, dropped between blocks or onto one.

#include "ui/clip_editor/RulerStrip.h"

#include "ui/toolkit/Platform.h"

namespace qv::ui {

namespace {

// Ctrl, as the framework names it on every platform (Command on a Mac).
bool copyHeld()
{
    // Read from the live modifier state on each call, so pressing or releasing Ctrl in mid-drag
    // changes the target at the next drag move.
    return platform().heldModifierKeys().isCommandDown();
}

// The drag source's description as a plain string, the form chordgesture::parseDropPayload reads.
std::string descriptionText(const juce::DragAndDropTarget::SourceDetails& details)
{
    return details.description.toString().toStdString();
}

} // namespace

void RulerStrip::setChordRowActive(bool active)
{
    // A call that changes nothing keeps any resize preview and drop highlight in place.
    if (chordRowActive == active)
        return;
    chordRowActive = active;
    // Showing or hiding the row clears the resize preview, the drop highlight and the gesture
    // mode, since all of them refer to the blocks shown before.
    resizePreview.reset();
    dropTarget = {};
    dragMode = 0;
    repaint();
}

bool RulerStrip::chordRowEditable() const
{
    // isEnabled() is false also while the parent is disabled.
    return chordRowActive && !chordRowReadOnly && isEnabled();
}

double RulerStrip::beatAtX(double x) const
{
    // The inverse of the view transform: x = 0 is scrollBeat, so at 40 px per beat and scrollBeat
    // 2, x = 100 gives 2.5 + 2 = 4.5.
    return x / view.pixelsPerBeat + view.scrollBeat;
}

std::optional<chordgesture::BeatRange> RulerStrip::chordDropHighlight(const std::string& text, double beat,
                                                                      bool copy) const
{
    if (!chordRowEditable())
        return std::nullopt;
    const auto payload = chordgesture::parseDropPayload(text);
    // The highlight comes from the same drop target that dropOnChordRow computes, so what is shown
    // during the drag is what the drop does.
    return chordgesture::dropHighlight(blocks, chordgesture::dropTarget(blocks, payload, beat, clipLength, copy),
                                       clipLength);
}

void RulerStrip::dropOnChordRow(const std::string& text, double beat, bool copy)
{
    if (!chordRowEditable())
        return;
    const auto payload = chordgesture::parseDropPayload(text);
    const auto target = chordgesture::dropTarget(blocks, payload, beat, clipLength, copy);
    // Kind 0 is a payload that lands nowhere: nothing is emitted.
    if (target.kind == 0)
        return;
    emitBlocksEdited(chordgesture::applyDrop(blocks, target, payload, clipLength, beatsPerBar));
}

bool RulerStrip::isInterestedInDragSource(const SourceDetails& details)
{
    // The framework only offers drags that are accepted here: the row must be editable and the
    // description must parse as a chord or block payload.
    return chordRowEditable() && chordgesture::parseDropPayload(descriptionText(details)).kind != 0;
}

void RulerStrip::updateDropTarget(const SourceDetails& details)
{
    const auto payload = chordgesture::parseDropPayload(descriptionText(details));
    const auto target =
        chordgesture::dropTarget(blocks, payload, beatAtX(details.localPosition.x), clipLength, copyHeld());
    // An unchanged target returns early, so plain mouse moves within one target cause no repaint.
    if (target == dropTarget)
        return;
    dropTarget = target;
    repaint();
}

void RulerStrip::itemDragEnter(const SourceDetails& details)
{
    updateDropTarget(details);
}

void RulerStrip::itemDragMove(const SourceDetails& details)
{
    updateDropTarget(details);
}

void RulerStrip::itemDragExit(const SourceDetails&)
{
    dropTarget = {};
    repaint();
}

void RulerStrip::itemDropped(const SourceDetails& details)
{
    // The highlight is cleared before the drop is applied, so it disappears even when the drop
    // changes nothing.
    dropTarget = {};
    repaint();
    dropOnChordRow(descriptionText(details), beatAtX(details.localPosition.x), copyHeld());
}

bool RulerStrip::shouldDrawDragImageWhenOver()
{
    return true;
}

} // namespace qv::ui
