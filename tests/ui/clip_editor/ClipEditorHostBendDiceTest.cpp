// The clip editor host's shape bend and dice: the apply on the selection with
// its one commit and its status texts, the member channels of the bend
// settings, the call-out box (with a display), and the dice press with its
// seed, memory, hooks, undo and figure limit.

#include "editing/NoteEditCommands.h"
#include "generators/LoopPlan.h"
#include "tests/support/LoopFixtures.h"
#include "tests/support/NoteFixtures.h"
#include "tests/support/UiTestSupport.h"
#include "ui/clip_editor/ClipEditorHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace qv::ui {
namespace {

using test::note;
namespace shape = editor::bend_shape;
using BendDiceClips = std::array<OptionalClip, kNumLayers>;

// The text a dice press shows when the selection holds nothing it may change.
constexpr const char* kDiceNothing =
    "Nothing to regenerate (notes locked or edited, or the Keep options leave nothing to change)";

// A host at a usable size recording the clips and status texts it hands on.
struct BendDiceHost {
    // The sizes give the host and its clip bar room to lay out. Every clip handed on is recorded
    // with its layer, and every clip bar message is kept.
    BendDiceHost()
    {
        host.setSize(900, 420);
        host.clipBar.setSize(268, 30);
        host.onClipChanged = [this](LayerId layer, const Clip& clip) { changes.emplace_back(layer, clip); };
        host.clipBar.onMessage = [this](const juce::String& text) { messages.add(text); };
    }

    // The seed is the compose seed the host opens with; tests that do not pass one all open with
    // 0.
    void open(LayerId layer, const BendDiceClips& clips, const SongSettings& settings = {},
              const engine::BendSettings& bend = {}, uint32_t seed = 0)
    {
        host.openClip(layer, clips, settings, 120.0, 4, bend, seed);
    }

    // The Melody layer alone with these notes.
    void openMelody(std::vector<NoteEvent> notes, const engine::BendSettings& bend = {})
    {
        // Only the Melody slot is filled, and every other layer stays empty.
        BendDiceClips clips;
        clips[size_t(layerIndex(LayerId::Melody))] = test::clipOf(std::move(notes));
        open(LayerId::Melody, clips, {}, bend);
    }

    // The dense loop with its Melody open.
    void openDenseMelody()
    {
        // Copies every layer of the dense loop, so the Melody opens beside the loop's other clips
        // and settings.
        const test::TestLoop loop = test::denseLoop8Bars();
        BendDiceClips clips;
        for (size_t i = 0; i < clips.size(); ++i)
            clips[i] = loop.clips[i];
        open(LayerId::Melody, clips, loop.settings);
    }

    ClipEditorHost host;
    std::vector<std::pair<LayerId, Clip>> changes;
    juce::StringArray messages;
};

editor::BendEditOptions bendDiceOptions(uint8_t s, double amount)
{
    editor::BendEditOptions o;
    o.shape = s;
    o.amount = amount;
    return o;
}

// The model's notes with their ids, for comparing states.
std::vector<std::pair<uint32_t, NoteEvent>> bendDiceNotes(const editor::EditModel& model)
{
    // Ids are kept with the notes, so a compare also checks that undo brings back the old ids.
    std::vector<std::pair<uint32_t, NoteEvent>> out;
    for (const auto& e : model.data()->notes)
        out.emplace_back(e.id, e.note);
    return out;
}

// With nothing selected, the apply shows its message and changes nothing, sends no clip and
// records no history.
TEST(ClipEditorHostShapeBend, ApplyNeedsASelection)
{
    BendDiceHost h;
    h.openMelody({note(0, 1, 60)});
    h.host.applyShapeBend(bendDiceOptions(shape::kQuarterTone, 0.5));
    EXPECT_EQ(h.host.status, "Select at least one unlocked note first");
    EXPECT_TRUE(h.changes.empty());
    EXPECT_EQ(h.host.history.size(), 0u);
}

TEST(ClipEditorHostShapeBend, ApplyCommitsOnceAndOnlyWhenItChangedSomething)
{
    BendDiceHost h;
    h.openMelody({test::locked(note(0, 1, 60)), note(1, 1, 62)});

    // Only a locked note: nothing changes, no clip goes out, the status clears.
    h.host.setStatus("earlier");
    // Note ids start at 1 in clip order, so id 1 is the locked note and id 2 is the free one.
    h.host.selection.set({1});
    h.host.applyShapeBend(bendDiceOptions(shape::kQuarterTone, 0.5));
    EXPECT_TRUE(h.changes.empty());
    // An apply that changes nothing still clears the earlier status.
    EXPECT_EQ(h.host.status, "");
    EXPECT_EQ(h.host.history.size(), 0u);

    h.host.selection.set({1, 2});
    h.host.applyShapeBend(bendDiceOptions(shape::kQuarterTone, 0.5));
    ASSERT_EQ(h.changes.size(), 1u);
    EXPECT_EQ(h.changes[0].first, LayerId::Melody);
    // The single commit carries bend points at beats 1.0 and 2.0, the start and end of the
    // unlocked note, and nothing for the locked one.
    EXPECT_EQ(h.changes[0].second->bends, (std::vector<BendPoint>{{1.0, 10240, 1}, {2.0, 8192, 1}}));
    ASSERT_EQ(h.host.history.size(), 1u);
    EXPECT_EQ(h.host.history.command(0).name(), "Shape pitch bend");
    EXPECT_EQ(h.host.status, "");

    // The same apply again changes nothing: no second clip.
    h.host.applyShapeBend(bendDiceOptions(shape::kQuarterTone, 0.5));
    EXPECT_EQ(h.changes.size(), 1u);
    EXPECT_EQ(h.host.history.size(), 1u);
}

TEST(ClipEditorHostShapeBend, StatusTellsAboutTheRangeAndSharedChannels)
{
    BendDiceHost h;
    h.openMelody({note(0, 1, 60)});
    h.host.selection.set({1});
    // An amount beyond the bend range is still applied: one clip goes out, and the warning is
    // shown both as the status and as a clip bar message.
    h.host.applyShapeBend(bendDiceOptions(shape::kFallOff, 5.0));
    EXPECT_EQ(h.host.status, "Amount is larger than the bend range");
    EXPECT_TRUE(h.messages.contains("Amount is larger than the bend range"));
    EXPECT_EQ(h.changes.size(), 1u);

    // With MPE on, own channels come from the processor's member channels.
    engine::BendSettings mpe;
    mpe.mpe = true;
    // Two member channels give channels 2 and 3, so three notes cannot each have their own.
    mpe.mpeMembers = 2;
    h.openMelody({note(0, 1, 60), note(0, 1, 64), note(0, 1, 67)}, mpe);
    h.host.selection.set({1, 2, 3});
    editor::BendEditOptions own = bendDiceOptions(shape::kQuarterTone, 0.5);
    own.ownChannels = true;
    h.host.applyShapeBend(own);
    EXPECT_EQ(h.host.status, "Some notes share an MPE channel");
    std::set<int32_t> channels;
    for (const auto& e : h.host.model.data()->notes)
        channels.insert(e.note.channel);
    EXPECT_EQ(channels, (std::set<int32_t>{2, 3}));

    // With MPE off, 2..16: three notes fit.
    h.openMelody({note(0, 1, 60), note(0, 1, 64), note(0, 1, 67)});
    h.host.selection.set({1, 2, 3});
    h.host.applyShapeBend(own);
    EXPECT_EQ(h.host.status, "");
    channels.clear();
    for (const auto& e : h.host.model.data()->notes)
        channels.insert(e.note.channel);
    EXPECT_EQ(channels, (std::set<int32_t>{2, 3, 4}));
}

TEST(ClipEditorHostShapeBend, TheCallOutShowsAFreshPanelAndGoesWithTheHost)
{
    if (!test::hasDisplay())
        GTEST_SKIP() << "needs a display";
    juce::LookAndFeel_V4 lookAndFeel;
    auto window = std::make_unique<juce::Component>();
    window->setLookAndFeel(&lookAndFeel);
    window->setSize(900, 420);
    auto host = std::make_unique<BendDiceHost>();
    window->addAndMakeVisible(host->host);
    window->addToDesktop(0);
    window->setVisible(true);
    // Pumps messages until the window is on screen, before anything opens a call-out.
    test::pumpMessages(2000, [&] { return window->isShowing(); });
    host->openMelody({note(0, 1, 60)});
    host->host.tempo = 500.0;
    // These values are set after opening, but the panel shows 400 and 0.5, so it is given values
    // bounded to its own ranges.
    host->host.bendRange = 0.1;

    test::click(host->host.view.shapeBendButton);
    // Pumps messages until the host holds the box, then checks the box that was made.
    test::pumpMessages(500, [&] { return host->host.shapeBendCallOut.get() != nullptr; });
    juce::CallOutBox* box = host->host.shapeBendCallOut.get();
    ASSERT_NE(box, nullptr);
    // The box takes its look and feel from the window that holds the host.
    EXPECT_EQ(&box->getLookAndFeel(), &lookAndFeel);
    ShapeBendPanel* panel = nullptr;
    // The panel is found among the box's children by its type.
    for (auto* child : box->getChildren())
        if ((panel = dynamic_cast<ShapeBendPanel*>(child)) != nullptr)
            break;
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getWidth(), 256);
    EXPECT_EQ(panel->getHeight(), 360);
    EXPECT_EQ(panel->tempo, 400.0);
    EXPECT_EQ(panel->bendRange, 0.5);

    // Apply from the panel reaches the host.
    host->host.selection.set({1});
    test::click(panel->applyButton);
    EXPECT_EQ(host->changes.size(), 1u);

    // The host goes first: the box is dismissed and its Apply does nothing.
    juce::Component::SafePointer<juce::CallOutBox> watch(box);
    // Destroying the host dismisses its box, and a later click on the panel's Apply must not reach
    // the destroyed host.
    host.reset();
    test::click(panel->applyButton);
    test::pumpMessages(2000, [&] { return watch == nullptr; });
    EXPECT_EQ(watch, nullptr);
    window->removeFromDesktop();
    window->setLookAndFeel(nullptr);
}

TEST(ClipEditorHostDice, PressNeedsAnOpenClipAndASelection)
{
    BendDiceHost h;
    // The dice button stays enabled with no clip open, and pressing it then does nothing, not even
    // a message.
    EXPECT_TRUE(h.host.view.regenerateButton.isEnabled());
    h.host.regenerateNow(); // no clip: nothing, not even a status
    EXPECT_TRUE(h.messages.isEmpty());

    h.openMelody({note(0, 1, 60), note(1, 1, 62)});
    const uint64_t seed = h.host.dice.seed();
    test::click(h.host.view.regenerateButton);
    EXPECT_EQ(h.host.status, "Select some notes first, then press the dice");
    // A press with an empty selection leaves the seed unchanged, unlike the press in the next
    // test.
    EXPECT_EQ(h.host.dice.seed(), seed);
    EXPECT_TRUE(h.changes.empty());
}

// Note 1 is locked and note 2 is muted, so the selection leaves nothing to change; the press still
// moves the seed to nextSeed, so the next press draws differently.
TEST(ClipEditorHostDice, OnlyLockedOrMutedNotesGiveTheMessageAndMoveTheSeed)
{
    BendDiceHost h;
    NoteEvent mutedNote = note(1, 1, 64);
    mutedNote.muted = true;
    h.openMelody({test::locked(note(0, 1, 60)), mutedNote, note(2, 1, 67)});
    h.host.selection.set({1, 2});
    const uint64_t seed = h.host.dice.seed();
    h.host.regenerateNow();
    EXPECT_EQ(h.host.status, kDiceNothing);
    EXPECT_EQ(h.host.dice.seed(), editor::DiceHost::nextSeed(seed));
    EXPECT_TRUE(h.changes.empty());
    EXPECT_EQ(h.host.history.size(), 0u);
}

TEST(ClipEditorHostDice, PressCommitsOnceAndUndoBringsBackTheOldNotesWithTheirIds)
{
    BendDiceHost h;
    h.openDenseMelody();
    const auto before = bendDiceNotes(h.host.model);
    h.host.setStatus("earlier");
    // Five ids from the middle of the dense Melody, chosen to contain notes the dice may change.
    h.host.selection.set({12, 13, 14, 15, 16});
    h.host.regenerateNow();
    ASSERT_EQ(h.changes.size(), 1u);
    EXPECT_EQ(h.host.status, "");
    ASSERT_EQ(h.host.history.size(), 1u);
    EXPECT_EQ(h.host.history.command(0).name(), "Regenerate selection");
    EXPECT_NE(bendDiceNotes(h.host.model), before);

    // Undo restores the exact notes, ids included, that the selection had before the press.
    ASSERT_TRUE(h.host.history.undo(h.host.model));
    EXPECT_EQ(bendDiceNotes(h.host.model), before);
}

TEST(ClipEditorHostDice, ReopeningRepeatsTheFirstResultAndTheMemoryAvoidsRepeats)
{
    BendDiceHost h;
    const std::vector<uint32_t> selected{12, 13, 14, 15, 16};
    const auto press = [&h, &selected] {
        h.host.selection.set(selected);
        h.host.regenerateNow();
        return bendDiceNotes(h.host.model);
    };
    h.openDenseMelody();
    const auto first = press();
    ASSERT_TRUE(h.host.history.undo(h.host.model));
    // After the undo, the same selection on the same notes gives a different result, because the
    // first result is in the dice's recent memory, which now counts two results.
    const auto second = press(); // the same selection on the same notes
    EXPECT_NE(second, first);
    EXPECT_EQ(h.host.dice.recent().count, 2);

    // Opening again makes the next press repeat the very first result.
    h.openDenseMelody();
    EXPECT_EQ(press(), first);
}

TEST(ClipEditorHostDice, TheHooksJudgeCandidatesOfTheOpenLayer)
{
    BendDiceHost h;
    std::vector<LayerId> asked;
    // Both hooks record the layer they are asked about, so the test can check that only the open
    // Melody layer is judged.
    h.host.acceptCandidate = [&asked](LayerId layer, const std::vector<NoteEvent>&) {
        asked.push_back(layer);
        return true;
    };
    h.host.scoreCandidate = [&asked](LayerId layer, const std::vector<NoteEvent>& notes) {
        asked.push_back(layer);
        return static_cast<double>(notes.size());
    };
    h.openDenseMelody();
    h.host.selection.set({12, 13, 14, 15, 16});
    h.host.regenerateNow();
    EXPECT_EQ(h.changes.size(), 1u);
    ASSERT_FALSE(asked.empty());
    for (const LayerId layer : asked)
        EXPECT_EQ(layer, LayerId::Melody);
}

// Worked limits: energy 0.25 gives 2 + 0.5 = 2.5, which rounds up to 3. Energy 1.0 with archetype
// 3 gives 4 + 3 = 7. Energy 0 with archetype 0 gives 2 - 1 = 1, the lowest allowed.
TEST(ClipEditorHostDice, TheFigureLimitComesFromTheEnergyAndTheComposeSeed)
{
    // 2 + 2 x energy (halves away from zero) plus the bias of the rhythm
    // archetype that the plan of the settings and the compose seed draws,
    // kept in 1..8.
    const auto bias = [](int archetype) {
        switch (archetype) {
        case 0: return -1;
        case 3: return 3;
        case 4:
        case 6: return 1;
        default: return 0;
        }
    };
    const struct {
        double energy;
        int limit;
    } energies[] = {{0.0, 2}, {0.25, 3}, {0.5, 3}, {1.0, 4}};
    BendDiceHost h;
    SongSettings settings;
    std::set<int> biases;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        for (const auto& e : energies) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", energy " << e.energy);
            settings.energy = e.energy;
            // The archetype is drawn from the same settings and seed that the host opens with
            // next, so both see the same plan.
            const int archetype = engine::planFromSettings(settings, static_cast<int32_t>(seed)).skeleton.archetype;
            biases.insert(bias(archetype));
            // Opens with no clips at all; the figure limit depends only on the settings and the
            // compose seed.
            h.open(LayerId::Melody, {}, settings, {}, seed);
            EXPECT_EQ(h.host.dice.figureLimit(), std::clamp(e.limit + bias(archetype), 1, 8));
        }
    }
    // Twelve seeds must give at least two different biases, or the loop would test only one
    // archetype.
    EXPECT_GE(biases.size(), 2u) << "the seeds draw styles of different biases";
}

} // namespace
} // namespace qv::ui
