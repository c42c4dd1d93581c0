/*
 * Implements group life for instances in one host process. Names are sanitised and keyed
 * case-insensitively, and the registry hands out one live LoopGroup per key. Each GroupMembership
 * joins one group under a role. A Hub builds a LoopSnapshot from its layers and publishes it;
 * publishing raises the group version after the shared pointer is swapped, so a Part that sees a
 * new version on its timer tick rebuilds its loop from the current snapshot. Parts push re-roll
 * requests into the group queue, which a Hub drains and filters on its own tick, and a counter
 * that Hubs raise and lower tracks Hub presence.
 */
#include "plugin/Groups.h"

#include "plugin/MergedLoop.h"
#include "plugin/MusicalTime.h"

#include <algorithm>

namespace qv {

PluginRole roleFromCode(int64_t code)
{
    // Negative codes and codes past Melody's map to Hub instead of being cast unchecked.
    if (code < 0 || code > static_cast<int64_t>(PluginRole::Melody))
        return PluginRole::Hub;
    return static_cast<PluginRole>(code);
}

std::optional<LayerId> roleLayer(PluginRole role)
{
    switch (role) {
    case PluginRole::Chords: return LayerId::Chords;
    case PluginRole::Bass: return LayerId::Bass;
    case PluginRole::Arp: return LayerId::Arp;
    case PluginRole::Melody: return LayerId::Melody;
    default: return std::nullopt;
    }
}

bool isPartRole(PluginRole role)
{
    return roleLayer(role).has_value();
}

std::string sanitizeGroupName(std::string_view text)
{
    std::string out;
    for (const char ch : text) {
        // The length check runs before each byte, so output stops at 32 characters; a separator
        // space can be the 32nd and is trimmed below, leaving 31.
        if (out.size() >= kMaxGroupNameLength)
            break;
        const auto byte = static_cast<unsigned char>(ch);
        // Space, control bytes and every byte above '~' (each byte of a multi-byte UTF-8 character
        // included) are separators. A separator adds a space only after a kept character, so
        // leading runs vanish and "a\t\x01 b" becomes "a b".
        if (byte <= ' ' || byte > '~') {
            if (!out.empty() && out.back() != ' ')
                out.push_back(' ');
        } else {
            out.push_back(ch);
        }
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    // An empty name, or one made only of separators, ends up as the default, so the result is
    // never empty.
    if (out.empty())
        out = kDefaultGroupName;
    return out;
}

} // namespace qv

namespace qv::engine {

LoopSnapshot makeLoopSnapshot(const LoopLayers& layers, const SongSettings& settings,
                              double effectiveTempo)
{
    LoopSnapshot s;
    s.layers = layers;
    s.loopBars = settings.loopBars;
    s.tempo = effectiveTempo;
    s.beatsPerBar = beatsPerBar({settings.numerator, settings.denominator});
    return s;
}

bool shouldPublishSnapshot(const LoopLayers& layers, bool hasPublished, int64_t groupVersion)
{
    const bool hasNotes = std::any_of(layers.clips.begin(), layers.clips.end(),
                                      [](const Clip& c) { return c.noteCount() > 0; });
    // A groupVersion of 0 means nothing was ever published. An empty new Hub joining a group
    // another Hub fed (version 3) gets false, while the same Hub in a fresh group (version 0)
    // publishes.
    return hasNotes || hasPublished || groupVersion == 0;
}

bool isValidReroll(const RerollRequest& request)
{
    // layer is unsigned, so only codes 0..3 pass; a delta of 0 asks for nothing.
    return request.layer < kNumLayers && request.delta != 0;
}

// ---- LoopGroup --------------------------------------------------------------

LoopGroup::LoopGroup(std::string name) : name_(std::move(name)) {}

std::shared_ptr<const LoopSnapshot> LoopGroup::loadSnapshot() const
{
    const std::lock_guard lock(snapshotMutex_);
    return snapshot_;
}

void LoopGroup::addHub() noexcept
{
    hubCount_.fetch_add(1);
}

void LoopGroup::removeHub() noexcept
{
    int32_t count = hubCount_.load();
    // On failure compare_exchange_weak reloads count, so the loop retries with the current value
    // until the decrement lands or the count is 0; a count raced down to 0 stays 0.
    while (count > 0 && !hubCount_.compare_exchange_weak(count, count - 1)) {
    }
}

int64_t LoopGroup::publish(LoopSnapshot snapshot)
{
    // The publish mutex makes increment, stamping and swap one step, so snapshots are stored in
    // version order and an earlier publication never replaces a later one.
    const std::lock_guard lock(publishMutex_);
    const int64_t version = ++publishCounter_;
    snapshot.version = version;
    std::shared_ptr<const LoopSnapshot> next = std::make_shared<const LoopSnapshot>(std::move(snapshot));
    {
        const std::lock_guard swapLock(snapshotMutex_);
        snapshot_.swap(next);
    }
    // version_ is stored after the swap, so a reader that sees version N loads a snapshot of
    // version N or later.
    version_.store(version);
    return version; // the previous snapshot goes with `next`, outside the pointer's lock
}

bool LoopGroup::pushReroll(const RerollRequest& request)
{
    const std::lock_guard lock(requestMutex_);
    // At the cap the new request is dropped, not the oldest waiting one.
    if (requests_.size() >= kMaxPendingRerolls)
        return false;
    requests_.push_back(request);
    return true;
}

std::vector<RerollRequest> LoopGroup::takeRerolls()
{
    std::vector<RerollRequest> taken;
    const std::lock_guard lock(requestMutex_);
    taken.swap(requests_);
    return taken;
}

size_t LoopGroup::pendingRerolls() const
{
    const std::lock_guard lock(requestMutex_);
    return requests_.size();
}

// ---- GroupRegistry ----------------------------------------------------------

std::string groupKey(std::string_view name)
{
    // Sanitising first makes runs of separators and trailing ones irrelevant, so "My  Group " and
    // "my group" share a key; only ASCII letters are lowered.
    std::string key = sanitizeGroupName(name);
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return key;
}

GroupRegistry& GroupRegistry::instance()
{
    static GroupRegistry registry;
    return registry;
}

std::shared_ptr<LoopGroup> GroupRegistry::join(std::string_view name)
{
    std::string display = sanitizeGroupName(name);
    // groupKey sanitises again, which leaves an already sanitised name unchanged.
    std::string key = groupKey(display);
    const std::lock_guard lock(mutex_);
    // A dead group found under the key falls through and is replaced below. A live one is returned
    // under the name it was made with, so the first joiner's capitalisation stays.
    if (const auto it = groups_.find(key); it != groups_.end())
        if (auto live = it->second.lock())
            return live;
    // Names typed over a long session would otherwise pile up as dead entries.
    std::erase_if(groups_, [](const auto& entry) { return entry.second.expired(); });
    auto group = std::make_shared<LoopGroup>(std::move(display));
    groups_[std::move(key)] = group;
    return group;
}

size_t GroupRegistry::entryCount() const
{
    const std::lock_guard lock(mutex_);
    return groups_.size();
}

// ---- The Part path ----------------------------------------------------------

PlaybackLoop buildPartLoop(const LoopSnapshot* snapshot, PluginRole role, const PartSettings& part)
{
    PlaybackLoop loop;
    const std::optional<LayerId> layer = roleLayer(role);
    if (!layer || snapshot == nullptr || part.mute || !isLayerAudible(snapshot->layers, *layer))
        return loop;

    const int i = layerIndex(*layer);
    // Octaves are clamped before becoming semitones: an octave of 5 gives 3 x 12 = 36, and 250
    // percent velocity becomes 200.
    const int32_t semitones = std::clamp(part.octave, -3, 3) * 12;
    const int32_t percent = std::clamp(part.velocityPct, 10, 200);
    Clip clip = snapshot->layers.clips[i];
    // At octave 0 and 100 percent the copied clip plays without a transform.
    if (semitones != 0 || percent != 100)
        clip = transposeClip(clip, semitones, percent);

    // own carries only this layer's clip; the other slots keep what makeEmptyLayerClips gives.
    // Whatever the list holds for the played slot, its channel is then forced to 1.
    LoopLayers own;
    own.clips[i] = clip;
    LayerChannels channels{3, 1, 2, 4};
    channels[i] = 1;
    loop.clip = buildMergedLoop(channels, own);
    return loop;
}

// ---- GroupMembership --------------------------------------------------------

GroupMembership::GroupMembership(GroupRegistry& registry) : registry_(registry) {}

void GroupMembership::leave()
{
    if (group_ && role_ == PluginRole::Hub)
        group_->removeHub();
    group_.reset();
}

void GroupMembership::setRoleAndGroup(PluginRole role, std::string_view name)
{
    std::string stored = sanitizeGroupName(name); // name may view groupName_
    // The old role decides whether the old group's Hub count drops, so this runs before role_
    // changes. Re-joining the same group as Hub lowers then raises the count, leaving it as it
    // was.
    if (group_ && role_ == PluginRole::Hub)
        group_->removeHub();
    // Going through the role's code turns values beyond the known roles into Hub.
    role_ = roleFromCode(static_cast<int64_t>(role));
    groupName_ = std::move(stored);
    // Replacing group_ releases the old group; if this was its last holder it dies, and its
    // registry entry is pruned on a later join.
    group_ = registry_.join(groupName_);
    // A new Hub again obeys the empty-Hub rule of shouldPublishSnapshot, and a Part's first tick
    // treats any published version as new.
    hasPublished_ = false;
    lastSeenVersion_ = 0;
    if (role_ == PluginRole::Hub)
        group_->addHub();
    // Starting from the current count makes refreshHubPresence report only later changes.
    hubPresent_ = group_->hubCount() > 0;
}

bool GroupMembership::publishSnapshot(const LoopLayers& layers, const SongSettings& settings,
                                      double effectiveTempo)
{
    if (!group_ || !shouldPublishSnapshot(layers, hasPublished_, group_->version()))
        return false;
    group_->publish(makeLoopSnapshot(layers, settings, effectiveTempo));
    hasPublished_ = true;
    return true;
}

PlaybackLoop GroupMembership::buildPartLoop(const PartSettings& part)
{
    if (!group_ || !isPartRole(role_))
        return PlaybackLoop{};
    // The version is read before the snapshot. If a publication slips in between, lastSeenVersion_
    // is older than the snapshot and the next tick rebuilds once more; reading it after could mark
    // a newer version as seen while an older snapshot plays.
    lastSeenVersion_ = group_->version();
    const std::shared_ptr<const LoopSnapshot> snapshot = group_->loadSnapshot();
    return engine::buildPartLoop(snapshot.get(), role_, part);
}

GroupMembership::TimerStep GroupMembership::timerTick(bool rerollCallbackInstalled)
{
    TimerStep step;
    if (!group_)
        return step;
    if (isPartRole(role_) && group_->version() != lastSeenVersion_)
        step.republishPart = true;
    // Without a callback the queue keeps filling and pushReroll drops requests once 64 wait.
    // Invalid requests are removed after draining, so they never reach the callback.
    if (role_ == PluginRole::Hub && rerollCallbackInstalled) {
        step.rerolls = group_->takeRerolls();
        std::erase_if(step.rerolls, [](const RerollRequest& r) { return !isValidReroll(r); });
    }
    return step;
}

bool GroupMembership::refreshHubPresence()
{
    if (!group_)
        return false;
    const bool present = group_->hubCount() > 0;
    // Reports only a change: the last Hub leaving flips presence from true to false once.
    if (present == hubPresent_)
        return false;
    hubPresent_ = present;
    return true;
}

bool GroupMembership::requestReroll()
{
    const std::optional<LayerId> layer = roleLayer(role_);
    if (!group_ || !layer)
        return false;
    // The layer goes in as its LayerId code, and the delta is always +1.
    return group_->pushReroll({static_cast<uint8_t>(layerIndex(*layer)), 1});
}

} // namespace qv::engine
