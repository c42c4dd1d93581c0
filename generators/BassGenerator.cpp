/*
 * Turns the song's chord progression into bass steps and then into a bass clip. planBassSteps
 * fixes the style (the parameter, or one drawn from the seed's flavour), the loop, the register
 * and one BassSpan per chord occurrence, then a StepMaker fills plan.steps from one source per
 * span: a sustained root, the pinned pool rhythm, a walking line, a custom letter pattern or the
 * style's step grid, optionally followed by an approach pass. Letters such as 'R', 'r', '5', 'O',
 * '3' or 'g' become pitches through bassLetterPitch and velocity factors through
 * bassLetterVelocity. Every random choice draws from plan.rng as the spans are walked in order, so
 * which source runs decides how many values a seed consumes.
 */
#include "generators/BassGenerator.h"

#include "generators/BassPhrasing.h"
#include "generators/Critic.h"
#include "generators/Flavour.h"
#include "plugin/MusicalTime.h"
#include "theory/ChordTypes.h"
#include "theory/patterns/BassPatternLibrary.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <span>

namespace qv::gen {

// Rows are looked up by BassStyle value in bassStylePreset, so their order must follow the enum.
// In 4/4, makeStyleGrid reads each character of the step string as one sixteenth of the bar, with
// '.' a rest and any other character a letter.
const std::array<BassStylePreset, kBassStyleCount> kBassStyles{{
    {0, "Root", "R.......r.......", 36, 55, 28, 4.0, 95.0, 0.0, 0, 0, 0, 0, 0.15, 0.1, 0.3},
    {1, "Root + Octave", "R.O.R.O.R.O.R.O.", 36, 55, 28, 0.5, 80.0, 0.0, 0, 0, 0, 0, 0.0, 0.0, 0.3},
    {2, "Offbeat house", "..R...R...R...R.", 36, 55, 28, 0.5, 70.0, 0.0, 0, 0, 0, 0, 0.0, 0.1, 0.25},
    {3, "Rolling 1/16", "RrrrRrrrRrrrRrrr", 36, 55, 28, 0.25, 60.0, 0.0, 0, 0, 0, 0, 0.0, 0.15, 0.25},
    {4, "Walking", "R...R...R...R...", 36, 55, 28, 1.0, 90.0, 0.0, 0, 0, 0, 0, 0.3, 0.15, 0.8},
    {5, "Syncopated funk", "R..r..r.R..r.r5.", 36, 55, 28, 0.5, 55.0, 0.0, 0, 0, 0, 0, 0.2, 0.15, 0.35},
    {6, "808 Sub", "R.....r...R.....", 24, 40, 24, 16.0, 100.0, 90.0, 1, 1, 0, 0, 0.0, 0.0, 0.0},
    {7, "Pedal / Drone", "R.r.r.r.R.r.r.r.", 28, 40, 28, 0.5, 70.0, 0.0, 0, 0, 0, 1, 0.0, 0.0, 0.0},
    {8, "Arp bass", "R5O5R5O5R5O5R5O5", 36, 55, 28, 0.25, 70.0, 0.0, 0, 0, 0, 0, 0.0, 0.0, 0.2},
    {9, "Reese", "R...............", 28, 40, 28, 64.0, 100.0, 0.0, 0, 0, 1, 0, 0.0, 0.0, 0.0},
    {10, "Pop (root-fifth)", "R.....5.R..r.5..", 36, 55, 28, 1.0, 85.0, 0.0, 0, 0, 0, 0, 0.1, 0.1, 0.3},
}};

namespace {


BassStyle validStyle(BassStyle style)
{
    // Codes at or past kBassStyleCount become Root, which keeps the kBassStyles lookup in range.
    return static_cast<int>(style) < kBassStyleCount ? style : BassStyle::Root;
}

// A probability from the parameter (negative: the style's), held to 0..1; NaN is 0.
double probability(double param, double styleValue)
{
    // A negative parameter defers to the style, e.g. -1 with a style value of 0.3 gives 0.3, and
    // 1.7 is held to 1.0. A NaN parameter fails the >= test and also takes the style's value.
    const double p = param >= 0.0 ? param : styleValue;
    return p > 0.0 ? std::min(p, 1.0) : 0.0;
}

// The candidate lists below hold at most seven pitches.
struct Candidates {
    // Fixed storage with a running count; add does no bounds check, so each caller must stay
    // within the array.
    std::array<int32_t, 8> pitch{};
    uint32_t count = 0;
    void add(int32_t p) { pitch[count++] = p; }
};

// What the step sources share over one loop.
class StepMaker {
public:
    // Besides the chances, this decides which source run will use and writes plan.usePool, which
    // run reads, so the object must be constructed before run. A letter pattern is ignored by
    // sustained and walking styles. Sustained, legato and pedal styles never get approach notes. A
    // custom pattern drops the style's default approach chance but keeps an explicit one.
    StepMaker(const SongSettings& settings, const BassGenParams& params, BassStepPlan& plan)
        : settings_(settings)
        , params_(params)
        , plan_(plan)
        , style_(bassStylePreset(plan.style))
    {
        ctx_.reg = plan.reg;
        ctx_.pedal = style_.pedal != 0;
        ctx_.key = pitchClass(settings.key);
        // An out-of-range scale id falls back to Ionian, so the scale checks below always have a
        // valid scale.
        ctx_.scale = settings.scale < theory::kScaleCount ? settings.scale : theory::ScaleId{theory::kScaleIonian};
        fifth_ = probability(params.fifthProb, style_.fifthProb);
        octave_ = probability(params.octaveProb, style_.octaveProb);
        const bool sustain = style_.sustain != 0;
        const bool walking = plan.style == BassStyle::Walking;
        customPattern_ = isStepLetterString(params.pattern) && !sustain && !walking;
        pool_ = std::span<const PoolBarMasks>(params.poolRhythm);
        plan.usePool = !sustain && poolStepsUsable(pool_, plan.loop.beatsPerBar);
        if (sustain || style_.legato != 0 || style_.pedal != 0)
            approach_ = 0.0;
        else
            approach_ = probability(params.approachProb, customPattern_ ? 0.0 : style_.approachProb);
        const int32_t div = std::clamp(params.patternDiv, 1, 256);
        // The pattern step is never shorter than 1/64 beat, so patternSteps always moves forward
        // through the span.
        patternStep_ = std::max(1.0 / 64.0, noteValueBeats(div, static_cast<RateModifier>(params.patternTriplet)));
        // Only straight divisions from 4 to 16 are swung; triplet and finer or coarser divisions
        // play straight.
        patternSwing_ = params.patternTriplet == 0 && div >= 4 && div <= 16;
    }

    void run()
    {
        // Sources are tried in a fixed priority: sustain, pool, walking, custom pattern, then the
        // style grid. A walking style with a usable pool therefore plays the pool rhythm.
        const std::vector<BassSpan>& spans = plan_.spans;
        const bool sustain = style_.sustain != 0;
        const bool walking = plan_.style == BassStyle::Walking;
        // The style grid is built once and reused for every span and bar.
        if (!sustain && !plan_.usePool && !walking && !customPattern_)
            makeStyleGrid();
        // spanFirst_[j] is the index in raw_ where span j's steps begin; the extra last entry
        // marks the end, so joinWithApproach can copy each span as the slice
        // spanFirst_[j]..spanFirst_[j+1].
        spanFirst_.assign(spans.size() + 1, 0);
        for (size_t j = 0; j < spans.size(); ++j) {
            spanFirst_[j] = raw_.size();
            const BassSpan& span = spans[j];
            if (sustain)
                add(span, span.start, 'R', 0.0, true);
            else if (plan_.usePool)
                poolSteps(span);
            else if (walking)
                walkingSteps(j);
            else if (customPattern_)
                patternSteps(span);
            else
                styleSteps(span);
            // Runs before the next span's start index is recorded, so inserting into raw_ here
            // leaves every recorded index valid.
            if (style_.legato != 0 && !plan_.usePool && !customPattern_)
                legatoRoot(j);
        }
        spanFirst_[spans.size()] = raw_.size();
        // The walking line places its own approach note on its last beat, so the join pass is
        // skipped for it unless the pool replaced it.
        if (approach_ > 0.0 && (!walking || plan_.usePool))
            joinWithApproach();
        else
            plan_.steps = std::move(raw_);
    }

private:
    struct GridStep {
        double time;
        char letter;
    };

    Rng& rng() { return plan_.rng; }

    bool inScale(int32_t pitch) const { return theory::isInScale(pitch, ctx_.key, ctx_.scale); }

    void add(const BassSpan& span, double t, char letter, double length, bool swing)
    {
        // Each step reaches to the span end; its pitch and velocity factor follow from its letter.
        raw_.push_back({t, span.end, bassLetterPitch(ctx_, span, letter), bassLetterVelocity(letter), swing, length});
    }

    // "r" of the style steps and later pool onsets: one uniform compared with
    // both chances, so the octave wins only where it exceeds the fifth.
    char drawLetter()
    {
        // Example with fifth 0.2 and octave 0.35: u below 0.2 gives '5', 0.2 to 0.35 gives 'O',
        // anything else 'R'. With fifth 0.15 and octave 0.1 'O' never occurs.
        const double u = rng().uniform();
        return fifth_ > u ? '5' : octave_ > u ? 'O' : 'R';
    }

    void makeStyleGrid()
    {
        const double bpb = plan_.loop.beatsPerBar;
        // Only a bar of four beats uses the sixteen-character step string; other meters use the
        // plain grid built below.
        if (std::abs(bpb - 4.0) <= kBeatEpsilon) {
            for (size_t i = 0; i < style_.steps.size(); ++i)
                if (style_.steps[i] != '.')
                    grid_.push_back({static_cast<double>(i) / 4.0, style_.steps[i]});
            return;
        }
        // Plain grid: a step each beat from the bar start, onsets on the half beat for Offbeat
        // house (all 'R'), sixteenths for Rolling and Arp bass, eighths for Pedal, one hit for 808
        // Sub. The first onset is 'R' and the rest 'r'. E.g. Rolling in 3/4 gives 12 steps, 0 to
        // 2.75.
        double first = 0.0;
        double step = 1.0;
        bool single = false;
        switch (plan_.style) {
        case BassStyle::OffbeatHouse: first = 0.5; break;
        case BassStyle::Rolling16:
        case BassStyle::ArpBass: step = 0.25; break;
        case BassStyle::Sub808: single = true; break;
        case BassStyle::PedalDrone: step = 0.5; break;
        default: break;
        }
        // At most 4 x 128 steps: the longest bar is 128 beats.
        for (int k = 0; !single || k == 0; ++k) {
            const double t = first + k * step;
            // Steps that would fall on or after the bar end, within the epsilon, are left out.
            if (!(t < bpb - kBeatEpsilon))
                break;
            grid_.push_back({t, plan_.style == BassStyle::OffbeatHouse || k == 0 ? 'R' : 'r'});
        }
    }

    // The bars a span touches: floor(start / bar) while the bar starts before its end.
    template <class F>
    void forEachBar(const BassSpan& span, F&& f) const
    {
        const double bpb = plan_.loop.beatsPerBar;
        // Example with four-beat bars and a span of 6 to 10: the first bar is floor(1.5) = 1, and
        // bars start at 4 and 8; 12 is not before 10, so it stops.
        const double first =
            std::clamp(std::floor(span.start / bpb + kBeatEpsilon), 0.0, static_cast<double>(plan_.loop.bars));
        for (auto bar = static_cast<int64_t>(first); bar < plan_.loop.bars && bar * bpb < span.end - kBeatEpsilon;
             ++bar)
            f(static_cast<double>(bar) * bpb);
    }

    void styleSteps(const BassSpan& span)
    {
        forEachBar(span, [&](double barStart) {
            for (const GridStep& g : grid_) {
                const double t = barStart + g.time;
                // A chord change mid-bar splits the bar's grid: only the grid times inside the
                // span are kept, and an 'r' is drawn only for those.
                if (t >= span.start - kBeatEpsilon && t < span.end - kBeatEpsilon)
                    add(span, t, g.letter == 'r' ? drawLetter() : g.letter, 0.0, true);
            }
        });
    }

    void poolSteps(const BassSpan& span)
    {
        const int32_t clipBars = plan_.loop.bars;
        // Within one span the first non-ghost onset always plays the root; later ones draw their
        // letter.
        bool first = true;
        forEachPoolOnset(pool_, clipBars, span.start, span.end,
                         [&](int64_t bar, int32_t j, double t, const PoolBarMasks& m) {
                             const auto bit = static_cast<uint16_t>(1u << j);
                             const bool ghost = (m.ghosts & bit) != 0;
                             char letter = 'g';
                             if (!ghost) {
                                 letter = first ? 'R' : drawLetter();
                                 first = false;
                             }
                             // An accent gives full velocity except on a ghost, which keeps 0.55.
                             const double factor =
                                 (m.accents & bit) != 0 && !ghost ? 1.0 : bassLetterVelocity(letter);
                             double length = 0.125;
                             // Ghosts last 0.125 beat; held onsets get length 0; others take a
                             // quarter of the onset distance, at most 0.5 beat.
                             if (!ghost)
                                 length = (m.holds & bit) != 0
                                              ? 0.0
                                              : std::min(0.5, poolOnsetDistance(pool_, bar, j, clipBars) / 4.0);
                             const int32_t pitch = bassLetterPitch(ctx_, span, letter);
                             // A doubled onset becomes two 0.125-beat hits 0.125 apart, the second
                             // at 85% of the first's velocity.
                             if (!ghost && (m.doubles & bit) != 0) {
                                 raw_.push_back({t, span.end, pitch, factor, true, 0.125});
                                 raw_.push_back({t + 0.125, span.end, pitch, 0.85 * factor, true, 0.125});
                             } else {
                                 raw_.push_back({t, span.end, pitch, factor, true, length});
                             }
                         });
    }

    void patternSteps(const BassSpan& span)
    {
        const std::string& pattern = params_.pattern;
        const size_t first = raw_.size();
        const double len = patternStep_;
        // The pattern starts again at each span start and cycles its characters across the span.
        for (size_t k = 0;; ++k) {
            const double t = span.start + static_cast<double>(k) * len;
            if (!(t < span.end - kBeatEpsilon))
                break;
            const char c = pattern[k % pattern.size()];
            if (c == '.')
                continue;
            // A '-' lengthens only a note of this span that ends exactly at t and has a positive
            // length. Example: "R-.5" at step 0.25 plays R from 0 to 0.5, rests at 0.5, and plays
            // 5 at 0.75.
            if (c == '-') {
                if (raw_.size() > first) {
                    BassStep& last = raw_.back();
                    if (last.length > 0.0 && std::abs(last.start + last.length - t) <= kBeatEpsilon)
                        last.length += len;
                }
                continue;
            }
            // A 'g' lasts half a step; every other letter lasts one step.
            add(span, t, c, c == 'g' ? len / 2.0 : len, patternSwing_);
        }
    }

    void legatoRoot(size_t j)
    {
        const BassSpan& span = plan_.spans[j];
        const size_t first = spanFirst_[j];
        // The span already opens with a step at its start, so no root needs adding.
        if (raw_.size() > first && raw_[first].start <= span.start + kBeatEpsilon)
            return;
        const BassStep root{span.start, span.end, bassLetterPitch(ctx_, span, 'R'), 1.0, true, 0.0};
        raw_.insert(raw_.begin() + static_cast<std::ptrdiff_t>(first), root);
    }

    bool usableNeighbour(int32_t c, const BassSpan& span) const
    {
        // A neighbour must lie in the scale, between the register floor and high, and not be a
        // muddy low third over the span's root.
        return inScale(c) && c >= ctx_.reg.floor && c <= ctx_.reg.high && !isMuddyLowThird(c, span.root);
    }

    // Scale tones a step or a half step either side of the target, as the
    // approach pass and the walking line take them.
    Candidates neighbours(int32_t target, const BassSpan& span) const
    {
        Candidates c;
        // Half steps are tried before whole steps, below before above, so the list holds at most
        // four pitches in that order.
        for (int32_t p : {target - 1, target + 1, target - 2, target + 2})
            if (usableNeighbour(p, span))
                c.add(p);
        return c;
    }

    void walkingSteps(size_t j)
    {
        const std::vector<BassSpan>& spans = plan_.spans;
        const BassSpan& span = spans[j];
        // The next span wraps to the first, so the loop's last chord leads back into its first.
        const BassSpan& next = spans[(j + 1) % spans.size()];
        const BassRegister& reg = ctx_.reg;
        // One step per whole beat of the span, at least one.
        const auto n = static_cast<int64_t>(std::max(1.0, std::floor(span.end - span.start + kBeatEpsilon)));
        const int32_t root = foldAbove(span.bass, reg.low);
        int32_t target = foldAbove(next.bass, reg.low);
        // The target drops an octave when that is closer to the root and stays at or above the
        // floor; e.g. root 40 and target 52 become target 40.
        if (std::abs(target - 12 - root) < std::abs(target - root) && target - 12 >= reg.floor)
            target -= 12;
        // With a single span, or an unchanged bass, the last beat gets no approach.
        const bool changes = next.bass != span.bass && spans.size() >= 2;
        const int32_t fifth = bassLetterPitch(ctx_, span, '5');
        const int32_t octave = bassLetterPitch(ctx_, span, 'O');

        raw_.push_back({span.start, span.end, root, bassLetterVelocity('R'), true, 0.0});
        int32_t u = root;
        for (int64_t k = 1; k < n; ++k) {
            const bool last = k == n - 1 && changes;
            bool approached = false;
            // On the last beat before a changed bass, the approach chance picks a scale neighbour
            // of the target; with no neighbour it falls through to the normal choice.
            if (last && rng().chance(approach_)) {
                const Candidates c = neighbours(target, span);
                if (c.count > 0) {
                    u = c.pitch[rng().below(c.count)];
                    approached = true;
                }
            }
            if (!approached) {
                Candidates c;
                // Chord tones may leap, but steps of one or two semitones must be in the scale;
                // repeats of the current note, pitches outside the register and muddy low thirds
                // are dropped.
                for (int32_t p : {fifth, octave, root, u - 1, u + 1, u - 2, u + 2}) {
                    const int32_t d = std::abs(p - u);
                    if (d == 0 || p < reg.floor || p > reg.high || isMuddyLowThird(p, span.root))
                        continue;
                    if (d <= 2 && !inScale(p))
                        continue;
                    c.add(p);
                }
                // The line being followed runs straight from root to target; e.g. root 40, target
                // 45, n 4, beat 2 gives v = 42.5.
                const double v = root + static_cast<double>(target - root) * static_cast<double>(k) /
                                            static_cast<double>(n);
                double best = -std::numeric_limits<double>::infinity();
                int32_t choice = u;
                for (uint32_t i = 0; i < c.count; ++i) {
                    const int32_t p = c.pitch[i];
                    // One uniform per candidate, so the number of draws follows the candidate
                    // count; leaps of 8 or more semitones cost 2, and with no candidate the note
                    // repeats.
                    const double score =
                        1.5 * rng().uniform() - std::abs(p - v) - (std::abs(u - p) >= 8 ? 2.0 : 0.0);
                    if (score > best) {
                        best = score;
                        choice = p;
                    }
                }
                u = choice;
            }
            raw_.push_back({span.start + static_cast<double>(k), span.end, u, last ? 0.85 : 0.9, true, 0.0});
        }
    }

    // Joins the span lists in span order, leading each span into a changed
    // bass note of the next with an approach note.
    void joinWithApproach()
    {
        const std::vector<BassSpan>& spans = plan_.spans;
        std::vector<BassStep>& out = plan_.steps;
        out.clear();
        out.reserve(raw_.size() + spans.size());
        for (size_t j = 0; j < spans.size(); ++j) {
            const BassSpan& span = spans[j];
            const size_t begin = out.size();
            out.insert(out.end(), raw_.begin() + static_cast<std::ptrdiff_t>(spanFirst_[j]),
                       raw_.begin() + static_cast<std::ptrdiff_t>(spanFirst_[j + 1]));
            const BassSpan& next = spans[(j + 1) % spans.size()];
            // The chance is drawn only when the bass changes and there are at least two spans, so
            // unchanged chords use no random values.
            if (next.bass == span.bass || spans.size() < 2 || !rng().chance(approach_))
                continue;
            const Candidates c = neighbours(foldAbove(next.bass, ctx_.reg.low), span);
            if (c.count == 0)
                continue;
            const int32_t pitch = c.pitch[rng().below(c.count)];
            // The approach sits half a beat before the span end.
            const double at = span.end - 0.5;
            // When the span's last step already starts at or after that point it becomes the
            // approach note, unless it is the step opening the span.
            if (out.size() > begin && out.back().start >= at - kBeatEpsilon) {
                BassStep& last = out.back();
                if (last.start > span.start + kBeatEpsilon) {
                    last.pitch = pitch;
                    last.velocityFactor = 0.85;
                }
            } else if (at >= span.start + 1.0 - kBeatEpsilon && !plan_.usePool) {
                out.push_back({at, span.end, pitch, 0.85, true, 0.0});
            }
        }
    }

    const SongSettings& settings_;
    const BassGenParams& params_;
    // References into the caller's plan and parameters: the maker lives only for the duration of
    // one planBassSteps call.
    BassStepPlan& plan_;
    const BassStylePreset& style_;
    BassPitchContext ctx_;
    double fifth_ = 0.0;
    double octave_ = 0.0;
    double approach_ = 0.0;
    bool customPattern_ = false;
    double patternStep_ = 0.25;
    bool patternSwing_ = true;
    std::span<const PoolBarMasks> pool_;
    std::vector<GridStep> grid_;
    // Steps in span order before the optional approach pass moves them into plan.steps.
    std::vector<BassStep> raw_;
    std::vector<size_t> spanFirst_;
};

} // namespace

const BassStylePreset& bassStylePreset(BassStyle style)
{
    // The style is validated first, so any code gives a row.
    return kBassStyles[static_cast<size_t>(validStyle(style))];
}

BassStyle flavourBassStyle(uint8_t flavour)
{
    static constexpr std::array<BassStyle, kFlavourCount> kByFlavour{
        BassStyle::PopRootFifth,   BassStyle::Rolling16,      BassStyle::Rolling16,    BassStyle::OffbeatHouse,
        BassStyle::PedalDrone,     BassStyle::OffbeatHouse,   BassStyle::Sub808,       BassStyle::Sub808,
        BassStyle::SyncopatedFunk, BassStyle::Root,           BassStyle::SyncopatedFunk, BassStyle::Reese,
    };
    // Any flavour byte maps to a style through the modulo.
    return kByFlavour[flavour % kFlavourCount];
}

BassRegister bassRegister(const BassStylePreset& style, int32_t octave)
{
    // The octave is held to -2..2, a shift of at most 24 semitones; e.g. a low of 36 with octave
    // -1 gives 24.
    const int32_t shift = 12 * std::clamp(octave, -2, 2);
    BassRegister r;
    r.low = std::clamp(style.low + shift, 0, 127);
    // The top stays at least 12 even when shifted down.
    r.high = std::clamp(style.high + shift, 12, 127);
    r.floor = std::clamp(style.floor + shift, 0, 127);
    return r;
}

double bassLetterVelocity(char letter)
{
    // Root hits play at full velocity, the plain 'r' slightly softer, ghosts at 0.55; unknown
    // letters at full.
    switch (letter) {
    case 'R': return 1.0;
    case 'r': return 0.88;
    case 'O': return 0.92;
    case 'D': return 0.95;
    case '5':
    case '3':
    case '4':
    case '6':
    case '7': return 0.9;
    case 'g': return 0.55;
    default: return 1.0;
    }
}

namespace {

// The target class of a chord-tone letter 3, 4, 6 or 7.
int32_t toneTarget(const BassPitchContext& ctx, const BassSpan& span, char letter)
{
    // The result is a pitch class that may be 12 or more; bassLetterPitch reduces it.
    auto inScale = [&](int32_t pc) { return theory::isInScale(pc, ctx.key, ctx.scale); };
    // A pedal builds on the key rather than the chord, picking each tone's first in-scale variant:
    // in C Ionian '3' finds 3 outside the scale and gives 4.
    if (ctx.pedal) {
        const int32_t k = ctx.key;
        switch (letter) {
        case '3': return inScale(k + 3) ? k + 3 : k + 4;
        case '4': return inScale(k + 5) ? k + 5 : inScale(k + 6) ? k + 6 : k + 7;
        case '6': return inScale(k + 9) ? k + 9 : k + 8;
        default: return inScale(k + 10) ? k + 10 : inScale(k + 11) ? k + 11 : k + 10;
        }
    }
    if (letter == '3')
        return span.third;
    const int32_t r = span.root;
    std::array<int32_t, 3> list{};
    size_t n = 0;
    switch (letter) {
    case '4': list = {r + 5, r + 6, 0}, n = 2; break;
    case '6': list = {r + 9, r + 8, 0}, n = 2; break;
    default: list = {span.seventh, r + 10, r + 11}, n = 3; break;
    }
    // A root outside the scale takes the first variant unchecked; otherwise the first in-scale
    // variant, or the chord's fifth when none fits.
    if (!inScale(r))
        return list[0];
    for (size_t i = 0; i < n; ++i)
        if (inScale(list[i]))
            return list[i];
    return span.fifth;
}

} // namespace

int32_t bassLetterPitch(const BassPitchContext& ctx, const BassSpan& span, char letter)
{
    const BassRegister& reg = ctx.reg;
    // The pedal sits on the key; otherwise the span's bass note, folded above the register's low
    // end.
    const int32_t d = foldAbove(ctx.pedal ? ctx.key : span.bass, reg.low);
    const int32_t h = pitchClass(d);
    // An octave goes up while it stays at or below high, else down while it stays at or above
    // floor, else stays on d.
    auto octaveUp = [&] { return d + 12 <= reg.high ? d + 12 : d - 12 >= reg.floor ? d - 12 : d; };
    auto above = [&](int32_t m) {
        if (m == 0)
            return octaveUp();
        // Any interval is placed above d, or an octave lower when that passes high, or on d when
        // both fail; e.g. d 40 with fifth class 11 gives interval 7 and 47 under a high of 55.
        return d + m <= reg.high ? d + m : d + m - 12 >= reg.floor ? d + m - 12 : d;
    };
    switch (letter) {
    case 'O': return octaveUp();
    case 'D': return d - 12 >= reg.floor ? d - 12 : d;
    case '5': return above(pitchClass(span.fifth - h));
    case '3':
    case '4':
    case '6':
    case '7': {
        const int32_t p = above(pitchClass(toneTarget(ctx, span, letter) - h));
        // A third too muddy this low is replaced by the fifth.
        if (letter == '3' && isMuddyLowThird(p, span.root))
            return above(pitchClass(span.fifth - h));
        return p;
    }
    // 'R', 'r', 'g' and any other letter play d itself.
    default: return d;
    }
}

std::vector<BassSpan> bassSpans(const SongSettings& settings, const LayerLoop& loop)
{
    const std::vector<theory::ChordSpec> specs = progressionChordSpecs(settings);
    const std::vector<ChordOccurrence> occurrences = chordOccurrences(loop, settings.progression);
    std::vector<BassSpan> spans;
    spans.reserve(occurrences.size());
    for (const ChordOccurrence& o : occurrences) {
        // Occurrences of no length give no span.
        if (!(o.end > o.start + kBeatEpsilon))
            continue;
        const theory::ChordSpec& c = specs[static_cast<size_t>(o.chord)];
        const theory::ChordTypeInfo& type = theory::kChordTypes[c.type];
        // The first interval of the type that passes, as a pitch class; -1 for none.
        auto first = [&](auto&& accept) {
            for (int32_t i = 0; i < type.count; ++i)
                if (accept(static_cast<int32_t>(type.intervals[i])))
                    return pitchClass(c.root + type.intervals[i]);
            return -1;
        };
        auto orElse = [&](int32_t pc, int32_t interval) { return pc >= 0 ? pc : pitchClass(c.root + interval); };
        BassSpan s;
        s.start = o.start;
        s.end = o.end;
        s.root = c.root;
        // A slash bass overrides the root when it is set.
        s.bass = c.bass >= 0 ? c.bass : c.root;
        // Each tone is the type's first interval in its range, else a default: the fifth takes 6
        // to 8, else 7; the third 3 or 4, then a suspended 5 or 2, else 4; the seventh 10 or 11,
        // else 10. A D chord with 0, 5, 7 gets third G and fifth A.
        s.fifth = orElse(first([](int32_t i) { return i >= 6 && i <= 8; }), 7);
        const int32_t third = first([](int32_t i) { return i == 3 || i == 4; });
        s.third = orElse(third >= 0 ? third : first([](int32_t i) { return i == 5 || i == 2; }), 4);
        s.seventh = orElse(first([](int32_t i) { return i == 10 || i == 11; }), 10);
        spans.push_back(s);
    }
    return spans;
}

BassStepPlan planBassSteps(const SongSettings& settings, const BassGenParams& params)
{
    const uint32_t counter = settings.variation[static_cast<size_t>(layerIndex(LayerId::Bass))];
    const uint8_t flavour = drawFlavour(settings.seed, counter, static_cast<uint8_t>(LayerId::Bass));

    BassStepPlan plan;
    // An explicit style wins; otherwise the flavour drawn from the seed, the Bass variation
    // counter and the layer picks one.
    plan.style = validStyle(params.style.value_or(flavourBassStyle(flavour)));
    plan.loop = layerLoop(settings, params.bars);
    plan.reg = bassRegister(bassStylePreset(plan.style), params.octave);
    // The loop and register are set first, so a silent plan still knows its length; returning here
    // leaves the plan silent.
    if (!plan.loop.hasChords() || settings.section == kSectionBreak)
        return plan;
    plan.silent = false;
    plan.spans = bassSpans(settings, plan.loop);
    // The generator is seeded before StepMaker runs, which needs the spans and the generator.
    plan.rng = layerRng(settings, LayerId::Bass);
    StepMaker(settings, params, plan).run();
    return plan;
}

BassGenResult generateBass(const SongSettings& settings, const BassGenParams& params)
{
    BassStepPlan plan = planBassSteps(settings, params);
    BassGenResult result;
    result.style = static_cast<uint8_t>(plan.style);
    // A silent plan yields an empty clip of the loop's length, with the style still reported.
    if (plan.silent) {
        ClipData data;
        data.length = plan.loop.length;
        result.clip = makeClip(std::move(data));
    } else {
        result.clip = phraseBassSteps(settings, params, plan);
    }
    return result;
}

BassGenParams makeBassGenParams(const BassGenParams* layerParams, int32_t loopBars)
{
    // Layer parameters are copied, or defaults used, and the bar count is always the loop's.
    BassGenParams p = layerParams != nullptr ? *layerParams : BassGenParams{};
    p.bars = loopBars;
    return p;
}

BassGenParams chooseSmartBassPattern(const SongSettings& settings, BassGenParams params)
{
    // Only when a smart pattern is asked for and no explicit pattern is set.
    if (!params.smartPattern || !params.pattern.empty())
        return params;
    // Walking and Reese keep their own lines; an unset style can still take a library pattern.
    if (params.style && (*params.style == BassStyle::Walking || *params.style == BassStyle::Reese))
        return params;
    const double bpb = engine::barBeats({settings.numerator, settings.denominator});
    double shortest = 0.0;
    // The shortest chord length in beats; an empty progression leaves it at 0. With four-beat
    // bars, chords of 1 and 2 bars give 4.
    for (size_t i = 0; i < settings.progression.size(); ++i) {
        const double beats = bpb * settings.progression[i].lengthBars;
        shortest = i == 0 ? beats : std::min(shortest, beats);
    }
    PatternPickQuery query;
    query.energy = settings.energy;
    query.simplicity = settings.simplicity;
    query.shortestChordBeats = shortest;
    // The pick seed comes from the song seed, the layer and its variation counter, so the same
    // song and variation pick the same pattern.
    query.seed = hash3(settings.seed, static_cast<uint64_t>(LayerId::Bass),
                       settings.variation[static_cast<size_t>(layerIndex(LayerId::Bass))]);
    const PatternPick pick = pickLibraryPattern(query);
    // A negative index means no pattern was picked, and the parameters pass through unchanged.
    if (pick.index < 0)
        return params;
    return applyBassPattern(std::move(params), bassPatterns[static_cast<size_t>(pick.index)]);
}

BassGenResult generateBassWithSmartPattern(const SongSettings& settings, const BassGenParams& params)
{
    return generateBass(settings, chooseSmartBassPattern(settings, params));
}

} // namespace qv::gen
