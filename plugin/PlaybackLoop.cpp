#include "plugin/PlaybackLoop.h"

#include "plugin/ClipModel.h"
#include "plugin/MergedLoop.h"

#include <algorithm>

namespace qv::engine {

std::vector<MidiEvent> buildSetupMessages(const BendSettings& bend, const LayerChannels& channels)
{
    const std::vector<CcPoint> points = buildSetupPoints(bend, channels);
    std::vector<MidiEvent> events;
    events.reserve(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        const CcPoint& p = points[i];
        MidiEvent e;
        e.offset = static_cast<int32_t>(i);
        e.order = kOrderControl;
        e.status = static_cast<uint8_t>(0xB0 + clampMidiChannel(p.channel) - 1);
        e.data1 = static_cast<uint8_t>(std::clamp(p.controller, 0, 127));
        e.data2 = static_cast<uint8_t>(std::clamp(p.value, 0, 127));
        events.push_back(e);
    }
    return events;
}

PlaybackLoop buildHubPlaybackLoop(const LoopLayers& layers, const LayerChannels& channels,
                                  const BendSettings& bend, bool hubOutputAll)
{
    PlaybackLoop loop;
    if (hubOutputAll)
        loop.clip = buildMergedLoop(channels, layers, mpeKeptChannels(bend));
    loop.setup = buildSetupMessages(bend, channels);
    return loop;
}

// The hand-over is a hazard-pointer exchange. The audio thread stores the loop
// it is about to take, then checks that it is still current; the message
// thread replaces the current loop before it looks at what the audio thread
// announced. With sequentially consistent order on both sides, a loop the
// audio thread has confirmed is always seen as announced by a later collect.

void LoopPublisher::publish(PlaybackLoop loop)
{
    auto owned = std::make_unique<const PlaybackLoop>(std::move(loop));
    current_.store(owned.get(), std::memory_order_seq_cst);
    retained_.push_back(std::move(owned));
    while (retained_.size() > kRetainedLoops) {
        retired_.push_back(std::move(retained_.front()));
        retained_.erase(retained_.begin());
    }
    collect();
}

void LoopPublisher::collect()
{
    if (retired_.empty())
        return;
    // The claim first: a take that finished after this load has already
    // stored its loop as held, which the second load then sees.
    const PlaybackLoop* claiming = claiming_.load(std::memory_order_seq_cst);
    const PlaybackLoop* held = held_.load(std::memory_order_seq_cst);
    std::erase_if(retired_, [&](const std::unique_ptr<const PlaybackLoop>& loop) {
        return loop.get() != claiming && loop.get() != held;
    });
}

void LoopPublisher::clear()
{
    current_.exchange(nullptr, std::memory_order_seq_cst);
    retained_.clear();
    retired_.clear();
}

LoopPublisher::Take LoopPublisher::takeForBlock() noexcept
{
    const PlaybackLoop* cached = held_.load(std::memory_order_relaxed);
    const PlaybackLoop* next = current_.load(std::memory_order_seq_cst);
    if (next == cached)
        return {cached, false};

    claiming_.store(next, std::memory_order_seq_cst);
    if (current_.load(std::memory_order_seq_cst) != next) {
        // A newer loop arrived between the two loads; `next` may already be
        // on its way out. Keep the cached loop and take the newest next block.
        claiming_.store(nullptr, std::memory_order_seq_cst);
        return {cached, false};
    }
    held_.store(next, std::memory_order_seq_cst);
    claiming_.store(nullptr, std::memory_order_seq_cst);
    return {next, true};
}

} // namespace qv::engine
