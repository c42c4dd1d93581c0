#pragma once
// What the audio thread plays, and how it gets there.
//
// A PlaybackLoop is built whole on the message thread and never changes once
// published. LoopPublisher hands loops to the audio thread through one atomic
// pointer, keeps the newest ones alive and frees a retired loop only when the
// audio thread can no longer reach it. The audio thread announces the loop it
// holds (also between blocks, while it sits in its cache) and the loop it is
// about to take, and the message thread never frees either of them. Because a
// held loop is never freed, its address cannot be reused by a newer loop, so
// the audio thread can tell a new loop from its cached one by address.

#include "plugin/ClipModel.h"
#include "plugin/LayerRules.h"
#include "plugin/LoopLayers.h"
#include "plugin/MidiEvent.h"
#include "plugin/MidiSetup.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

namespace qv::engine {

struct PlaybackLoop {
    Clip clip;                     // the merged loop; the empty 4-beat clip at least
    std::vector<MidiEvent> setup;  // sent in this order at each start of play
};

// The setup messages of a Hub's loop as controller events, message i at
// sample offset i so that they leave one per sample from the block start.
std::vector<MidiEvent> buildSetupMessages(const BendSettings& bend, const LayerChannels& channels);

// A Hub's playback loop: the audible layers merged onto their routing channels
// (nothing when hubOutputAll is off) and the setup messages for the bend
// settings, which go out either way.
PlaybackLoop buildHubPlaybackLoop(const LoopLayers& layers, const LayerChannels& channels,
                                  const BendSettings& bend, bool hubOutputAll);

class LoopPublisher {
public:
    static constexpr size_t kRetainedLoops = 8;

    LoopPublisher() = default;
    ~LoopPublisher() { clear(); }
    LoopPublisher(const LoopPublisher&) = delete;
    LoopPublisher& operator=(const LoopPublisher&) = delete;

    // ---- Message thread ------------------------------------------------------

    // Makes the loop current, keeps the newest kRetainedLoops and frees the
    // retired loops the audio thread cannot reach.
    void publish(PlaybackLoop loop);

    // Frees the retired loops the audio thread has moved past. publish does
    // this too; calling it from a timer frees them without waiting for the
    // next publication.
    void collect();

    // No current loop and nothing kept. Only once the host has stopped
    // calling the audio thread (the processor's destructor).
    void clear();

    // The newest published loop, or none.
    const PlaybackLoop* current() const noexcept { return current_.load(std::memory_order_acquire); }
    size_t retainedCount() const noexcept { return retained_.size(); }
    // Loops past the retained list still waiting for the audio thread to let go.
    size_t retiredCount() const noexcept { return retired_.size(); }

    // ---- Audio thread ----------------------------------------------------------

    struct Take {
        const PlaybackLoop* loop = nullptr; // the loop to play this block (may be none)
        bool changed = false;               // a different loop than in the previous block
    };

    // The loop for this block. Never waits: when a publication races with the
    // take, the cached loop plays one more block and the new one is taken next.
    Take takeForBlock() noexcept;

    // The loop the audio thread holds (its cache between blocks).
    const PlaybackLoop* held() const noexcept { return held_.load(std::memory_order_relaxed); }

private:
    std::atomic<const PlaybackLoop*> current_{nullptr};
    // Written by the audio thread only.
    std::atomic<const PlaybackLoop*> held_{nullptr};
    std::atomic<const PlaybackLoop*> claiming_{nullptr};

    std::vector<std::unique_ptr<const PlaybackLoop>> retained_; // newest last
    std::vector<std::unique_ptr<const PlaybackLoop>> retired_;
};

} // namespace qv::engine
