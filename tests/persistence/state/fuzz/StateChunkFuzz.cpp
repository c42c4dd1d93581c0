// Fuzz target for restoring the host state chunk the way the processor does:
// the bytes are read into a state, and a restored state replaces an
// instance's state (the sample state, away from the defaults everywhere),
// joins its role and group and publishes its loop (for a Part role after a
// Hub of that group published the same layers). The processor adds only
// atomic stores and a change message.
//
// Bytes that are not a state chunk must leave the instance untouched: its
// state, its role and group, its current playback loop and the group's
// version. A restored state must pass the project's own sanitisers, hold
// every setting in its range, read the same standalone apart from the tempo
// sync, and write a chunk that restores to the very same state. The published
// loop must be normalised and no longer than its longest layer or the merged
// loop's cap.

#include "persistence/state/StateChunk.h"

#include "plugin/Groups.h"
#include "plugin/MergedLoop.h"
#include "plugin/MusicalTime.h"
#include "plugin/Publication.h"

#include "tests/persistence/forms/fuzz/ProjectChecks.h"
#include "tests/support/StateFixtures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

using namespace qv;

namespace {

// The processor's side of a restore, without the framework: its state, its
// group membership and the loops it hands to the audio thread.
struct Instance {
    io::HostState state = test::sampleState();
    engine::GroupMembership membership;
    engine::LoopPublisher publisher;

    Instance() { apply(); }

    void apply()
    {
        membership.setRoleAndGroup(state.role, state.group);
        engine::publishLoop(state.project, {state.routing, state.bend, state.hubOutputAll, state.part}, 120.0,
                            membership, publisher);
    }
};

void checkRanges(const io::HostState& s)
{
    fuzz::checkRestoredProject(s.project);
    for (const int32_t channel : s.routing.channel)
        QV_FUZZ_REQUIRE(channel >= 1 && channel <= 16);
    QV_FUZZ_REQUIRE(s.bend.mpeMembers >= 1 && s.bend.mpeMembers <= 15);
    QV_FUZZ_REQUIRE(std::isfinite(s.bend.bassRange) && std::isfinite(s.bend.otherRange));
    QV_FUZZ_REQUIRE(s.globalBpm >= kMinTempo && s.globalBpm <= kMaxTempo);
    const auto& entries = s.noveltyMemory.entries();
    QV_FUZZ_REQUIRE(entries.size() <= engine::NoveltyMemory::kCapacity);
    QV_FUZZ_REQUIRE(s.noveltyMemory.writeIndex() >= 0
                    && s.noveltyMemory.writeIndex() < std::max<int32_t>(s.noveltyMemory.size(), 1));
    for (const engine::NoveltyFingerprint& f : entries) {
        QV_FUZZ_REQUIRE(f.contourLength >= 0 && f.contourLength <= 32);
        QV_FUZZ_REQUIRE(f.progression >= -1 && f.progression <= 100000);
        QV_FUZZ_REQUIRE(f.archetype >= 0 && f.archetype <= 6);
        QV_FUZZ_REQUIRE(f.keptMask >= 0 && f.keptMask <= 15);
    }
    QV_FUZZ_REQUIRE(static_cast<int>(s.role) <= 4);
    QV_FUZZ_REQUIRE(s.part.octave >= -3 && s.part.octave <= 3);
    QV_FUZZ_REQUIRE(s.part.velocityPct >= 10 && s.part.velocityPct <= 200);
}

void checkPublished(const Instance& instance)
{
    const engine::PlaybackLoop* loop = instance.publisher.current();
    QV_FUZZ_REQUIRE(loop != nullptr);
    const ClipData& clip = loop->clip.data();
    ClipData normalised = clip;
    normalised.normalize();
    QV_FUZZ_REQUIRE(normalised == clip);
    double longest = 4.0;
    for (const OptionalClip& layer : instance.state.project.clips)
        if (layer)
            longest = std::max(longest, layer->data().length);
    QV_FUZZ_REQUIRE(clip.length <= std::max(longest, double(engine::kMaxMergedLoopTicks) / kTicksPerBeat) + 1e-9);
    if (isPartRole(instance.membership.role())) {
        QV_FUZZ_REQUIRE(loop->setup.empty());
        for (const NoteEvent& n : clip.notes)
            QV_FUZZ_REQUIRE(n.channel == 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Instance instance;
    const std::string beforeText = io::stateChunkText(instance.state);
    const engine::PlaybackLoop* beforeLoop = instance.publisher.current();
    const int64_t beforeVersion = instance.membership.group()->version();

    std::optional<io::HostState> restored = io::readStateChunk(bytes, true);
    const std::optional<io::HostState> standalone = io::readStateChunk(bytes, false);
    QV_FUZZ_REQUIRE(restored.has_value() == standalone.has_value());
    if (!restored) {
        QV_FUZZ_REQUIRE(io::stateChunkText(instance.state) == beforeText);
        QV_FUZZ_REQUIRE(instance.publisher.current() == beforeLoop);
        QV_FUZZ_REQUIRE(instance.membership.role() == instance.state.role);
        QV_FUZZ_REQUIRE(instance.membership.groupName() == instance.state.group);
        QV_FUZZ_REQUIRE(instance.membership.group()->version() == beforeVersion);
        return 0;
    }
    checkRanges(*restored);

    // Standalone, only a chunk without a "tempo" object reads differently: no sync.
    io::HostState other = *standalone;
    other.syncToHost = restored->syncToHost;
    QV_FUZZ_REQUIRE(io::stateChunkText(other) == io::stateChunkText(*restored));

    // What was restored survives saving and restoring unchanged.
    const std::string text = io::stateChunkText(*restored);
    const std::optional<io::HostState> again = io::readStateChunk(text, true);
    QV_FUZZ_REQUIRE(again.has_value());
    QV_FUZZ_REQUIRE(io::stateChunkText(*again) == text);
    QV_FUZZ_REQUIRE(again->routing == restored->routing && again->bend == restored->bend);
    QV_FUZZ_REQUIRE(again->noveltyMemory.entries() == restored->noveltyMemory.entries());

    // Applied as the processor applies it; a Part plays what the group's Hub published.
    engine::GroupMembership hub;
    if (isPartRole(restored->role)) {
        hub.setRoleAndGroup(PluginRole::Hub, restored->group);
        hub.publishSnapshot(engine::gatherLoopLayers(restored->project, restored->routing),
                            restored->project.settings, 120.0);
    }
    instance.state = std::move(*restored);
    instance.apply();
    QV_FUZZ_REQUIRE(instance.membership.role() == instance.state.role);
    QV_FUZZ_REQUIRE(instance.membership.groupName() == sanitizeGroupName(instance.state.group));
    checkPublished(instance);
    return 0;
}
