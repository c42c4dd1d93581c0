/*
 * Exercises how plug-in instances share a loop through a named group. A Hub publishes a
 * `LoopSnapshot` into its `LoopGroup`, and each Part turns that snapshot into its own playing clip
 * on its next timer tick. Reroll requests travel the other way, through a bounded queue that only
 * a Hub drains. `GroupRegistry` matches group names case-insensitively after `sanitizeGroupName`
 * and drops groups no instance still holds. The `Instance` fixture reproduces the processor's call
 * order so the tests see publication timing as a host would.
 */
#include "plugin/Groups.h"
#include "plugin/Publication.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qv::engine {
namespace {

// Builds a one-bar-per-note drum-channel clip: note i starts at beat i with the given pitch. The
// Part output tests later expect channel 1, which shows that parts rewrite the channel.
Clip clipOfPitches(double length, std::vector<int> pitches, int velocity = 100)
{
    ClipData d;
    d.length = length;
    for (size_t i = 0; i < pitches.size(); ++i) {
        NoteEvent n;
        n.start = static_cast<double>(i);
        n.pitch = pitches[i];
        n.velocity = velocity;
        n.channel = 9;
        d.notes.push_back(n);
    }
    return makeClip(std::move(d));
}

// One plug-in instance as the processor wires it: it owns the membership and
// the publisher, publishes after every change and runs the 50 ms tick.
struct Instance {
    Instance(GroupRegistry& registry, PluginRole role, std::string_view group) : membership(registry)
    {
        setRoleAndGroup(role, group);
    }

    void setRoleAndGroup(PluginRole role, std::string_view group)
    {
        membership.setRoleAndGroup(role, group);
        publish();
    }

    void publish() { publishLoop(project, settings, 120.0, membership, publisher); }

    // Carries the membership's timer result plus whether the Hub-present flag changed during this
    // tick.
    struct Tick : GroupMembership::TimerStep {
        bool hubPresenceChanged = false;
    };

    Tick tick(bool rerollCallback = false)
    {
        // Order matters: the timer step decides whether a republish is due, then the part loop is
        // republished, and only after that is Hub presence refreshed.
        Tick step{membership.timerTick(rerollCallback)};
        if (step.republishPart)
            publishPartLoop(settings.part, membership, publisher);
        step.hubPresenceChanged = membership.refreshHubPresence();
        return step;
    }

    // Dereferences the publisher's current loop, so it relies on `publish()` having run at least
    // once, which the constructor guarantees.
    const ClipData& playing() const { return publisher.current()->clip.data(); }

    Project project;
    PlaybackSettings settings;
    GroupMembership membership;
    LoopPublisher publisher;
};

TEST(Groups, SanitizeGroupName)
{
    // Runs of whitespace collapse to one space and ends are trimmed. Anything over 32 characters
    // is cut. Non-ASCII bytes are dropped: "Café Noir" keeps a single space. A name left empty
    // becomes "Composer 1".
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {"  Drums \t Room  ", "Drums Room"},
        {"", "Composer 1"},
        {" \t\n ", "Composer 1"},
        {std::string(40, 'a'), std::string(32, 'a')},
        {"Caf\xC3\xA9", "Caf"},
        {"Caf\xC3\xA9 Noir", "Caf Noir"},
        {"\xE2\x82\xAC", "Composer 1"},
        {"Live~Set!", "Live~Set!"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sanitizeGroupName(c.text), c.expected) << c.text;
}

TEST(Groups, NamesDifferingInCaseJoinOneGroupWithTheCreatorsSpelling)
{
    GroupRegistry registry;
    Instance hub(registry, PluginRole::Hub, "  Drums Room");
    Instance part(registry, PluginRole::Bass, "DRUMS   room ");

    // Both instances share one group object. The group keeps the creator's spelling, while each
    // membership keeps its own sanitised spelling.
    EXPECT_EQ(hub.membership.group(), part.membership.group());
    EXPECT_EQ(part.membership.group()->name(), "Drums Room");
    EXPECT_EQ(part.membership.groupName(), "DRUMS room");
    EXPECT_EQ(part.membership.group()->hubCount(), 1);
    EXPECT_TRUE(part.membership.hubPresent());
    EXPECT_EQ(registry.entryCount(), 1u);
}

TEST(Groups, RegistryForgetsDeadGroupsWhenItMakesANewOne)
{
    GroupRegistry registry;
    for (const char* name : {"Take 1", "Take 2", "Take 3"}) {
        auto group = registry.join(name);
        group->publish(LoopSnapshot{});
    }
    // Each temporary group dies at the end of its loop iteration. Creating a new name prunes the
    // dead ones, so only the last one remains counted.
    EXPECT_EQ(registry.entryCount(), 1u); // only the newest entry, already dead too

    auto live = registry.join("Keeper");
    auto again = registry.join("take 1");
    EXPECT_EQ(registry.entryCount(), 2u);
    // Rejoining a name whose group died creates a fresh group at version 0, not the old published
    // one.
    EXPECT_EQ(again->version(), 0); // a dead name starts over
    EXPECT_EQ(registry.join("KEEPER"), live);
}

TEST(Groups, RoleCodesAboveFourAreStoredAsHub)
{
    // Codes 0 to 4 map one-to-one onto roles. Every other code, including negative ones, falls
    // back to Hub.
    for (int64_t code : {0, 1, 2, 3, 4})
        EXPECT_EQ(roleFromCode(code), static_cast<PluginRole>(code));
    for (int64_t code : {5, 6, 200, -1})
        EXPECT_EQ(roleFromCode(code), PluginRole::Hub) << code;

    GroupRegistry registry;
    GroupMembership member(registry);
    member.setRoleAndGroup(static_cast<PluginRole>(9), "Band");
    EXPECT_EQ(member.role(), PluginRole::Hub);
    EXPECT_EQ(member.group()->hubCount(), 1);

    // Leaving the Hub role, or the group, lowers the count; it never goes below 0.
    member.setRoleAndGroup(PluginRole::Arp, "Band");
    EXPECT_EQ(member.group()->hubCount(), 0);
    // A stray `removeHub` at zero is clamped, so the count cannot underflow.
    member.group()->removeHub();
    EXPECT_EQ(member.group()->hubCount(), 0);
}

TEST(Groups, PartScalesOctaveAndVelocityWithinTheirClamps)
{
    LoopSnapshot snapshot;
    snapshot.layers.clips[layerIndex(LayerId::Bass)] = clipOfPitches(2.0, {40}, 100);
    const struct {
        int octave, velocityPct;
        int pitch, velocity;
    } cases[] = {
        {0, 100, 40, 100}, {1, 100, 52, 100}, {5, 100, 76, 100},  {-5, 100, 4, 100},
        {0, 150, 40, 127}, {0, 33, 40, 33},   {0, 300, 40, 127},  {0, 5, 40, 10},
    };
    for (const auto& c : cases) {
        const PlaybackLoop loop = buildPartLoop(&snapshot, PluginRole::Bass, {false, c.octave, c.velocityPct});
        ASSERT_EQ(loop.clip->notes.size(), 1u);
        const NoteEvent& n = loop.clip->notes[0];
        EXPECT_EQ(n.pitch, c.pitch) << c.octave << " / " << c.velocityPct;
        EXPECT_EQ(n.velocity, c.velocity) << c.octave << " / " << c.velocityPct;
        EXPECT_EQ(n.channel, 1);
        EXPECT_EQ(loop.clip->length, 2.0);
        EXPECT_TRUE(loop.setup.empty());
    }
    // The part loop is empty when the first option flag is set, when the snapshot has no clip for
    // that role, for the Hub role, and for a null snapshot.
    EXPECT_TRUE(buildPartLoop(&snapshot, PluginRole::Bass, {true, 0, 100}).clip->notes.empty());
    EXPECT_TRUE(buildPartLoop(&snapshot, PluginRole::Chords, {}).clip->notes.empty());
    EXPECT_TRUE(buildPartLoop(&snapshot, PluginRole::Hub, {}).clip->notes.empty());
    EXPECT_TRUE(buildPartLoop(nullptr, PluginRole::Bass, {}).clip->notes.empty());
}

TEST(Groups, HubMuteReachesThePartOnItsNextTick)
{
    GroupRegistry registry;
    Instance hub(registry, PluginRole::Hub, "Band");
    hub.project.clips[layerIndex(LayerId::Bass)] = clipOfPitches(4.0, {40, 43});
    hub.project.clips[layerIndex(LayerId::Chords)] = clipOfPitches(4.0, {60});
    hub.publish();
    Instance bass(registry, PluginRole::Bass, "Band");
    EXPECT_EQ(bass.playing().notes.size(), 2u);

    hub.settings.routing.mute[layerIndex(LayerId::Bass)] = true;
    hub.publish();
    // A Hub's publish only updates the group. The Part's own loop changes when its tick sees the
    // new version, and a second tick with no new version reports nothing.
    EXPECT_EQ(bass.playing().notes.size(), 2u); // not before the tick
    EXPECT_TRUE(bass.tick().republishPart);
    EXPECT_TRUE(bass.playing().notes.empty());
    EXPECT_FALSE(bass.tick().republishPart); // nothing new

    hub.settings.routing.mute[layerIndex(LayerId::Bass)] = false;
    hub.publish();
    bass.tick();
    ASSERT_EQ(bass.playing().notes.size(), 2u);
    EXPECT_EQ(bass.playing().notes[0].channel, 1);
    EXPECT_EQ(bass.playing().notes[0].pitch, 40);
}

TEST(Groups, PartsKeepTheLastSnapshotWhenTheOnlyHubGoes)
{
    GroupRegistry registry;
    auto hub = std::make_unique<Instance>(registry, PluginRole::Hub, "Band");
    hub->project.clips[layerIndex(LayerId::Melody)] = clipOfPitches(4.0, {72, 74, 76});
    hub->publish();
    Instance melody(registry, PluginRole::Melody, "Band");
    EXPECT_TRUE(melody.membership.hubPresent());

    // Destroying the Hub instance lowers the group's hub count at once. The Part learns of it on
    // its next tick, reported only once, and keeps playing the last snapshot.
    hub.reset();
    EXPECT_EQ(melody.membership.group()->hubCount(), 0);
    const Instance::Tick step = melody.tick();
    EXPECT_TRUE(step.hubPresenceChanged);
    EXPECT_FALSE(step.republishPart);
    EXPECT_FALSE(melody.membership.hubPresent());
    EXPECT_EQ(melody.playing().notes.size(), 3u);
    EXPECT_FALSE(melody.tick().hubPresenceChanged);
}

TEST(Groups, PartsWithoutAHubPlayNothing)
{
    GroupRegistry registry;
    Instance chords(registry, PluginRole::Chords, "Empty Room");
    Instance arp(registry, PluginRole::Arp, "Empty Room");
    chords.tick();
    arp.tick();
    for (const Instance* part : {&chords, &arp}) {
        EXPECT_TRUE(part->playing().notes.empty());
        // With nothing ever published, a part plays an empty clip of 4 beats and the group stays
        // at version 0 with no snapshot.
        EXPECT_EQ(part->playing().length, 4.0);
        EXPECT_FALSE(part->membership.hubPresent());
    }
    EXPECT_EQ(chords.membership.group()->version(), 0);
    EXPECT_EQ(chords.membership.group()->loadSnapshot(), nullptr);
}

TEST(Groups, AnEmptyHubDoesNotOverwriteAGroupAnotherHubFeeds)
{
    GroupRegistry registry;
    // The first Hub in a fresh group publishes even an empty project. A second Hub joining an
    // already fed group does not publish until its own `publish()` call.
    Instance first(registry, PluginRole::Hub, "Band"); // fresh group: publishes even while empty
    EXPECT_EQ(first.membership.group()->version(), 1);
    first.project.clips[layerIndex(LayerId::Arp)] = clipOfPitches(4.0, {67});
    first.publish();
    EXPECT_EQ(first.membership.group()->version(), 2);

    Instance second(registry, PluginRole::Hub, "band");
    EXPECT_EQ(second.membership.group()->hubCount(), 2);
    EXPECT_EQ(second.membership.group()->version(), 2);
    EXPECT_FALSE(second.membership.hasPublished());

    second.project.clips[layerIndex(LayerId::Arp)] = clipOfPitches(4.0, {69});
    second.project.settings.numerator = 6;
    second.project.settings.denominator = 8;
    second.project.settings.loopBars = 2;
    second.settings.routing.solo[layerIndex(LayerId::Melody)] = true;
    second.publish();
    const auto snapshot = second.membership.group()->loadSnapshot();
    EXPECT_EQ(snapshot->version, 3);
    EXPECT_EQ(snapshot->layers.clips[layerIndex(LayerId::Arp)]->notes[0].pitch, 69);
    EXPECT_EQ(snapshot->tempo, 120.0);
    EXPECT_EQ(snapshot->loopBars, 2);
    // 6/8 gives 6 × 4/8 = 3 quarter-note beats per bar. Tempo comes from the 120.0 passed in
    // `publish()`.
    EXPECT_EQ(snapshot->beatsPerBar, 3.0);
    // Solo flags are indexed by layer, and the Melody flag is the fourth entry.
    EXPECT_EQ(snapshot->layers.solo, (LayerMixFlags{false, false, false, true}));
}

TEST(Groups, RerollQueueHoldsSixtyFourAndTheHubTakesThemAll)
{
    GroupRegistry registry;
    Instance hub(registry, PluginRole::Hub, "Band");
    Instance bass(registry, PluginRole::Bass, "Band");
    for (int i = 0; i < 64; ++i)
        EXPECT_TRUE(bass.membership.requestReroll());
    EXPECT_FALSE(bass.membership.requestReroll()); // the 65th is dropped
    EXPECT_FALSE(hub.membership.requestReroll());  // a Hub has no dice

    // Rerolls are drained only by a Hub tick with the callback flag set. Ticks without it leave
    // the queue intact, and a Part tick never drains it.
    EXPECT_TRUE(hub.tick(false).rerolls.empty()); // no callback: the requests wait
    EXPECT_EQ(hub.membership.group()->pendingRerolls(), 64u);
    EXPECT_TRUE(bass.tick(true).rerolls.empty()); // a Part never takes them

    const std::vector<RerollRequest> taken = hub.tick(true).rerolls;
    EXPECT_EQ(taken, std::vector<RerollRequest>(64, RerollRequest{0, 1}));
    EXPECT_EQ(hub.membership.group()->pendingRerolls(), 0u);
}

TEST(Groups, HubIgnoresRerollsForNoLayerOrNoChange)
{
    GroupRegistry registry;
    Instance hub(registry, PluginRole::Hub, "Band");
    LoopGroup& group = *hub.membership.group();
    for (const RerollRequest r : {RerollRequest{4, 1}, RerollRequest{1, 0}, RerollRequest{3, -2},
                                  RerollRequest{255, 1}, RerollRequest{1, 1}})
        group.pushReroll(r);
    // Both entries with first value 4 or higher and the entry with second value 0 are discarded.
    // The remaining entries keep queue order, and the queue is emptied either way.
    EXPECT_EQ(hub.tick(true).rerolls, (std::vector<RerollRequest>{{3, -2}, {1, 1}}));
    EXPECT_EQ(group.pendingRerolls(), 0u);
}

} // namespace
} // namespace qv::engine
