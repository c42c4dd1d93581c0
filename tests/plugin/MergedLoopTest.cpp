#include "tests/support/NoteFixtures.h"
#include "plugin/MergedLoop.h"
#include "plugin/PlaybackLoop.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace qv::engine {
namespace {

using test::note;

const LayerChannels kChannels{3, 1, 2, 4}; // Bass, Chords, Arp, Melody

Clip clipWithBends(double length, std::vector<NoteEvent> notes, std::vector<BendPoint> bends = {},
            std::vector<CcPoint> ccs = {})
{
    ClipData d;
    d.length = length;
    d.notes = std::move(notes);
    d.bends = std::move(bends);
    d.ccs = std::move(ccs);
    return makeClip(std::move(d));
}

// Note starts of the merged clip on one channel, in clip order.
std::vector<double> startsOn(const Clip& clip, int channel)
{
    std::vector<double> out;
    for (const NoteEvent& n : clip->notes)
        if (n.channel == channel)
            out.push_back(n.start);
    return out;
}

LoopLayers layersWith(std::initializer_list<std::pair<LayerId, Clip>> clips)
{
    LoopLayers layers;
    for (const auto& [id, clip] : clips)
        layers.clips[layerIndex(id)] = clip;
    return layers;
}

TEST(MergedLoop, LaysLayersOverTheLeastCommonMultipleOnTheirChannels)
{
    // Bass notes sit on channel 7 in the clip; the merged loop moves them to Bass's channel 3.
    const LoopLayers layers = layersWith({
        {LayerId::Bass, clipWithBends(4.0, {note(0.0, 0.5, 40, 7), note(2.0, 0.5, 43, 7)})},
        {LayerId::Chords, clipWithBends(6.0, {note(0.0, 0.5, 60), note(3.0, 0.5, 62)})},
    });
    const Clip merged = buildMergedLoop(kChannels, layers);

    EXPECT_EQ(merged->length, 12.0);
    EXPECT_FALSE(merged->locked);
    EXPECT_EQ(startsOn(merged, 3), (std::vector<double>{0, 2, 4, 6, 8, 10}));
    EXPECT_EQ(startsOn(merged, 1), (std::vector<double>{0, 3, 6, 9}));
    EXPECT_EQ(merged->notes.size(), 10u);
}

TEST(MergedLoop, PastTheCapTheLongestLayerSetsTheLengthAndCutsTheShortOne)
{
    // 3840 and 3850 ticks: their lcm is far above 245,760, so the loop is 3850 ticks
    // and of the 4-beat layer's second pass only what starts in the first 10 ticks remains.
    const LoopLayers layers = layersWith({
        {LayerId::Bass, clipWithBends(4.0, {note(0.0, 0.5, 40), note(0.005, 0.5, 41), note(0.02, 0.5, 42), note(2.0, 0.5, 43)})},
        {LayerId::Chords, clipWithBends(4.01, {note(1.0, 0.5, 60)})},
    });
    const Clip merged = buildMergedLoop(kChannels, layers);

    EXPECT_EQ(merged->length, 3850.0 / 960.0);
    EXPECT_EQ(startsOn(merged, 3), (std::vector<double>{0.0, 0.005, 0.02, 2.0, 4.0, 4.005}));
    EXPECT_EQ(startsOn(merged, 1), (std::vector<double>{1.0}));
}

TEST(MergedLoop, LayersRepeatByTheirLengthInWholeTicks)
{
    // 4.0006 beats round up to 3841 ticks. Alone, the layer is the whole loop
    // and its note at 0 sounds once, not again at 4.0006 just before the loop
    // end. Beside an 8-beat layer (past the lcm cap) its second pass starts at
    // 3841 ticks.
    const Clip odd = clipWithBends(4.0006, {note(0.0, 0.5, 40)});
    const Clip alone = buildMergedLoop(kChannels, layersWith({{LayerId::Bass, odd}}));
    EXPECT_EQ(alone->length, 3841.0 / 960.0);
    EXPECT_EQ(startsOn(alone, 3), (std::vector<double>{0.0}));

    const Clip paired = buildMergedLoop(
        kChannels, layersWith({{LayerId::Bass, odd}, {LayerId::Chords, clipWithBends(8.0, {note(1.0, 0.5, 60)})}}));
    EXPECT_EQ(paired->length, 8.0);
    EXPECT_EQ(startsOn(paired, 3), (std::vector<double>{0.0, 3841.0 / 960.0}));
}

TEST(MergedLoop, EachLayerLaysAtMostItsEventBudget)
{
    // A one-tick layer beside a 256-beat one repeats 245,760 times, and its
    // notes, all at beat 0, would be laid on every pass: 50 notes would make
    // over twelve million. It stops at its budget; the long layer is laid whole.
    std::vector<NoteEvent> stacked(50, note(0.0, 0.5, 60));
    std::vector<CcPoint> points(3, CcPoint{0.0, 1, 64, 1});
    const LoopLayers layers = layersWith({
        {LayerId::Bass, clipWithBends(256.0, {note(0.0, 1.0, 40), note(255.0, 1.0, 43)})},
        {LayerId::Chords, clipWithBends(1.0 / 960.0, std::move(stacked), {}, std::move(points))},
    });
    const Clip merged = buildMergedLoop(kChannels, layers);
    EXPECT_EQ(merged->length, 256.0);
    EXPECT_EQ(startsOn(merged, 3), (std::vector<double>{0.0, 255.0}));
    EXPECT_EQ(startsOn(merged, 1).size(), kMaxMergedLayerEvents);
    EXPECT_EQ(merged->ccs.size(), kMaxMergedLayerEvents);
}

TEST(MergedLoop, AudibilityFollowsOffSoloAndMute)
{
    using F = LayerMixFlags;
    const struct {
        const char* name;
        F mute, solo, off;
        F audible; // Bass, Chords, Arp, Melody
    } cases[] = {
        {"nothing set", {}, {}, {}, {true, true, true, true}},
        {"muted bass", {true, false, false, false}, {}, {}, {false, true, true, true}},
        {"solo ignores mute", {false, false, true, false}, {false, false, true, true}, {},
         {false, false, true, true}},
        {"off: chords still plays", {}, {}, {true, true, true, true}, {false, true, false, false}},
        {"off beats solo", {}, {true, true, false, false}, {true, false, false, false},
         {false, true, false, false}},
    };
    for (const auto& c : cases) {
        LoopLayers layers;
        layers.mute = c.mute;
        layers.solo = c.solo;
        layers.off = c.off;
        for (int i = 0; i < kNumLayers; ++i)
            EXPECT_EQ(isLayerAudible(layers, static_cast<LayerId>(i)), c.audible[i])
                << c.name << ", layer " << i;
    }

    // In the merged loop: with everything off only the Chords layer is laid.
    LoopLayers layers = layersWith({
        {LayerId::Bass, clipWithBends(4.0, {note(0.0, 0.5, 40)})},
        {LayerId::Chords, clipWithBends(4.0, {note(0.0, 0.5, 60)})},
    });
    layers.off = {true, true, true, true};
    const Clip merged = buildMergedLoop(kChannels, layers);
    EXPECT_TRUE(startsOn(merged, 3).empty());
    EXPECT_EQ(startsOn(merged, 1), (std::vector<double>{0.0}));
}

TEST(MergedLoop, OnlyLayersWithNotesTakePartAndBringTheirPoints)
{
    // Bass holds bends only: it adds neither length nor points. Chords brings its bends and controllers.
    const LoopLayers layers = layersWith({
        {LayerId::Bass, clipWithBends(4.0, {}, {{0.5, 9000, 3}}, {{0.5, 1, 64, 3}})},
        {LayerId::Chords, clipWithBends(6.0, {note(0.0, 0.5, 60)}, {{1.0, 100, 9}}, {{2.0, 11, 90, 9}})},
    });
    const Clip merged = buildMergedLoop(kChannels, layers);
    EXPECT_EQ(merged->length, 6.0);
    EXPECT_EQ(merged->bends, (std::vector<BendPoint>{{1.0, 100, 1}}));
    EXPECT_EQ(merged->ccs, (std::vector<CcPoint>{{2.0, 11, 90, 1}}));

    // No layer with notes: the empty 4-beat clip.
    const Clip none = buildMergedLoop(kChannels, layersWith({{LayerId::Bass, clipWithBends(8.0, {}, {{0.5, 9000, 3}})}}));
    EXPECT_EQ(none->length, 4.0);
    EXPECT_TRUE(none->notes.empty() && none->bends.empty() && none->ccs.empty());
}

TEST(MergedLoop, LayersRoutedToOneChannelShareIt)
{
    const LoopLayers layers = layersWith({
        {LayerId::Chords, clipWithBends(4.0, {note(0.0, 0.5, 60)})},
        {LayerId::Melody, clipWithBends(4.0, {note(1.0, 0.5, 72, 5)})},
    });
    const Clip merged = buildMergedLoop({3, 1, 2, 1}, layers);
    EXPECT_EQ(startsOn(merged, 1), (std::vector<double>{0.0, 1.0}));

    // Out-of-range routing channels are clamped.
    const Clip clamped = buildMergedLoop({3, 0, 2, 40}, layers);
    EXPECT_EQ(startsOn(clamped, 1), (std::vector<double>{0.0}));
    EXPECT_EQ(startsOn(clamped, 16), (std::vector<double>{1.0}));
}

TEST(MergedLoop, MpeMemberChannelsKeepTheirNotesAndBends)
{
    // Melody is routed to channel 10. With MPE on (3 members: channels 2..4), notes
    // and bends on a member channel stay; everything else moves to channel 10.
    const LoopLayers layers = layersWith({
        {LayerId::Melody, clipWithBends(4.0, {note(0.0, 0.5, 60, 2), note(1.0, 0.5, 62, 5), note(2.0, 0.5, 64, 1)},
                                 {{0.0, 9000, 3}, {1.0, 7000, 1}}, {{0.0, 74, 80, 3}})},
    });
    const LayerChannels channels{3, 1, 2, 10};
    const struct {
        bool mpe;
        std::vector<int> noteChannels; // by start
        std::vector<int> bendChannels;
    } cases[] = {
        {true, {2, 10, 10}, {3, 10}},
        {false, {10, 10, 10}, {10, 10}},
    };
    for (const auto& c : cases) {
        BendSettings bend;
        bend.mpe = c.mpe;
        bend.mpeMembers = 3;
        const PlaybackLoop loop = buildHubPlaybackLoop(layers, channels, bend, true);
        std::vector<int> notes, bends;
        for (const NoteEvent& n : loop.clip->notes)
            notes.push_back(n.channel);
        for (const BendPoint& b : loop.clip->bends)
            bends.push_back(b.channel);
        EXPECT_EQ(notes, c.noteChannels) << "mpe " << c.mpe;
        EXPECT_EQ(bends, c.bendChannels) << "mpe " << c.mpe;
        ASSERT_EQ(loop.clip->ccs.size(), 1u);
        EXPECT_EQ(loop.clip->ccs[0].channel, 10);
    }
}

TEST(MergedLoop, RechannelClipReturnsTheSameClipWhenNothingMoves)
{
    const Clip onFive = clipWithBends(4.0, {note(0.0, 0.5, 60, 5)}, {{0.0, 100, 5}}, {{0.0, 1, 2, 5}});
    EXPECT_TRUE(rechannelClip(onFive, 5).sharesDataWith(onFive));

    const Clip moved = rechannelClip(onFive, 20);
    EXPECT_FALSE(moved.sharesDataWith(onFive));
    EXPECT_EQ(moved->notes[0].channel, 16);
    EXPECT_EQ(moved->bends[0].channel, 16);
    EXPECT_EQ(moved->ccs[0].channel, 16);
    EXPECT_EQ(onFive->notes[0].channel, 5); // the source is untouched

    // Kept channels count as unchanged for notes and bends, not for controllers.
    const ChannelMask keepFive = 1u << 4;
    const Clip notesKept = clipWithBends(4.0, {note(0.0, 0.5, 60, 5)}, {{0.0, 100, 5}});
    EXPECT_TRUE(rechannelClip(notesKept, 1, keepFive).sharesDataWith(notesKept));
    EXPECT_EQ(rechannelClip(onFive, 1, keepFive)->ccs[0].channel, 1);
}

TEST(MergedLoop, TransposeClampsPitchAndScalesVelocity)
{
    const Clip src = clipWithBends(4.0, {note(0.0, 0.5, 120, 1, 100), note(1.0, 0.5, 5, 1, 3)}, {{0.0, 100, 1}});
    const struct {
        int semitones, percent;
        std::vector<std::pair<int, int>> pitchVelocity; // by start
    } cases[] = {
        {12, 150, {{127, 127}, {17, 4}}},
        {-12, 33, {{108, 33}, {0, 1}}},
        {0, 100, {{120, 100}, {5, 3}}},
    };
    for (const auto& c : cases) {
        const Clip t = transposeClip(src, c.semitones, c.percent);
        std::vector<std::pair<int, int>> got;
        for (const NoteEvent& n : t->notes)
            got.emplace_back(n.pitch, n.velocity);
        EXPECT_EQ(got, c.pitchVelocity) << c.semitones << " / " << c.percent;
        EXPECT_EQ(t->bends, src->bends);
        EXPECT_EQ(t->length, src->length);
    }
}

TEST(MergedLoop, GatherTakesClipsFromTheProjectAndNeverSwitchesChordsOff)
{
    Project project;
    project.clips[layerIndex(LayerId::Arp)] = clipWithBends(2.0, {note(0.0, 0.5, 70)});
    project.settings.off = {true, true, false, true};
    ui::RoutingState routing;
    routing.mute = {false, true, false, false};
    routing.solo = {false, false, false, true};
    const LoopLayers layers = gatherLoopLayers(project, routing);

    EXPECT_TRUE(layers.clips[layerIndex(LayerId::Arp)].sharesDataWith(*project.clips[layerIndex(LayerId::Arp)]));
    EXPECT_EQ(layers.clips[layerIndex(LayerId::Bass)]->length, 4.0);
    EXPECT_TRUE(layers.clips[layerIndex(LayerId::Bass)]->notes.empty());
    EXPECT_EQ(layers.off, (LayerMixFlags{true, false, false, true}));
    EXPECT_EQ(layers.mute, (LayerMixFlags{false, true, false, false}));
    EXPECT_EQ(layers.solo, (LayerMixFlags{false, false, false, true}));
}

} // namespace
} // namespace qv::engine
