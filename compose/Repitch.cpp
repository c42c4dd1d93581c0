/*
 * Regenerates one layer with new pitches while pinning its captured rhythm. repitchLayers
 * sanitizes the settings, builds the plan from the seed and counts the critic's hard warnings on
 * the unchanged layers. It then captures the target's rhythm idea, pins it in a LayerRegenRequest
 * and calls recomposeLayer. When there are no anchors, new notes off the old rhythm are removed,
 * and the whole renewal is undone if none remain. The old and new onset masks are then compared
 * bar by bar.
 */
#include "compose/Repitch.h"

#include "compose/AnchorSnapshot.h"
#include "compose/CandidateBuilder.h"
#include "compose/LayerRegen.h"
#include "plugin/BitCount.h"

#include <optional>
#include <utility>
#include <vector>

namespace qv::engine {

namespace {

// Switched-off layers are cleared before the critic runs, so their notes add no warnings.
int32_t hardWarnings(const SongSettings& s, const gen::LoopPlan& plan, uint32_t seed, const LoopLayers& layers,
                     const std::array<bool, kNumLayers>& off)
{
    return critiqueClips(s, plan, seed, clearMaskedLayers(layers, off).clips).failed;
}

} // namespace

CriticReport critiqueClips(const SongSettings& settings, const gen::LoopPlan& plan, uint32_t seed,
                           const LayerClips& clips)
{
    // Working settings come from the sanitized settings for this plan and seed at index 0.
    const SongSettings working = settingsForPlan(sanitizeSongSettings(settings), plan, seed, 0, true);
    return critiqueLoop(clips, working, candidateCriticOptions(nullptr));
}

RepitchResult repitchLayers(const SongSettings& settings, const LoopLayers& layers, LayerId target,
                            const builder::LayerParams* layerParams, const RepitchRequest& request)
{
    RepitchResult result;
    result.layers = layers;
    const auto t = static_cast<size_t>(layerIndex(target));
    if (t >= kNumLayers)
        return result;

    const SongSettings s = sanitizeSongSettings(settings);
    const int32_t bars = s.loopBars;
    const std::array<bool, kNumLayers> off = s.offMask(request.off);
    const gen::LoopPlan plan = planFromSettings(s, static_cast<int32_t>(request.seed));
    // warningsAfter starts equal to warningsBefore, so every early return reports no change.
    result.warningsBefore = hardWarnings(s, plan, request.seed, layers, off);
    result.warningsAfter = result.warningsBefore;

    const Clip& before = layers.clips[t];
    if (request.keep[t] || off[t] || before.noteCount() == 0)
        return result;

    // The target's rhythm, pinned for the regeneration.
    const pool::RhythmIdea idea = captureRhythmIdea(target, before, request.storedIdea, bars, request.beatsPerBar,
                                                    request.swingStep, request.swingPercent);
    result.rhythmCaptured = idea.valid;
    // True only when the capture picked the very bank entry of the stored idea.
    result.storedIdeaKept =
        idea.valid && idea.picked && request.storedIdea != nullptr && idea.entry == request.storedIdea->entry;

    LayerRegenRequest regen;
    regen.layer = static_cast<uint8_t>(t);
    regen.candidates = request.candidates;
    regen.seed = request.seed;
    regen.keep = request.keep;
    regen.regenerateFollowing = request.regenerateFollowing;
    regen.pool = request.pool;
    regen.bankShare = request.bankShare;
    regen.bankParam = request.bankParam;
    regen.pinned = request.pinned;
    // A failed capture leaves the target unpinned, so it is regenerated freely.
    regen.pinned[t] = idea.valid ? &idea.entry : nullptr;
    regen.layerParams = layerParams;
    regen.spice = -1.0;
    regen.off = off;

    // A melody on a kept rhythm gets no triplet spice, which would move its onsets.
    std::optional<builder::LayerParams> unspiced;
    // The unspiced copy lives in this scope, so the pointer stored in regen stays valid through
    // recomposeLayer.
    if (target == LayerId::Melody && idea.valid) {
        regen.spice = 0.0;
        if (layerParams != nullptr) {
            unspiced = *layerParams;
            unspiced->melodyPost.tripletSpice = 0.0;
            regen.layerParams = &*unspiced;
        }
        result.spiceSuppressed = true;
    }

    LayerRegenResult r = recomposeLayer(settings, layers, regen);
    result.layers = std::move(r.layers);
    result.rhythm = std::move(r.rhythm);
    result.regeneratedLayers = r.regenerated;
    result.targetRegenerated = r.regenerated[t];
    result.anchorNoteCount = r.anchorNoteCount;
    result.emptyRenewal = r.emptyRenewal;
    // If the target was not regenerated, the result keeps the warnings from before and has no
    // score.
    if (!result.targetRegenerated)
        return result;

    result.warningsAfter = r.report.failed;
    result.scoreTotal = r.score.total;
    result.noteCount = static_cast<int32_t>(result.layers.clips[t].noteCount());

    // Both rhythms are captured with the same bars and swing, so their per-bar step masks can be
    // compared.
    const CapturedRhythm old = rhythmEntryFromClip(before, target, bars, request.beatsPerBar, request.swingStep,
                                                   request.swingPercent);
    CapturedRhythm now = rhythmEntryFromClip(result.layers.clips[t], target, bars, request.beatsPerBar,
                                             request.swingStep, request.swingPercent);

    // Without anchors, new notes off the old rhythm go.
    if (old.valid && now.valid && result.anchorNoteCount == 0) {
        const Clip& clip = result.layers.clips[t];
        std::vector<NoteEvent> kept;
        kept.reserve(clip.noteCount());
        for (const NoteEvent& n : clip->notes) {
            const bool onRhythm =
                capturedOnset(old, stepIndexOf(n, bars, request.swingStep, request.swingPercent, nullptr));
            // Locked and edited notes stay even when they are off the old rhythm.
            if (n.locked || n.edited || onRhythm)
                kept.push_back(n);
        }
        const auto dropped = static_cast<int32_t>(clip.noteCount() - kept.size());
        // All new notes are off the old rhythm: the caller's layers come back with every result
        // field reset.
        if (kept.empty()) {
            // Not one new note on the old rhythm: nothing is renewed.
            result.layers = layers;
            result.rhythm = {};
            result.regeneratedLayers = {};
            result.targetRegenerated = false;
            result.warningsAfter = result.warningsBefore;
            result.scoreTotal = 0.0;
            result.noteCount = 0;
            result.emptyRenewal = true;
            return result;
        }
        // The critic reruns and the rhythm is captured again, so the warnings and hit counts
        // describe the thinned clip.
        if (dropped > 0) {
            result.notesDropped = dropped;
            result.layers.clips[t] = replaceNotes(clip, std::move(kept));
            result.noteCount = static_cast<int32_t>(result.layers.clips[t].noteCount());
            result.warningsAfter = hardWarnings(s, plan, request.seed, result.layers, off);
            now = rhythmEntryFromClip(result.layers.clips[t], target, bars, request.beatsPerBar, request.swingStep,
                                      request.swingPercent);
        }
    }

    // Per bar, for example old 0b1011 and new 0b0011 give 2 hits kept, 1 lost and 0 added.
    if (old.valid && now.valid) {
        for (int32_t i = 0; i < bars; ++i) {
            const uint16_t b = old.entry.masks[static_cast<size_t>(i)].onsets;
            const uint16_t a = now.entry.masks[static_cast<size_t>(i)].onsets;
            result.hitsKept += countBits16(static_cast<uint16_t>(b & a));
            result.hitsLost += countBits16(static_cast<uint16_t>(b & ~a));
            result.hitsAdded += countBits16(static_cast<uint16_t>(a & ~b));
        }
        result.rhythmExact = result.hitsLost == 0 && result.hitsAdded == 0;
    }
    return result;
}

} // namespace qv::engine
