/*
 * Builds one candidate loop per seed index, plus the free helpers the search uses around it. The
 * constructor fixes the working settings for the index and looks up its bank idea once. build then
 * fills the four clips in a fixed order, where each later step reads the clips made before it: Arp
 * reads Chords and Bass, the closing bass note comes after Arp, the melody search gets all clips,
 * and the spice reads the three others. Judging runs last over the finished clips and reads the
 * melody search result only when the melody was generated. candidateBuildOrder and
 * addClosingBassNote read no builder state.
 */
#include "compose/CandidateBuilder.h"

#include "compose/Novelty.h"
#include "generators/ArpGenerator.h"
#include "generators/BassGenerator.h"
#include "generators/ChordsGenerator.h"
#include "generators/Critic.h"
#include "generators/LayerGenHelpers.h"
#include "generators/LoopScore.h"
#include "generators/MelodyPost.h"
#include "generators/MelodyResult.h"
#include "generators/MelodyRetune.h"
#include "generators/MelodySearch.h"
#include "generators/MelodySpice.h"
#include "generators/MelodyStyles.h"
#include "plugin/MusicalTime.h"
#include "plugin/Rng.h"
#include "theory/pool/PoolFormat.h"
#include "theory/pool/PoolRender.h"
#include "theory/pool/RhythmBank.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace qv::engine {

namespace {

constexpr double kStartEps = 1e-6; // "starts in the last beat"
constexpr double kSoundEps = 1e-9; // "sounds across the closing note"
constexpr double kBeatEps = 1e-9;  // a bar of exactly four beats

// The melody's energy is lifted towards the middle: 0.25 + 0.6 x energy.
constexpr double kMelodyEnergyScale = 0.6;
constexpr double kMelodyEnergyLift = 0.25;

// Seed stream of the triplet spice: the Melody layer's (seed, 3, counter).
constexpr uint64_t kSpiceStream = 3;

TimeSignature timeSignatureOf(const SongSettings& s)
{
    return TimeSignature{s.numerator, s.denominator};
}

// A Clip* for the layers that have notes, null for the others.
const Clip* ifNotes(const Clip& clip)
{
    return clip.noteCount() > 0 ? &clip : nullptr;
}

} // namespace

// The members are references to the run's inputs and must outlive the builder. working_ is
// computed once here, so every generator of this candidate reads the same settings. idea_ may be
// null.
CandidateBuilder::CandidateBuilder(const SongSettings& settings, const gen::LoopPlan& plan, const GrooveGrid& grid,
                                   const PhrasePlan& phrase, const ComposeRequest& request, int32_t index)
    : plan_(plan),
      grid_(grid),
      phrase_(phrase),
      request_(request),
      working_(settingsForPlan(settings, plan, request.seed, index, request.keepSongSwingEnergy)),
      idea_(request.bankIdeaFor(index))
{
}

bool CandidateBuilder::kept(LayerId layer) const
{
    // keep is indexed by layerIndex. A kept layer's clip is copied unchanged in build and is never
    // regenerated.
    return request_.keep[static_cast<size_t>(layerIndex(layer))];
}

// Any negative index counts as no entry, not only -1. For example, an idea index of 5 against a
// list of 3 entries gives null.
const pool::PoolEntry* bankIdeaEntry(const ComposeRequest& request, const pool::BankCombo* idea, LayerId layer)
{
    if (idea == nullptr || request.pool == nullptr)
        return nullptr;
    const auto l = static_cast<size_t>(layerIndex(layer));
    const int32_t entry = idea->index[l];
    const pool::PoolList& list = request.pool->layers[l];
    // An index past the list (ideas of another pool) counts as no entry.
    if (entry < 0 || static_cast<size_t>(entry) >= list.size())
        return nullptr;
    return &list[static_cast<size_t>(entry)];
}

const pool::PoolEntry* CandidateBuilder::ideaEntry(LayerId layer) const
{
    return bankIdeaEntry(request_, idea_, layer);
}

std::vector<gen::PoolBarMasks> CandidateBuilder::rhythmFor(LayerId layer) const
{
    // A pinned entry is used only for a layer that is generated. For a kept layer the lookup falls
    // through to the idea's entry, but build only asks for layers it generates.
    const pool::PoolEntry* pinned = request_.pinned[static_cast<size_t>(layerIndex(layer))];
    if (pinned != nullptr && !kept(layer))
        return gen::poolRhythmSteps(*pinned);
    if (const pool::PoolEntry* entry = ideaEntry(layer))
        return gen::poolRhythmSteps(*entry);
    return {};
}

// Returns false when bank rendering is off, when there is no entry, or when the render is empty.
// In all three cases `clip` is left as it was, so the caller falls back to its generator.
bool CandidateBuilder::renderBankLayer(LayerId layer, Clip& clip) const
{
    if (!request_.renderBank)
        return false;
    const pool::PoolEntry* entry = ideaEntry(layer);
    if (entry == nullptr)
        return false;
    pool::RenderContext context;
    context.key = plan_.keyRoot;
    context.scale = plan_.scale;
    context.bars = plan_.bars;
    context.beatsPerBar = beatsPerBar(timeSignatureOf(working_));
    context.chords = plan_.chords;
    Clip rendered = pool::renderEntry(*entry, context);
    if (rendered.noteCount() == 0)
        return false;
    clip = std::move(rendered);
    return true;
}

// Without layer params the generator defaults are used. The note budget comes from the lifted
// energy: energy 0 gives 0.25, 0.5 gives 0.55, and 1 gives 0.85.
Clip CandidateBuilder::composeMelody(const LayerClips& clips, gen::MelodyResult& result) const
{
    const builder::LayerParams* lp = request_.layerParams;
    gen::MelodyGenParams p = lp != nullptr ? lp->melody : gen::MelodyGenParams{};
    p.bars = plan_.bars;
    p.budget = energyProfile(std::clamp(working_.energy * kMelodyEnergyScale + kMelodyEnergyLift, 0.0, 1.0), 1.0);
    // The bass reference is a copy of the bass clip, and only when it has notes.
    p.referenceClip = clips[kBass].noteCount() > 0 ? std::optional<Clip>(clips[kBass]) : std::nullopt;
    p.poolRhythm = rhythmFor(LayerId::Melody);
    const gen::MelodyPostParams post = lp != nullptr ? lp->melodyPost : gen::MelodyPostParams{};

    const gen::MelodySearchOptions options = gen::makeMelodySearchOptions(post);
    // `result` keeps the raw search output, whose range, rest target, style and tension notes the
    // critic options read later. Post-processing works on a returned clip, not on result.clip.
    result = gen::generateMelodyLayer(working_, p, clips, options);
    const gen::MelodyPostContext context = gen::makeMelodyPostContext(working_, ifNotes(clips[kBass]));
    Clip clip = gen::postProcessMelody(result.clip, post, context);
    clip = gen::retuneMelodyResultToShapes(clip, result, request_.letterCurveLocked, lp, working_, clips[kChords],
                                           plan_.bars);
    return endMelodyOnOpenDegree(clip, plan_, phrase_);
}

// Layer params win over the request, and their value is clamped. For example, 1.4 becomes 1.0. The
// request's own spice value is returned as it is.
double CandidateBuilder::tripletSpiceAmount() const
{
    if (request_.layerParams != nullptr)
        return std::clamp(request_.layerParams->melodyPost.tripletSpice, 0.0, 1.0);
    return request_.spice;
}

Candidate CandidateBuilder::build(bool judged) const
{
    const builder::LayerParams* lp = request_.layerParams;
    const int32_t bars = plan_.bars;

    Candidate candidate;
    // A default Candidate starts with four empty clips. Layers that are not kept stay empty until
    // their generator fills them.
    LayerClips& clips = candidate.layers.clips; // four empty clips
    for (size_t l = 0; l < kNumLayers; ++l)
        if (request_.keep[l])
            clips[l] = request_.layers.clips[l];
    // The bass counts as absent only when it is kept and empty. A bass that is about to be
    // generated counts as present before it exists.
    const bool bassPresent = !(request_.keep[kBass] && request_.layers.clips[kBass].noteCount() == 0);

    // Chords, unstrummed (strum is a tweak).
    if (!kept(LayerId::Chords)) {
        gen::ChordGenParams p = lp != nullptr ? lp->chords : gen::ChordGenParams{};
        p.bars = bars;
        p.bassActive = bassPresent;
        p.strumMs = 0.0;
        p.strumDirection = gen::ChordStrumDirection::Up;
        p.poolRhythm = rhythmFor(LayerId::Chords);
        clips[kChords] = gen::generateChords(working_, p).clip;
    }

    // Bass and Arp try the bank render first. Chords are always generated.
    if (!kept(LayerId::Bass) && !renderBankLayer(LayerId::Bass, clips[kBass])) {
        gen::BassGenParams p = gen::makeBassGenParams(lp != nullptr ? &lp->bass : nullptr, bars);
        p.poolRhythm = rhythmFor(LayerId::Bass);
        clips[kBass] = gen::generateBassWithSmartPattern(working_, p).clip;
    }

    if (!kept(LayerId::Arp) && !renderBankLayer(LayerId::Arp, clips[kArp])) {
        // The arp reads the finished Chords and Bass clips, so it must come after both.
        gen::ArpGenParams p = gen::makeArpGenParams(lp, bars, clips[kChords], clips[kBass]);
        p.poolRhythm = rhythmFor(LayerId::Arp);
        clips[kArp] = gen::generateArp(working_, p).clip;
    }

    // The closing note is added after the arp was built, so the arp never sees it. It applies to a
    // bank-rendered bass as well as a generated one.
    if (!kept(LayerId::Bass))
        clips[kBass] = addClosingBassNote(clips[kBass], plan_, grid_, phrase_);

    // Melody, unless kept: rendered from the bank idea, or generated and finished.
    gen::MelodyResult melody; // stays empty unless generated
    // A bank-rendered melody only gets the open-degree ending. It skips the search,
    // post-processing and re-tune, and leaves `melody` empty.
    if (!kept(LayerId::Melody)) {
        Clip rendered;
        clips[kMelody] = renderBankLayer(LayerId::Melody, rendered) ? endMelodyOnOpenDegree(rendered, plan_, phrase_)
                                                                     : composeMelody(clips, melody);
    }

    // Triplet spice, in bars of four beats only.
    const double amount = tripletSpiceAmount();
    const double barLength = beatsPerBar(timeSignatureOf(working_));
    // The spice runs only when the bar length is within kBeatEps of 4 beats. A 3-beat bar, for
    // example, is skipped.
    if (!kept(LayerId::Melody) && amount > 0.0 && std::abs(barLength - 4.0) < kBeatEps) {
        LayerClipRefs others{};
        // The Melody slot stays null, and so does any other layer without notes.
        for (size_t l : {kBass, kChords, kArp})
            others[l] = ifNotes(clips[l]);
        // The seed mixes the melody's variation counter, so each candidate gets its own spice.
        const uint64_t seed = hash3(working_.seed, kSpiceStream, working_.variation[kMelody]);
        clips[kMelody] = gen::applyMelodySpice(clips[kMelody], clips[kChords], others, working_.key,
                                               working_.scale, working_.energy, plan_.skeleton.archetype, amount,
                                               seed, barLength)
                             .clip;
    }

    // Unjudged candidates return here with a default report, score and fingerprint.
    if (!judged)
        return candidate;
    // The pointer is never null here. For a kept or bank-rendered melody the result clip is empty,
    // so the engine's default critic options apply.
    const CriticOptions options = candidateCriticOptions(&melody);
    candidate.report = critiqueLoop(clips, working_, options);
    candidate.score = scoreLoop(clips, plan_, grid_, phrase_, timeSignatureOf(working_));
    candidate.fingerprint = fingerprintLoop(candidate.layers, plan_);
    return candidate;
}

Candidate buildCandidate(const SongSettings& settings, const gen::LoopPlan& plan, const GrooveGrid& grid,
                         const PhrasePlan& phrase, const ComposeRequest& request, int32_t index, bool judged)
{
    return CandidateBuilder(settings, plan, grid, phrase, request, index).build(judged);
}

std::vector<int32_t> candidateBuildOrder(const ComposeRequest& request, int32_t first, int32_t count)
{
    struct Item {
        double onsets; // per bar
        int32_t index;
    };
    std::vector<Item> items;
    items.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int32_t k = 0; k < count; ++k) {
        const int32_t index = first + k;
        // An index without a Melody idea entry keeps infinity and sorts ahead of every idea.
        double onsets = std::numeric_limits<double>::infinity();
        if (const pool::PoolEntry* entry = bankIdeaEntry(request, request.bankIdeaFor(index), LayerId::Melody)) {
            // Clamping the bar count keeps the divisor at 1 or more. For example, 24 onsets over 4
            // bars estimate 6.
            const int32_t bars = std::clamp<int32_t>(entry->bars, 1, pool::kMaxPoolBars);
            onsets = static_cast<double>(pool::countOnsets(*entry)) / bars;
        }
        items.push_back({onsets, index});
    }
    // The sort is stable and descending, so equal estimates keep ascending index order. A count of
    // 0 or less gives an empty order.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.onsets > b.onsets; });
    std::vector<int32_t> order;
    order.reserve(items.size());
    for (const Item& item : items)
        order.push_back(item.index);
    return order;
}

Clip addClosingBassNote(const Clip& bass, const gen::LoopPlan& plan, const GrooveGrid& grid,
                        const PhrasePlan& phrase)
{
    const std::vector<NoteEvent>& notes = bass->notes;
    if (notes.empty() || bass->locked || phrase.approaches.empty())
        return bass;
    // Both values convert sixteenth steps to beats. For example, 16 steps per bar over 4 bars
    // gives loopEnd 16, and a turnaround step of 60 gives w 15.
    const double w = phrase.turnaroundStep * 0.25;                      // start of the last beat
    const double loopEnd = double(grid.stepsPerBar) * grid.bars * 0.25; // loop length in beats
    for (const NoteEvent& n : notes)
        if (n.start >= w - kStartEps && n.start < loopEnd - kStartEps)
            return bass;

    // The reference: the last note before the beat (the later in clip order
    // on equal starts); the first note when none starts before it.
    const NoteEvent* ref = &notes.front();
    bool found = false;
    for (const NoteEvent& n : notes) {
        // The >= test lets a later note in clip order replace an earlier one with the same start.
        if (n.start < w - kStartEps && (!found || n.start >= ref->start)) {
            ref = &n;
            found = true;
        }
    }

    // The approach pitch class is placed in the reference note's octave and then folded to within
    // 6 semitones of it. For example, with a reference of 40 and pitch class 11 the first value is
    // 47; that is more than 46, so the result is 35.
    int32_t pitch = pitchClass(phrase.approaches.back().approach + plan.keyRoot) + 12 * (ref->pitch / 12);
    if (pitch > ref->pitch + 6)
        pitch -= 12;
    if (pitch < ref->pitch - 6)
        pitch += 12;

    // With w 15 and loopEnd 16 the start is 15.5 and the length is 0.5. In a very short last span
    // the length is still at least 0.125, even past loopEnd.
    const double start = w + std::min((loopEnd - w) * 0.5, kClosingNoteOffset);
    const double length = std::max(std::min(loopEnd - start, kClosingNoteMaxLength), kClosingNoteMinLength);

    std::vector<NoteEvent> out = notes;
    // Locked notes are never cut. An unlocked note that starts within 0.0625 of the closing note
    // keeps 0.0625 and still overlaps it.
    for (NoteEvent& n : out)
        if (!n.locked && n.start < start - kSoundEps && n.start + n.length > start + kSoundEps)
            n.length = std::max(start - n.start, kClosingNoteMinCut);

    // The copy keeps the reference note's other fields. Its velocity is 90 percent of the
    // reference's and never below 1; for example, 100 becomes 90.
    NoteEvent close = *ref;
    close.start = start;
    close.length = length;
    close.pitch = std::clamp(pitch, 0, 127);
    close.velocity = std::max(1, static_cast<int32_t>(ref->velocity * kClosingNoteVelocity));
    close.edited = close.locked = close.ghost = close.generated = close.muted = false;
    out.push_back(close);
    return replaceNotes(bass, std::move(out));
}

CriticOptions candidateCriticOptions(const gen::MelodyResult* melody)
{
    CriticOptions o; // the engine's defaults
    if (melody == nullptr || melody->clip.noteCount() == 0)
        return o;
    o.rangeLow = melody->rangeLow;
    o.rangeHigh = melody->rangeHigh;
    o.restShareMin = melody->restTarget; // the rest share the generator aimed at
    // allowRepeats follows the style preset stored as a number in the result, not the style of the
    // request.
    o.allowRepeats = gen::melodyStylePreset(static_cast<gen::MelodyStyle>(melody->style)).repetitive != 0;
    o.exemptNotes.assign(melody->tensionNotes.begin(), melody->tensionNotes.end());
    return o;
}

} // namespace qv::engine
