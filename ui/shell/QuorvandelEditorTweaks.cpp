// Operations that reshape the notes already there, regenerating nothing: the
// footer's Energy, Swing and Humanize bars, the tweak row of the current
// layer, and moving the loop to a new key or scale from the control bar's
// menus; and the key-and-scale lock that Compose obeys.
//
// A drag on a bar or a knob is one gesture: it remembers the project as it
// was when it began, computes every move from there (so moving back and forth
// piles nothing up), and records at most one loop undo step.

#include "ui/shell/QuorvandelEditor.h"

#include "editing/KeyRemap.h"
#include "generators/Humanize.h"
#include "generators/LayerTweaks.h"
#include "theory/pool/PoolLoader.h"
#include "ui/layer_panels/IdeaBar.h"
#include "ui/shell/ScaleMenu.h"
#include "ui/toolkit/Platform.h"
#include "ui/toolkit/ValueText.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

enum FooterBar : int { kEnergyBar = 0, kSwingBar = 1, kHumanizeBar = 2 };

bool sameClip(const OptionalClip& a, const OptionalClip& b)
{
    return a.has_value() == b.has_value() && (!a || a->sharesDataWith(*b));
}

// A layer's clip was replaced: its rhythm record goes along when it is pinned
// or belonged to the very clip that was replaced.
void followRhythmRecord(QuorvandelEditor::LayerRhythmState& record, const OptionalClip& replaced,
                        const OptionalClip& next)
{
    if (!record.idea.valid)
        return;
    if (record.pinned || (replaced && record.clip && record.clip->sharesDataWith(*replaced)))
        record.clip = next;
}

// A knob value for an integer field: to the nearest whole number, halves away
// from zero, held inside a range that converts safely; 0 when not finite.
int32_t wholeKnobValue(double value)
{
    if (!std::isfinite(value))
        return 0;
    return static_cast<int32_t>(std::lround(std::clamp(value, -1.0e6, 1.0e6)));
}

juce::String tweakPercentText(double fraction)
{
    return juce::String(ui::roundedWhole(fraction * 100.0));
}

} // namespace

// ---------------------------------------------------------------- footer bars

void QuorvandelEditor::footerBarMoved(int bar, double value)
{
    if (bar < kEnergyBar || bar > kHumanizeBar)
        return;
    const double x = std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
    Project working = qvProcessor.project;
    SongSettings& song = working.settings;

    double energy = std::clamp(song.energy, 0.0, 1.0);
    double swing = std::clamp(song.swing, 50.0, 75.0);
    if (bar == kEnergyBar)
        energy = x;
    else if (bar == kSwingBar)
        swing = 50.0 + 25.0 * x;

    // The gesture: a loop changed by something else ends it; a new one keeps
    // the project as its baseline and, when some layer can change, records it
    // for undo.
    if (barGesture.active) {
        for (std::size_t i = 0; i < kNumLayers; ++i)
            if (!sameClip(working.clips[i], barGesture.lastResult[i]))
                barGesture.active = false;
    }
    if (!barGesture.active) {
        barGesture.active = true;
        barGesture.baseline = working;
        bool anyEditable = false;
        for (std::size_t i = 0; i < kNumLayers; ++i)
            anyEditable = anyEditable || layerEditable(working, static_cast<LayerId>(i));
        if (anyEditable)
            pushUndoSnapshot(working, bar != kHumanizeBar);
    }
    barGesture.lastMoveMs = ui::platform().millisecondCounter();

    if (bar == kHumanizeBar) {
        for (std::size_t i = 0; i < kNumLayers; ++i) {
            if (song.layerLocks[i] || song.isOff(i))
                continue;
            working.layerParams.tweak[i].humanize = x;
            OptionalClip& clip = working.clips[i];
            if (clip && !(*clip)->locked) {
                // Earlier humanize offsets go first, so a repeat piles nothing up.
                const OptionalClip next = editor::humanizeLayer(*clip, x, static_cast<LayerId>(i), song);
                followRhythmRecord(rhythmStates[i], clip, next);
                clip = next;
            }
        }
        barGesture.lastResult = working.clips;
        commitProject(working);
        showStatus("Humanize " + tweakPercentText(x) + " %: written into the notes of every unlocked layer", true);
        return;
    }

    editor::LayerFlags skip{};
    for (std::size_t i = 0; i < kNumLayers; ++i)
        skip[i] = song.layerLocks[i] || song.isOff(i);
    const Project& baseline = barGesture.baseline;
    const editor::OptionalLayerClips result =
        editor::shiftEnergyAndSwing(baseline.clips, baseline.settings, working.layerParams,
                                    engine::PoolLoader::poll() != nullptr, energy, swing, skip);
    for (std::size_t i = 0; i < kNumLayers; ++i) {
        OptionalClip& clip = working.clips[i];
        if (!clip || skip[i])
            continue;
        followRhythmRecord(rhythmStates[i], clip, result[i]);
        clip = result[i];
    }
    song.swing = swing;
    song.energy = energy;
    barGesture.lastResult = working.clips;
    commitProject(working);

    const bool energyBar = bar == kEnergyBar;
    showStatus(juce::String(energyBar ? "Energy " : "Swing ") + tweakPercentText(x) + " %: "
                   + (energyBar ? "velocity of the existing notes shifted" : "existing notes re-timed")
                   + ", nothing regenerated",
               true);
}

// ---------------------------------------------------------------- tweak row

void QuorvandelEditor::beginTweakGesture(LayerId layer)
{
    barGesture.active = false;
    tweakGesture.active = true;
    tweakGesture.layer = static_cast<std::uint8_t>(layerIndex(layer));
    tweakGesture.baseline = qvProcessor.project;
    tweakGesture.lastResult.reset();
    if (layerEditable(qvProcessor.project, layer))
        pushUndoSnapshot(qvProcessor.project, false);
    refreshUndoRedo();
}

void QuorvandelEditor::tweakMoved(LayerId layer, ui::TweakKnob knob, double value)
{
    const auto L = static_cast<std::size_t>(layerIndex(layer));
    if (!tweakGesture.active || tweakGesture.layer != L)
        beginTweakGesture(layer);
    Project working = qvProcessor.project;

    const juce::String name = ui::layerDisplayName(layer);
    if (working.settings.isOff(L)) {
        showStatus(name + " is off: the tweak is not applied", true);
        return;
    }
    const OptionalClip& present = working.clips[L];
    if (layerKept(working, L)) {
        showStatus(name + " is locked: the tweak is not applied", true);
        return;
    }
    // The loop changed under the gesture: a new gesture from the loop as it is.
    if (tweakGesture.lastResult && !sameClip(present, tweakGesture.lastResult)) {
        tweakGesture.active = false;
        tweakGesture.lastResult.reset();
        beginTweakGesture(layer);
        working = qvProcessor.project;
    }

    const editor::LayerTweak old = tweakGesture.baseline.layerParams.tweak[L];
    editor::LayerTweak tweak = old;
    switch (knob) {
    case ui::TweakKnob::Level: tweak.level = wholeKnobValue(value); break;
    case ui::TweakKnob::Dynamics: tweak.dynamics = value; break;
    case ui::TweakKnob::Gate: tweak.gate = value; break;
    case ui::TweakKnob::Nudge: tweak.nudge = value; break;
    case ui::TweakKnob::Transpose: tweak.transpose = wholeKnobValue(value); break;
    case ui::TweakKnob::Humanize: tweak.humanize = value; break;
    case ui::TweakKnob::Strum: tweak.strumMs = value; break;
    default: return;
    }
    tweak = tweak.sanitized();
    working.layerParams.tweak[L] = tweak;

    // Every move starts from the clip as the gesture found it.
    OptionalClip& clip = working.clips[L];
    const OptionalClip& base = tweakGesture.baseline.clips[L];
    if (clip && base) {
        OptionalClip next;
        if (knob == ui::TweakKnob::Humanize)
            next = editor::humanizeLayer(*base, tweak.humanize, layer, working.settings);
        else if (knob == ui::TweakKnob::Strum)
            next = layer == LayerId::Chords
                       ? editor::strumLayer(*base, tweak.strumMs, tweak.strumDir, working.settings)
                       : *base; // only chords are strummed
        else
            next = editor::applyTweak(*base, old, tweak);
        followRhythmRecord(rhythmStates[L], clip, next);
        clip = next;
    }

    tweakGesture.lastResult = clip;
    commitProject(working);
}

void QuorvandelEditor::setStrumDirection(LayerId layer, editor::TweakStrumDir direction)
{
    if (layer != LayerId::Chords)
        return;
    beginTweakGesture(LayerId::Chords);
    Project working = qvProcessor.project;
    const auto endGesture = [this] {
        tweakGesture.active = false;
        tweakGesture.lastResult.reset();
    };

    OptionalClip& clip = working.clips[kChords];
    if (layerKept(working, kChords)) {
        endGesture();
        return;
    }
    editor::LayerTweak& tweak = working.layerParams.tweak[kChords];
    tweak.strumDir = direction;
    if (clip && tweak.strumMs > 0.0) {
        const OptionalClip next = editor::strumLayer(*clip, tweak.strumMs, direction, working.settings);
        followRhythmRecord(rhythmStates[kChords], clip, next);
        clip = next;
    }
    commitProject(working);
    endGesture();
}

// ---------------------------------------------------------------- key and scale

void QuorvandelEditor::changeKeyScale(int key, theory::ScaleId scale)
{
    if (scale >= theory::kScaleCount)
        return;
    Project working = qvProcessor.project;
    SongSettings& song = working.settings;
    LayerClips clips = makeEmptyLayerClips();
    for (std::size_t i = 0; i < kNumLayers; ++i)
        if (working.clips[i])
            clips[i] = *working.clips[i];
    const editor::KeyAndScale from{song.key, song.scale};
    const editor::KeyAndScale to{((key % 12) + 12) % 12, scale};

    // One undo step even when nothing moves.
    pushUndoSnapshot(working, true);

    editor::KeyRemapResult result = editor::remapLoopToKey(clips, song.progression, from, to);
    for (std::size_t i = 0; i < kNumLayers; ++i)
        if (working.clips[i])
            working.clips[i] = result.clips[i];
    song.key = to.key;
    song.scale = to.scale;
    song.progression = std::move(result.progression);
    commitProject(working);
    showStatus(juce::String(result.notesMoved) + " notes moved to the new key", true);
}

void QuorvandelEditor::setKeyScaleLock(bool on)
{
    // A setting outside the loop: stored in place, nothing published.
    SongSettings settings = qvProcessor.project.settings;
    settings.keyScaleLock = on;
    qvProcessor.project.settings = sanitizeSongSettings(std::move(settings));
    const SongSettings& stored = qvProcessor.project.settings;
    if (on)
        showStatus("Key and scale locked: Compose keeps " + ui::scalemenu::tonicLabel(stored.key) + " "
                       + ui::scalemenu::scaleLabel(stored.scale),
                   true);
    else
        showStatus("Key and scale unlocked: Compose may choose a new key and scale", true);
}

void QuorvandelEditor::openTonicMenu(juce::Component& anchor)
{
    juce::Component::SafePointer<QuorvandelEditor> self(this);
    ui::scalemenu::showTonicMenu(anchor, qvProcessor.project.settings.key, [self](int tonic) {
        if (self != nullptr)
            self->changeKeyScale(tonic, self->qvProcessor.project.settings.scale);
    });
}

void QuorvandelEditor::openScaleMenu(juce::Component& anchor)
{
    juce::Component::SafePointer<QuorvandelEditor> self(this);
    ui::scalemenu::showScaleMenu(anchor, qvProcessor.project.settings.scale, [self](theory::ScaleId scale) {
        if (self != nullptr)
            self->changeKeyScale(self->qvProcessor.project.settings.key, scale);
    });
}

} // namespace qv
