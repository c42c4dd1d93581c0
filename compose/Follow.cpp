/*
 * Re-composes the layers that follow a hand edit so they fit the edit's anchor notes. followEdit
 * clears the layers switched off, marks the followers, builds the plan, grid and groove analysis,
 * then builds up to kMaxFollowPasses passes of candidates, fitting each follower around the
 * anchors and scoring it. The passes stop once any candidate fits well. After a pass with no good
 * fit, when Chords is a follower and its harmony is not full, the progression is changed at most
 * once, by template search and else by retouching chords. Later passes are then built on that
 * changed plan, and compareFollow picks one candidate from all passes.
 */
#include "compose/Follow.h"

#include "compose/AnchorSnapshot.h"
#include "compose/CandidateBuilder.h"
#include "compose/ComposeLoop.h"
#include "compose/GrooveFit.h"
#include "compose/Novelty.h"
#include "generators/ProgressionTemplates.h"
#include "plugin/MusicalTime.h"
#include "plugin/Rng.h"
#include "theory/ChordTypes.h"
#include "theory/pool/RhythmBank.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>
#include <utility>

namespace qv::engine {

namespace {

// Tolerance for harmony comparisons: a score counts as higher only when it exceeds the other by
// more than this.
constexpr double kFollowEps = 1e-9;
// Harmony at or above this stops the retouch loop and skips the progression change.
constexpr double kFullHarmony = 99.999999999; // at or above: nothing left to gain
// request.seed is multiplied by this before planSeed is added, in unsigned arithmetic that wraps
// on overflow.
constexpr uint32_t kFollowSeedFactor = 7919;
constexpr uint64_t kPickSeedMix = 0x8e9434b26949d809ULL;   // the progression change's pick seed
constexpr uint64_t kSearchDrawMix = 0x96c663f406abf5c7ULL; // the progression search's draw
// Selectors passed to diatonicChords for the palette's triads and sevenths.
constexpr uint8_t kTriads = 0;
constexpr uint8_t kSevenths = 1;

constexpr size_t kChordsIndex = static_cast<size_t>(layerIndex(LayerId::Chords));

// h mixed once with a fixed value.
uint64_t mixFixed(uint64_t h, uint64_t value)
{
    // Folds value into h with shifts and XOR, then scrambles the sum with splitmix64, so one seed
    // gives different streams per mix value.
    h ^= value + (h << 6) + (h >> 2);
    return splitmix64(h);
}

int32_t mod12(int32_t x)
{
    // C++ % keeps the dividend's sign, so -1 % 12 is -1; adding 12 gives 11.
    const int32_t r = x % 12;
    return r < 0 ? r + 12 : r;
}

theory::ChordType validType(uint8_t type)
{
    // An out-of-range type becomes major, so chordMask is only ever given a valid type.
    return type < theory::kChordTypeCount ? type : theory::ChordType{theory::kChordMajor};
}

double harmonyOn(const LayerClips& empty, const gen::LoopPlan& plan, const AnchorSnapshot& snapshot)
{
    // With empty layers, an empty groove plan and the default feel, the harmony sub-score depends
    // only on the plan's chords and the anchors.
    return scoreGrooveFit(empty, plan, snapshot, {}, GrooveFeel{}).harmonyFit;
}

bool anyNotes(const LoopLayers& layers)
{
    return std::any_of(layers.clips.begin(), layers.clips.end(), [](const Clip& c) { return c.noteCount() > 0; });
}

// Above 0 when `a` is the better candidate by the first rule that tells them
// apart, below 0 when `b` is, 0 on a complete tie or a blend that is not a number.
int compareFollow(const Candidate& a, const GrooveFitScore& fa, const Candidate& b, const GrooveFitScore& fb,
                  double threshold)
{
    // The first three rules always run before the blend: an exact repeat loses, then fit problems
    // decide, then similarity below the threshold wins.
    if (a.exactRepeat != b.exactRepeat)
        return a.exactRepeat ? -1 : 1;
    if (const int problems = compareFitProblems(a, fa, b, fb))
        return problems;
    const bool belowA = a.similarity < threshold;
    const bool belowB = b.similarity < threshold;
    if (belowA != belowB)
        return belowA ? 1 : -1;
    return compareFitBlend(a, fa, b, fb);
}

} // namespace

GridAndPhrase buildGridAndPhrase(const LayerPresence& presence, const gen::LoopPlan& plan)
{
    // The phrase plan is derived from the grid and then applied back onto it, so the grid must be
    // built first.
    GridAndPhrase out{buildGrooveGrid(plan, presence), {}};
    out.phrase = buildPhrasePlan(plan, out.grid);
    out.grid.applyPhrasePlan(out.phrase);
    return out;
}

double followHarmony(const gen::LoopPlan& plan, const AnchorSnapshot& snapshot)
{
    return harmonyOn(makeEmptyLayerClips(), plan, snapshot);
}

std::vector<theory::DiatonicChord> followChordPalette(const gen::LoopPlan& plan)
{
    if (plan.scale >= theory::kScaleCount)
        return {};
    // keyRoot may lie outside 0..11.
    const int tonic = mod12(plan.keyRoot);
    std::vector<theory::DiatonicChord> palette = theory::diatonicChords(tonic, plan.scale, kTriads);
    std::vector<theory::DiatonicChord> sevenths = theory::diatonicChords(tonic, plan.scale, kSevenths);
    // Triads stay ahead of sevenths, so on a full tie in the retouch the triad is kept.
    palette.insert(palette.end(), std::make_move_iterator(sevenths.begin()), std::make_move_iterator(sevenths.end()));
    return palette;
}

int32_t searchFollowProgression(const gen::LoopPlan& plan, const AnchorSnapshot& snapshot, double current,
                                uint64_t seed, std::vector<ProgressionChord>& chords)
{
    if (plan.scale >= theory::kScaleCount || plan.bars < 1)
        return -1;
    const LayerClips empty = makeEmptyLayerClips();
    gen::LoopPlan trial = plan;
    // Starting just above current means only templates that raise the harmony can be picked.
    double best = current + kFollowEps;
    std::vector<std::pair<int32_t, std::vector<ProgressionChord>>> picks;
    for (int32_t i = 0; i < gen::kProgressionTemplateCount; ++i) {
        if (i == plan.progressionIndex)
            continue;
        const gen::ProgressionTemplate& progression = gen::progressionTemplates[static_cast<size_t>(i)];
        if (!theory::progressionFitsScale(progression, plan.scale))
            continue;
        const int32_t bars = gen::templateBars(progression);
        // The template must tile the loop whole: a 2-bar template fits an 8-bar loop four times,
        // while a 3-bar one is skipped.
        if (bars < 1 || bars > plan.bars || plan.bars % bars != 0)
            continue;
        trial.chords = gen::tileProgression(buildChordTimeline(progression), plan.bars);
        // A template that tiles to the plan's own chords would change nothing.
        if (trial.chords.empty() || trial.chords == plan.chords)
            continue;
        const double g = harmonyOn(empty, trial, snapshot);
        // A clearly higher score empties the picks, so they hold only the templates within
        // kFollowEps of the best.
        if (g > best + kFollowEps) {
            picks.clear();
            best = g;
        }
        if (g >= best - kFollowEps && g > current + kFollowEps)
            picks.emplace_back(i, std::move(trial.chords));
    }
    if (picks.empty())
        return -1;
    // The draw depends only on the seed, so the same request picks the same template.
    Rng rng(mixFixed(seed, kSearchDrawMix));
    auto& pick = picks[rng.below(static_cast<uint32_t>(picks.size()))];
    chords = std::move(pick.second);
    return pick.first;
}

bool retouchChordsForAnchors(const gen::LoopPlan& plan, const AnchorSnapshot& snapshot, double current,
                             std::vector<ProgressionChord>& chords)
{
    if (plan.chords.empty() || snapshot.notes.empty())
        return false;
    const std::vector<theory::DiatonicChord> palette = followChordPalette(plan);
    if (palette.empty())
        return false;

    const LayerClips empty = makeEmptyLayerClips();
    gen::LoopPlan work = plan;
    // Four steps per beat: 16 steps per bar gives 4.0 beats.
    const double barBeats = std::max(1, plan.stepsPerBar) * 0.25;
    const double bars = std::max(1, plan.bars);
    double best = current;
    for (const AnchorNote& a : snapshot.notes) {
        if (!(best < kFullHarmony))
            break;
        // Bar position of the onset, wrapped into the loop; the small addition keeps an onset
        // exactly on a bar line from rounding below that chord's startBar.
        const double position =
            std::fmod(a.onsetTick / double(kTicksPerBeat) / barBeats, bars) + kFollowEps;
        // The slot is the last chord, in order, whose startBar is at or before the position, else
        // slot 0.
        size_t l = 0;
        for (size_t j = 0; j < work.chords.size(); ++j)
            if (work.chords[j].startBar <= position)
                l = j;
        // Kept so the slot can be restored when no palette chord raises the harmony.
        const ProgressionChord original = work.chords[l];
        // Plan chord roots are relative to the key, so the key root is added to get pitch classes.
        const uint16_t tones = theory::chordMask(mod12(plan.keyRoot + original.root), validType(original.type));

        std::optional<ProgressionChord> choice;
        int32_t choiceCommon = -1;
        for (const theory::DiatonicChord& p : palette) {
            ProgressionChord& chord = work.chords[l];
            // Palette roots are absolute; the plan stores roots relative to the key.
            chord.root = mod12(p.chord.root - plan.keyRoot);
            chord.type = p.chord.type;
            // The trial chord sounds in root position with no separate bass.
            chord.inversion = 0;
            chord.bass = -1;
            const double g = harmonyOn(empty, work, snapshot);
            const int32_t common = std::popcount(static_cast<uint16_t>(
                theory::chordMask(p.chord.root, validType(p.chord.type)) & tones));
            // The bar rises only with the choice, so a later, weaker chord
            // can never win over an earlier, better one.
            if (g > best + kFollowEps || (g > current + kFollowEps && g >= best - kFollowEps && common > choiceCommon)) {
                // The slot still holds this palette chord, the one just scored.
                choice = chord;
                choiceCommon = common;
                best = g;
            }
        }
        // The slot is committed before the next anchor, so later anchors are judged against chords
        // already retouched; an anchor in the same slot can retouch it again.
        work.chords[l] = choice ? *choice : original;
    }
    if (!(best > current + kFollowEps))
        return false;
    chords = std::move(work.chords);
    return true;
}

FollowResult followEdit(const SongSettings& settings, const LoopLayers& layers, const AnchorSnapshot& given,
                        const FollowRequest& request)
{
    FollowResult result;
    result.layers = layers;

    const SongSettings s = sanitizeSongSettings(settings);
    const std::array<bool, kNumLayers> offMask = s.offMask(request.off);
    const LoopLayers working = clearMaskedLayers(layers, offMask);
    LayerClipRefs refs{};
    for (size_t l = 0; l < kNumLayers; ++l)
        refs[l] = &working.clips[l];
    const AnchorSnapshot snapshot = buildAnchorSnapshotExcluding(given, refs, offMask);
    // With no notes there is nothing to fit; the result still holds the caller's layers.
    if (!anyNotes(working))
        return result;

    ComposeRequest r;
    r.candidates = request.candidates;
    const int32_t m = r.candidatesPerRound();
    r.seed = saltSeed(s, request.seed * kFollowSeedFactor + request.planSeed, request.salt);
    r.keepSongSwingEnergy = true;
    r.layerParams = request.layerParams;
    r.layers = working;
    r.noveltyThreshold = request.noveltyThreshold;
    const uint64_t grooveSeed = hashCombine(request.seed, request.planSeed);

    bool anyFollower = false;
    for (size_t l = 0; l < kNumLayers; ++l) {
        // A follower is any layer that is not the edited one, not kept, not locked and not
        // switched off.
        result.refit[l] = l != request.sourceLayer && !request.keep[l] && !working.clips[l]->locked && !offMask[l];
        r.keep[l] = !result.refit[l];
        anyFollower = anyFollower || result.refit[l];
    }
    if (!anyFollower)
        return result;

    const gen::LoopPlan plan = planFromSettings(s, static_cast<int32_t>(request.planSeed));
    LayerPresence presence{};
    // Followers count as present even while empty, because they will get notes.
    for (size_t l = 0; l < kNumLayers; ++l)
        presence[l] = result.refit[l] || working.clips[l].noteCount() > 0 ? 1 : 0;
    const GridAndPhrase base = buildGridAndPhrase(presence, plan);
    result.progression = plan.chords;
    r.pool = request.pool;
    r.bankShare = request.bankShare;
    r.bankParam = request.bankParam;
    r.pinned = request.pinned;

    std::vector<pool::BankCombo> ideas;
    // Enough bank ideas are asked for to cover every pass, capped at kMaxCandidates.
    pool::queryBankForLoop(s, plan, base.grid, r, std::min(kMaxFollowPasses * m, kMaxCandidates), ideas);

    const GroovePlan groove = analyseGroove(snapshot, grooveSeed, result.refit);
    const GrooveFeel feel = grooveOffsets(snapshot);

    // The progression change, once made, serves every later pass.
    gen::LoopPlan changed = plan;
    std::optional<GridAndPhrase> changedGrid;
    SongSettings changedSettings = s;
    int32_t changedIndex = -1;

    const CriticOptions criticOptions; // the critic's defaults
    const TimeSignature songTime{s.numerator, s.denominator};
    std::vector<Candidate> candidates;
    std::vector<GrooveFitScore> fits;
    std::vector<uint8_t> onChanged;
    candidates.reserve(static_cast<size_t>(kMaxFollowPasses * m));
    fits.reserve(candidates.capacity());
    onChanged.reserve(candidates.capacity());
    for (int32_t pass = 0; pass < kMaxFollowPasses; ++pass) {
        // changedGrid is set only by a progression change, so every pass after the change uses the
        // changed plan.
        const bool useChanged = changedGrid.has_value();
        const gen::LoopPlan& current = useChanged ? changed : plan;
        const GridAndPhrase& gp = useChanged ? *changedGrid : base;
        const SongSettings& judged = useChanged ? changedSettings : s;
        for (int32_t c = 0; c < m; ++c) {
            // Judged only once fitted (below).
            Candidate candidate = buildCandidate(s, current, gp.grid, gp.phrase, r, pass * m + c, false);
            for (size_t l = 0; l < kNumLayers; ++l) {
                if (!result.refit[l])
                    continue;
                Clip& clip = candidate.layers.clips[l];
                clip = mergeKeptNotes(working.clips[l], applyGrooveFit(clip, static_cast<LayerId>(l), snapshot,
                                                                       groove, feel, current));
            }
            candidate.report = critiqueLoop(candidate.layers.clips, judged, criticOptions);
            candidate.score = scoreLoop(candidate.layers.clips, current, gp.grid, gp.phrase, songTime);
            candidate.fingerprint = fingerprintWithAnchors(candidate.layers, current, snapshot, r.keep);
            // With similarity always 0 and exactRepeat always false, the repeat and threshold
            // rules in compareFollow never separate two candidates.
            candidate.similarity = 0.0;
            candidate.exactRepeat = false;
            fits.push_back(scoreGrooveFit(candidate.layers.clips, current, snapshot, groove, feel));
            candidates.push_back(std::move(candidate));
            // Records which plan the candidate was built on, for the result's progression.
            onChanged.push_back(useChanged ? 1 : 0);
        }
        // fits spans every pass so far, so one good fit in any pass ends the search.
        if (snapshot.notes.empty() || std::any_of(fits.begin(), fits.end(), isGoodGrooveFit))
            break;
        // The change is tried only when Chords follows, the plan has not changed yet, and a pass
        // is left to use it.
        if (useChanged || !result.refit[kChordsIndex] || pass + 1 >= kMaxFollowPasses)
            continue;

        // Harmony is measured on the original plan each time.
        const double h = followHarmony(plan, snapshot);
        if (h >= kFullHarmony)
            continue;
        const uint64_t pickSeed = mixFixed(hashCombine(request.seed, request.planSeed), kPickSeedMix);
        std::vector<ProgressionChord> chords;
        const int32_t k = searchFollowProgression(plan, snapshot, h, pickSeed, chords);
        if (k < 0 && !retouchChordsForAnchors(plan, snapshot, h, chords))
            continue; // a later pass asks again, with the same answer
        changed.chords = std::move(chords);
        // k is -1 when the chords came from the retouch rather than a template.
        changed.progressionIndex = k;
        changedIndex = k;
        changedGrid = buildGridAndPhrase(presence, changed);
        changedSettings.progression = changed.chords;
    }

    // Only a strictly better candidate replaces the current choice, so on a tie the earlier index
    // wins.
    size_t chosen = 0;
    for (size_t i = 1; i < candidates.size(); ++i)
        if (compareFollow(candidates[i], fits[i], candidates[chosen], fits[chosen], request.noveltyThreshold) > 0)
            chosen = i;
    const Candidate& pick = candidates[chosen];
    if (emptiesHeldLayer(working.clips, pick.layers.clips, result.refit)) {
        // Follow never takes a layer's notes away: nothing is re-fitted.
        FollowResult refused;
        refused.layers = layers;
        refused.emptyRenewal = true;
        return refused;
    }
    // Only the followers are copied; every other layer keeps the caller's clip.
    for (size_t l = 0; l < kNumLayers; ++l)
        if (result.refit[l])
            result.layers.clips[l] = pick.layers.clips[l];
    result.grooveFit = fits[chosen];
    result.score = pick.score;
    result.report = pick.report;
    result.fingerprint = pick.fingerprint;
    result.similarity = pick.similarity;
    result.chosenIndex = static_cast<int32_t>(chosen);
    result.candidateCount = static_cast<int32_t>(candidates.size());
    result.novel = !pick.exactRepeat && pick.similarity < request.noveltyThreshold;
    // The changed progression is reported only when the chosen candidate was built on it.
    if (onChanged[chosen] != 0) {
        result.progression = changed.chords;
        result.progressionIndex = changedIndex;
        result.progressionChanged = true;
    }
    return result;
}

} // namespace qv::engine
