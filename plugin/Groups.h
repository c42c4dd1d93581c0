#pragma once
// Groups of instances in one host process. Instances that share a group name
// form one instrument: the Hub publishes its loop as a snapshot into the
// group, each Part instance plays one layer of that snapshot on channel 1 with
// its own mute, octave and velocity, and a Part can ask the Hub for a new
// variation of its layer through the group's queue of re-roll requests.
//
// Everything here runs on message threads, never on the audio thread. Several
// instances share the registry and the groups: the registry map has its
// mutex, publications into a group its publish mutex, the request queue its
// request mutex, and the snapshot pointer a lock of its own, held only to
// copy or swap the pointer (inside the publish lock when storing). No other
// two of these locks are ever held at once.

#include "plugin/ClipModel.h"
#include "plugin/LayerId.h"
#include "plugin/LoopLayers.h"
#include "plugin/PartSettings.h"
#include "plugin/PlaybackLoop.h"
#include "plugin/PluginRole.h"
#include "plugin/SongSettings.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

inline constexpr std::string_view kDefaultGroupName = "Composer 1";
inline constexpr size_t kMaxGroupNameLength = 32;

// The role for a stored or requested code: 0..4 as they are, anything else Hub.
PluginRole roleFromCode(int64_t code);
// The layer a Part role plays; none for the Hub.
std::optional<LayerId> roleLayer(PluginRole role);
bool isPartRole(PluginRole role);

// Printable ASCII kept; every run of spaces, control bytes and bytes of 128
// or more becomes one space; cut at 32 characters; trailing spaces removed;
// an empty result becomes "Composer 1".
std::string sanitizeGroupName(std::string_view text);

} // namespace qv

namespace qv::engine {

// What a Hub publishes to its group. Immutable once stored.
struct LoopSnapshot {
    LoopLayers layers;
    int32_t loopBars = 4;
    double tempo = 120.0;      // the Hub's effective tempo
    double beatsPerBar = 4.0;  // in quarter notes
    int64_t version = 0;       // the group's publish counter after this publication
};

// A snapshot of the layers with the song's loop bars and time signature and
// the Hub's effective tempo; the version is set when it is published.
LoopSnapshot makeLoopSnapshot(const LoopLayers& layers, const SongSettings& settings,
                              double effectiveTempo);

// Whether a Hub publishes a snapshot: when it has notes to share, has already
// published since joining, or nothing was ever published to the group. So a
// new, empty Hub does not overwrite a group another Hub feeds.
bool shouldPublishSnapshot(const LoopLayers& layers, bool hasPublished, int64_t groupVersion);

// A Part's request for a new variation of one layer.
struct RerollRequest {
    uint8_t layer = 0;  // LayerId code
    int32_t delta = 1;
    bool operator==(const RerollRequest&) const = default;
};

inline constexpr size_t kMaxPendingRerolls = 64;

// A request a Hub acts on: a layer code 0..3 and a delta other than 0.
bool isValidReroll(const RerollRequest& request);

class LoopGroup {
public:
    explicit LoopGroup(std::string name);
    LoopGroup(const LoopGroup&) = delete;
    LoopGroup& operator=(const LoopGroup&) = delete;

    const std::string& name() const noexcept { return name_; }

    // The latest published snapshot, or none.
    std::shared_ptr<const LoopSnapshot> loadSnapshot() const;
    // The version of that snapshot; 0 while nothing was published.
    int64_t version() const noexcept { return version_.load(); }

    int32_t hubCount() const noexcept { return hubCount_.load(); }
    void addHub() noexcept;
    // Never goes below 0.
    void removeHub() noexcept;

    // Stores the snapshot under the next version and returns that version.
    int64_t publish(LoopSnapshot snapshot);

    // Queues a request unless kMaxPendingRerolls are waiting; false when dropped.
    bool pushReroll(const RerollRequest& request);
    // Every pending request, oldest first; the queue is left empty.
    std::vector<RerollRequest> takeRerolls();
    size_t pendingRerolls() const;

private:
    const std::string name_;
    // Not std::atomic<std::shared_ptr>: the standard library this builds
    // with unlocks that type's loads with relaxed order, so a load does not
    // happen before the next store's write of the pointer (a data race).
    mutable std::mutex snapshotMutex_;
    std::shared_ptr<const LoopSnapshot> snapshot_; // guarded by snapshotMutex_
    std::atomic<int64_t> version_{0};
    std::atomic<int32_t> hubCount_{0};
    std::mutex publishMutex_;
    int64_t publishCounter_ = 0; // guarded by publishMutex_
    mutable std::mutex requestMutex_;
    std::vector<RerollRequest> requests_; // guarded by requestMutex_
};

// The registry key of a group name: the sanitised name with A..Z lowered.
std::string groupKey(std::string_view name);

// Finds groups by name. The registry holds only weak references: a group
// lives while a member holds it.
class GroupRegistry {
public:
    // The process-wide registry, made on first use.
    static GroupRegistry& instance();

    GroupRegistry() = default;
    GroupRegistry(const GroupRegistry&) = delete;
    GroupRegistry& operator=(const GroupRegistry&) = delete;

    // The live group of that name (case of A..Z ignored), or a new one named
    // with the sanitised name. Making a new group also forgets every entry
    // whose group has died.
    std::shared_ptr<LoopGroup> join(std::string_view name);
    size_t entryCount() const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::weak_ptr<LoopGroup>> groups_;
};

// A Part's playback loop from its group's snapshot: its own layer, transposed
// by whole octaves (clamped to -3..3) and scaled in velocity (10..200
// percent), alone on channel 1 and as long as its clip. Empty without a
// snapshot, for a muted Part, for the Hub role, and when the Hub's mix
// silences the layer. A Part sends no setup messages.
PlaybackLoop buildPartLoop(const LoopSnapshot* snapshot, PluginRole role, const PartSettings& part);

// One instance's side of group life: its role, group name and group, and
// what it remembers of the group between publications and timer ticks. The
// processor owns one and calls it from the message thread.
class GroupMembership {
public:
    explicit GroupMembership(GroupRegistry& registry = GroupRegistry::instance());
    ~GroupMembership() { leave(); }
    GroupMembership(const GroupMembership&) = delete;
    GroupMembership& operator=(const GroupMembership&) = delete;

    // Leaves the current group (a Hub lowers its Hub count), stores the role
    // (codes above 4 as Hub) and the sanitised name, joins or creates that
    // group, forgets what it had published or seen and counts itself as Hub
    // when it is one. The caller then (re)starts its 50 ms timer and publishes.
    void setRoleAndGroup(PluginRole role, std::string_view name);

    // Leaves the group: a Hub lowers the Hub count; the group reference goes.
    void leave();

    PluginRole role() const noexcept { return role_; }
    const std::string& groupName() const noexcept { return groupName_; }
    const std::shared_ptr<LoopGroup>& group() const noexcept { return group_; }
    bool hasPublished() const noexcept { return hasPublished_; }
    int64_t lastSeenVersion() const noexcept { return lastSeenVersion_; }
    bool hubPresent() const noexcept { return hubPresent_; }

    // A Hub's snapshot step: stores a snapshot of the layers into the group
    // when shouldPublishSnapshot allows it. True when it published.
    bool publishSnapshot(const LoopLayers& layers, const SongSettings& settings, double effectiveTempo);

    // A Part's loop from the group's current snapshot; remembers the group
    // version it was built from (read before the snapshot).
    PlaybackLoop buildPartLoop(const PartSettings& part);

    // What one 50 ms tick asks of the processor, before Hub presence is checked.
    struct TimerStep {
        bool republishPart = false;          // publish the Part loop again, then send a change message
        std::vector<RerollRequest> rerolls;  // a Hub's valid requests for its re-roll callback
    };
    // A Hub drains the request queue only while it has a re-roll callback.
    TimerStep timerTick(bool rerollCallbackInstalled);

    // The last step of a tick, after the re-roll callback ran: whether the
    // group counts a Hub. True when that changed (send a change message when
    // anyone listens).
    bool refreshHubPresence();

    // A Part's dice: queues {its layer, +1} unless 64 wait. False when dropped
    // or when this instance is not a Part in a group.
    bool requestReroll();

private:
    GroupRegistry& registry_;
    PluginRole role_ = PluginRole::Hub;
    std::string groupName_{kDefaultGroupName};
    std::shared_ptr<LoopGroup> group_;
    bool hasPublished_ = false;
    int64_t lastSeenVersion_ = 0;
    bool hubPresent_ = false;
};

} // namespace qv::engine
