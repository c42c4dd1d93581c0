/*
 * Scores each progression template of a table against a snapshot's anchor notes and ranks the
 * results. fitProgressionsFrom drops templates that do not fit the scale or whose summed chord
 * beats do not tile the loop. It turns each remaining template into chord spans on the key with
 * templateChordSpans and hands them to scoreTemplate. scoreTemplate walks every anchor, finds the
 * chord at its onset folded into the template, and tallies weighted upper, bass and clash scores
 * and conflict flags. The fits are then stable-sorted, conflicting ones are dropped unless the
 * options keep them, and the list is cut to maxResults.
 */
#include "compose/ProgressionFit.h"

#include "plugin/LayerId.h"
#include "plugin/MusicalTime.h"
#include "theory/ChordTypes.h"
#include "theory/Harmony.h"

#include <algorithm>
#include <cmath>

namespace qv::engine {

namespace {

// Tolerance in beats for chord-span edges and for the tiling check.
constexpr double kSpanEpsilon = 1e-6;
// A position this close to a bar start or a half bar is strong.
constexpr double kStrongWindow = 0.06;
// Fits closer than this count as equal in the sort, and the template index decides.
constexpr double kFitEpsilon = 1e-12;
// Fit given to every template when the snapshot holds no notes.
constexpr double kNoAnchorFit = 0.5;
// Weights of the clash-free share, the upper score and the bass score.
constexpr double kClashFreeWeight = 0.25;
constexpr double kUpperWeight = 0.45;
constexpr double kBassWeight = 0.3;

bool bit(uint16_t mask, int32_t pc)
{
    return ((mask >> pc) & 1u) != 0;
}

// Whether the template's length tiles a loop of this many beats exactly.
bool tilesLoop(double templateBeats, double loopBeats)
{
    // A zero, negative or NaN length fails, as does one longer than the loop. For example, an
    // 8-beat template in a 16-beat loop gives 2 repeats and tiles, while a 12-beat one gives 1.333
    // and does not.
    if (!(templateBeats > 0.0) || templateBeats > loopBeats + 1e-9)
        return false;
    const double repeats = loopBeats / templateBeats;
    return std::fabs(repeats - std::round(repeats)) <= kSpanEpsilon;
}

// Returns the first span whose range, with both edges moved back by kSpanEpsilon, holds the beat.
// It returns null in a gap or past the last end, and the caller then skips that anchor entirely.
const TemplateChordSpan* spanAt(const std::vector<TemplateChordSpan>& spans, double beat)
{
    for (const TemplateChordSpan& s : spans)
        if (s.start - kSpanEpsilon <= beat && beat < s.end - kSpanEpsilon)
            return &s;
    return nullptr;
}

// Weighted sums over the scored anchors; each score is later divided by its own weight sum.
struct Tally {
    double total = 0.0;
    double upperWeight = 0.0;
    double upper = 0.0;
    double bassWeight = 0.0;
    double bass = 0.0;
    double clashWeight = 0.0;
};

ProgressionFit scoreTemplate(const std::vector<TemplateChordSpan>& spans, double templateBeats,
                             const AnchorSnapshot& snapshot, uint16_t scaleMask, double barBeats)
{
    ProgressionFit out;
    Tally t;
    const double half = barBeats * 0.5;
    for (const AnchorNote& a : snapshot.notes) {
        // The onset in beats is folded into the template, so a 16-beat template repeated over a
        // longer loop still covers later bars: beat 18 reads the chord at beat 2.
        const double u = a.onsetTick / double(kTicksPerBeat);
        const TemplateChordSpan* span = spanAt(spans, std::fmod(u, templateBeats));
        if (span == nullptr)
            continue;
        const int32_t pc = pitchClass(a.pitch);
        const double w = a.weight;
        // A weight of 1 or more marks a locked note, which can raise a conflict below.
        const bool locked = w >= 1.0;
        const bool chordTone = bit(span->toneMask, pc);
        const bool inScale = bit(scaleMask, pc);
        const double inBar = std::fmod(u, barBeats);
        const bool strong = std::fabs(inBar) < kStrongWindow || std::fabs(inBar - half) < kStrongWindow;
        t.total += w;

        // For a bass anchor, the root or slash bass earns full credit and any other chord tone
        // half. A locked bass that is neither a chord tone nor a scale tone is a conflict.
        if (a.layer == layerIndex(LayerId::Bass)) {
            t.bassWeight += w;
            t.bass += w * (pc == span->rootPc || pc == span->bassPc ? 1.0 : chordTone ? 0.5 : 0.0);
            if (locked && !chordTone && !inScale)
                out.conflict = true;
        } else if (a.layer == layerIndex(LayerId::Chords) || strong) {
            t.upperWeight += w;
            t.upper += chordTone ? w : 0.0;
            if (locked && !chordTone && a.layer == layerIndex(LayerId::Chords))
                out.conflict = true;
        } else {
            t.upperWeight += w;
            t.upper += w * (chordTone ? 1.0 : inScale ? 0.5 : 0.0);
        }

        // A non-chord tone a semitone from any chord tone counts as a clash, and every locked
        // clash is a conflict.
        if (!chordTone && (bit(span->toneMask, pitchClass(pc + 1)) || bit(span->toneMask, pitchClass(pc - 1)))) {
            ++out.clashCount;
            t.clashWeight += w;
            if (locked) {
                ++out.lockedClashCount;
                out.conflict = true;
            }
        }
    }

    // A group with no weight scores 1, so it cannot pull the result down.
    out.upperScore = t.upperWeight > 0.0 ? t.upper / t.upperWeight : 1.0;
    out.bassScore = t.bassWeight > 0.0 ? t.bass / t.bassWeight : 1.0;
    // The clash-free share is one minus the clashing weight over all scored weight.
    const double clashFree = t.total > 0.0 ? 1.0 - std::min(t.clashWeight / t.total, 1.0) : 1.0;
    // The fit is the weighted average over the groups that have weight. For example, clash-free 1,
    // upper 0.5 and no bass give (0.25 + 0.225) / 0.7 ≈ 0.679. If every anchor fell outside the
    // spans, only the clash-free term remains and the fit is 1.
    if (snapshot.notes.empty()) {
        out.fit = kNoAnchorFit;
    } else {
        double sum = kClashFreeWeight * clashFree;
        double weights = kClashFreeWeight;
        if (t.upperWeight > 0.0) {
            sum += kUpperWeight * out.upperScore;
            weights += kUpperWeight;
        }
        if (t.bassWeight > 0.0) {
            sum += kBassWeight * out.bassScore;
            weights += kBassWeight;
        }
        out.fit = sum / weights;
    }
    return out;
}

} // namespace

std::vector<TemplateChordSpan> templateChordSpans(const gen::ProgressionTemplate& progression, int32_t keyRoot)
{
    std::vector<TemplateChordSpan> spans;
    for (const theory::TimedChord& c : theory::progressionTimeline(progression, keyRoot)) {
        TemplateChordSpan s;
        s.rootPc = c.root;
        // A negative bass marks a chord without a slash bass.
        s.bassPc = c.bass >= 0 ? c.bass : c.root;
        s.toneMask = theory::chordMask(c.root, c.type);
        s.start = c.start;
        s.end = c.start + c.length;
        spans.push_back(s);
    }
    return spans;
}

std::vector<ProgressionFit> fitProgressionsFrom(std::span<const gen::ProgressionTemplate> table,
                                                const AnchorSnapshot& snapshot, int32_t keyRoot,
                                                theory::ScaleId scale, int32_t bars,
                                                const ProgressionFitOptions& options)
{
    // An out-of-range scale falls back to Ionian, a non-finite or non-positive bar length to 4
    // beats, and fewer than 1 bar to 1.
    if (scale >= theory::kScaleCount)
        scale = theory::kScaleIonian;
    const double barBeats = std::isfinite(options.barBeats) && options.barBeats > 0.0 ? options.barBeats : 4.0;
    const double loopBeats = std::max(1, bars) * barBeats;
    const uint16_t scaleMask = theory::scaleMask(pitchClass(keyRoot), theory::sevenToneStandIn(scale));

    std::vector<ProgressionFit> fits;
    for (size_t index = 0; index < table.size(); ++index) {
        const gen::ProgressionTemplate& progression = table[index];
        if (!theory::progressionFitsScale(progression, scale))
            continue;
        double templateBeats = 0.0;
        // The template's length is the sum of its chords' beats.
        for (int32_t i = 0; i < progression.chordCount; ++i)
            templateBeats += progression.chords[i].beats;
        if (!tilesLoop(templateBeats, loopBeats))
            continue;
        ProgressionFit fit = scoreTemplate(templateChordSpans(progression, keyRoot), templateBeats, snapshot,
                                           scaleMask, barBeats);
        fit.templateIndex = int32_t(index);
        fits.push_back(fit);
    }

    // A stable sort with conflict-free first, then higher fit, then lower index, so ties keep
    // table order.
    std::stable_sort(fits.begin(), fits.end(), [](const ProgressionFit& a, const ProgressionFit& b) {
        if (a.conflict != b.conflict)
            return !a.conflict;
        if (std::fabs(a.fit - b.fit) >= kFitEpsilon)
            return a.fit > b.fit;
        return a.templateIndex < b.templateIndex;
    });
    // Conflicts are erased before the cut, so maxResults counts only the fits that are kept.
    if (!options.keepConflicting)
        std::erase_if(fits, [](const ProgressionFit& f) { return f.conflict; });
    if (options.maxResults > 0 && fits.size() > size_t(options.maxResults))
        fits.resize(size_t(options.maxResults));
    return fits;
}

std::vector<ProgressionFit> fitProgressions(const AnchorSnapshot& snapshot, int32_t keyRoot, theory::ScaleId scale,
                                            int32_t bars, const ProgressionFitOptions& options)
{
    return fitProgressionsFrom(gen::progressionTemplates, snapshot, keyRoot, scale, bars, options);
}

} // namespace qv::engine
