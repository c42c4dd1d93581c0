#include "plugin/MergedLoop.h"

#include "plugin/ClipModel.h"
#include "plugin/MusicalTime.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace qv {

namespace {

bool isKept(ChannelMask kept, int32_t channel)
{
    return channel >= 1 && channel <= 16 && ((kept >> (channel - 1)) & 1u) != 0;
}

} // namespace

Clip rechannelClip(const Clip& clip, int32_t channel, ChannelMask keptNoteChannels)
{
    const int32_t target = clampMidiChannel(channel);
    const auto moves = [&](int32_t c) { return c != target && !isKept(keptNoteChannels, c); };
    const ClipData& src = clip.data();
    const bool changes = std::any_of(src.notes.begin(), src.notes.end(),
                                     [&](const NoteEvent& n) { return moves(n.channel); })
                         || std::any_of(src.bends.begin(), src.bends.end(),
                                        [&](const BendPoint& b) { return moves(b.channel); })
                         || std::any_of(src.ccs.begin(), src.ccs.end(),
                                        [&](const CcPoint& c) { return c.channel != target; });
    if (!changes)
        return clip;

    ClipData d = src;
    for (NoteEvent& n : d.notes)
        if (moves(n.channel))
            n.channel = target;
    for (BendPoint& b : d.bends)
        if (moves(b.channel))
            b.channel = target;
    for (CcPoint& c : d.ccs)
        c.channel = target;
    return makeClip(std::move(d));
}

} // namespace qv

namespace qv::engine {

namespace {

constexpr double kTimeTolerance = 1e-9;

// A clip length in whole ticks, rounded half away from zero, at least 1. Very
// long clips are held below the range where the lcm arithmetic could overflow;
// they are far past the cap anyway.
int64_t lengthTicks(double beats)
{
    const double t = std::min(beats * kTicksPerBeat, 1e15);
    return std::max<int64_t>(static_cast<int64_t>(t + 0.5), 1);
}

// How many more events of each kind a layer may lay into the merged loop.
struct LayerBudget {
    size_t notes = kMaxMergedLayerEvents;
    size_t bends = kMaxMergedLayerEvents;
    size_t ccs = kMaxMergedLayerEvents;

    bool spent() const { return notes == 0 && bends == 0 && ccs == 0; }
};

// Appends the events of one list that start before the loop end, shifted,
// while the budget lasts. The list is sorted by time, so it stops at the
// first event past the end. Returns how many it laid.
template <typename Event, typename TimeOf>
size_t layEvents(const std::vector<Event>& events, double shift, double limit, size_t& budget,
                 std::vector<Event>& out, TimeOf timeOf)
{
    size_t laid = 0;
    for (const Event& e : events) {
        if (budget == 0 || !(timeOf(e) + shift < limit))
            break;
        Event moved = e;
        timeOf(moved) += shift;
        out.push_back(moved);
        --budget;
        ++laid;
    }
    return laid;
}

// Appends the events of one pass of a layer shifted by `shift`, keeping only
// those that start before the loop end. Returns how many it laid: none means
// no later pass lays any either.
size_t layPass(const ClipData& layer, double shift, double loopEnd, LayerBudget& budget, ClipData& out)
{
    const double limit = loopEnd - kTimeTolerance;
    return layEvents(layer.notes, shift, limit, budget.notes, out.notes, [](auto& n) -> auto& { return n.start; })
           + layEvents(layer.bends, shift, limit, budget.bends, out.bends, [](auto& b) -> auto& { return b.time; })
           + layEvents(layer.ccs, shift, limit, budget.ccs, out.ccs, [](auto& c) -> auto& { return c.time; });
}

} // namespace

LoopLayers gatherLoopLayers(const Project& project, const ui::RoutingState& routing)
{
    LoopLayers layers;
    for (int i = 0; i < kNumLayers; ++i) {
        if (project.clips[i])
            layers.clips[i] = *project.clips[i];
        layers.mute[i] = routing.mute[i];
        layers.solo[i] = routing.solo[i];
        layers.off[i] = project.settings.off[i] && i != layerIndex(LayerId::Chords);
    }
    return layers;
}

bool isLayerAudible(const LoopLayers& layers, LayerId layer)
{
    const int i = layerIndex(layer);
    if (layers.off[i] && layer != LayerId::Chords)
        return false;
    return ui::heardByMuteSolo(layers.mute, layers.solo, layer);
}

ChannelMask mpeKeptChannels(const BendSettings& bend)
{
    ChannelMask mask = 0;
    if (!bend.mpe)
        return mask;
    for (int32_t c : mpeMemberChannels(bend.mpeMembers))
        mask |= 1u << (c - 1);
    return mask;
}

Clip buildMergedLoop(const LayerChannels& channels, const LoopLayers& layers,
                     ChannelMask keptNoteChannels)
{
    std::array<LayerId, kNumLayers> candidates{};
    int count = 0;
    for (int i = 0; i < kNumLayers; ++i) {
        const LayerId id = static_cast<LayerId>(i);
        if (isLayerAudible(layers, id) && !layers.clips[i]->notes.empty())
            candidates[count++] = id;
    }
    if (count == 0)
        return makeEmptyClip();

    // Every layer counts in whole ticks: the loop length comes from them and
    // each layer repeats by its own, so a layer whose length rounds up is not
    // laid again just before the loop end.
    std::array<int64_t, kNumLayers> ticks{};
    int64_t longest = 0;
    int64_t lcm = 0;
    bool gaveUp = false;
    for (int k = 0; k < count; ++k) {
        ticks[k] = lengthTicks(layers.clips[layerIndex(candidates[k])]->length);
        longest = std::max(longest, ticks[k]);
        if (gaveUp)
            continue;
        if (ticks[k] > kMaxMergedLoopTicks)
            gaveUp = true;
        else
            lcm = k == 0 ? ticks[k] : ticks[k] * (lcm / std::gcd(lcm, ticks[k]));
        if (lcm > kMaxMergedLoopTicks)
            gaveUp = true;
    }
    const int64_t loopTicks = gaveUp ? longest : lcm;
    const double loopLength = static_cast<double>(loopTicks) / kTicksPerBeat;

    ClipData merged;
    merged.length = loopLength;
    for (int k = 0; k < count; ++k) {
        const LayerId id = candidates[k];
        const Clip layer = rechannelClip(layers.clips[layerIndex(id)], layerChannel(channels, id),
                                         keptNoteChannels);
        const int64_t repeats = std::max<int64_t>((loopTicks + ticks[k] - 1) / ticks[k], 1);
        LayerBudget budget;
        for (int64_t r = 0; r < repeats && !budget.spent(); ++r)
            if (layPass(layer.data(), static_cast<double>(r * ticks[k]) / kTicksPerBeat, loopLength, budget,
                        merged) == 0)
                break;
    }
    return makeClip(std::move(merged));
}

Clip transposeClip(const Clip& clip, int32_t semitones, int32_t velocityPercent)
{
    ClipData d = clip.data();
    for (NoteEvent& n : d.notes) {
        n.pitch = static_cast<int32_t>(std::clamp<int64_t>(int64_t{n.pitch} + semitones, 0, 127));
        n.velocity = static_cast<int32_t>(
            std::clamp<int64_t>(int64_t{velocityPercent} * n.velocity / 100, 1, 127));
    }
    return makeClip(std::move(d));
}

} // namespace qv::engine
