// The current layer's controls around the piano roll kept in step with the
// processor (macro knobs, tweak row, Apply bar), the footer bars, the loop
// title, the melody form bar's relays and the melody play styles.

#include "tests/ui/shell/EditorFixture.h"

#include "generators/MelodyPlayStyle.h"
#include "theory/ChordTypes.h"
#include "theory/ProgressionPresets.h"
#include "ui/layer_panels/MacroKnobs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace qv::test {
namespace {

using LayerBarsTest = EditorTest;

// The captions of the macro knobs the bar shows, in order.
std::vector<std::string> layerBarsShownKnobs(const ui::MacroKnobBar& bar)
{
    // Hidden knobs are skipped, so the list holds only the captions the current layer uses.
    std::vector<std::string> names;
    for (const auto& knob : bar.knobs)
        if (knob.isVisible())
            names.push_back(knob.caption.toStdString());
    return names;
}

// A Chords clip of one block per beat-pair, each chord held for two beats.
Clip layerBarsChordsClip(const std::vector<theory::ChordSpec>& chords)
{
    // Each chord gets two beats from its start; notes last 1.9 beats, so blocks never touch.
    std::vector<NoteEvent> notes;
    double at = 0.0;
    for (const theory::ChordSpec& c : chords) {
        for (const int pitch : theory::slashChordNotes(48 + c.root, c.type, -1))
            notes.push_back(note(at, 1.9, pitch));
        at += 2.0;
    }
    // The clip runs to the end of the last block but no shorter than 4 beats: four chords give 8
    // beats, one chord gives 4.
    return clipOf(std::move(notes), std::max(at, 4.0));
}

// A Melody clip that no play style leaves alone.
Clip layerBarsMelody()
{
    return clipOf({note(0.0, 0.5, 60, 4, 90), note(1.0, 0.5, 65, 4, 90), note(2.5, 0.25, 62, 4, 90),
                   note(3.0, 0.5, 67, 4, 90)},
                  4.0);
}

// ---------------------------------------------------------------- macro knobs

TEST_F(LayerBarsTest, EachLayerShowsOnlyItsApplyKnobs)
{
    // Indexed by layer in the order Bass, Chords, Arp, Melody, as selectLayer uses them.
    const std::vector<std::string> shown[kNumLayers] = {
        {"Register", "Glide"},
        {"Spread", "Rich", "Octave"},
        {"Range", "Pattern", "Skip"},
        {"Contour", "Hook", "Counter", "Ornament"},
    };
    // The layers are visited out of order, so each check follows a switch from a different layer.
    for (int layer : {3, 0, 2, 1}) {
        SCOPED_TRACE(layer);
        editor->selectLayer(layer);
        EXPECT_EQ(editor->loopView.macroBar.layer, static_cast<LayerId>(layer));
        EXPECT_EQ(layerBarsShownKnobs(editor->loopView.macroBar), shown[layer]);
        EXPECT_EQ(editor->loopView.applyBar.layer, static_cast<LayerId>(layer));
        EXPECT_EQ(editor->loopView.quickBar.isVisible(), layer == 3);
        EXPECT_EQ(editor->loopView.showShapeBar, layer == 3);
        EXPECT_EQ(editor->loopView.showPalette, layer == 1);
    }
}

TEST_F(LayerBarsTest, MacroKnobsStandWhereTheParametersPutThem)
{
    Project project = projectWithNotesIn(LayerId::Bass);
    project.layerParams.bass.octave = 3;
    project.layerParams.bass.glideMs = 120.0;
    processor->setProject(std::move(project));
    flushMessages();
    editor->selectLayer(0);
    const auto& params = processor->project.layerParams;
    for (int k = 0; k < ui::kMacroKnobCount; ++k) {
        // Stepped knobs show the step index: with 5 steps and a position of 0.6 the knob stands at
        // round(4 * 0.6) = 2; other knobs show the position itself.
        const double p = ui::macroKnobPosition(LayerId::Bass, k, params, processor->project.settings);
        const int steps = ui::macroKnobSpec(LayerId::Bass, k).steps;
        const double expected = steps >= 2 ? std::round((steps - 1) * p) : p;
        EXPECT_DOUBLE_EQ(editor->loopView.macroBar.knobs[static_cast<size_t>(k)].getValue(), expected) << k;
    }
}

TEST_F(LayerBarsTest, AWaitingSpreadKnobShowsTheApplyBarOnlyWhileChordsCanTakeIt)
{
    auto& view = editor->loopView;
    // The waiting mark is set once, before any project, and must survive each setProject below.
    editor->waitingKnobs[kChords][1] = 1; // Spread
    struct Case {
        const char* what;
        bool notes, clipLocked, layerLocked, applicable;
    };
    const Case cases[] = {
        {"notes, nothing locked", true, false, false, true},
        {"no notes", false, false, false, false},
        {"clip locked", true, true, false, false},
        {"layer locked", true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Project project;
        project.clips[kChords] = clipOf(c.notes ? std::vector<NoteEvent>{note(0.0, 1.0, 60), note(0.0, 1.0, 64)}
                                                : std::vector<NoteEvent>{},
                                        4.0, c.clipLocked);
        project.settings.layerLocks[kChords] = c.layerLocked;
        processor->setProject(std::move(project));
        flushMessages();
        // The mark and the count stay whatever the clip; only the applicability, the button, the
        // bar's visibility and the tweak knobs follow the notes and locks.
        EXPECT_TRUE(view.macroBar.pending[1]);
        EXPECT_EQ(view.applyBar.pendingCount, 1);
        EXPECT_EQ(view.applyBar.applicable, c.applicable);
        EXPECT_EQ(view.applyBar.applyButton.isEnabled(), c.applicable);
        EXPECT_EQ(view.applyBar.isVisible(), c.applicable);
        for (const auto& knob : view.tweakRow.knobs)
            EXPECT_EQ(knob.isEnabled(), c.applicable);
    }

    // Another layer shows its own marks: none wait there.
    editor->selectLayer(0);
    EXPECT_FALSE(view.macroBar.pending[1]);
    EXPECT_EQ(view.applyBar.pendingCount, 0);
    EXPECT_FALSE(view.applyBar.applyButton.isEnabled());
    EXPECT_FALSE(view.applyBar.isVisible());
}

// ---------------------------------------------------------------- tweak row

TEST_F(LayerBarsTest, TheTweakRowShowsTheLayersSanitisedTweak)
{
    // Raw values are set beyond or apart from the shown scale; the row must show them as percents
    // and sanitised, e.g. dynamics 1.5 as 150 and nudge -0.25 as -25, with the level of 99 shown
    // as 40.
    Project project = projectWithNotesIn(LayerId::Chords);
    editor::LayerTweak& tweak = project.layerParams.tweak[kChords];
    tweak.level = 99;
    tweak.dynamics = 1.5;
    tweak.gate = 0.5;
    tweak.nudge = -0.25;
    tweak.transpose = 3;
    tweak.humanize = 0.3;
    tweak.strumMs = 40.0;
    tweak.strumDir = editor::TweakStrumDir::Random;
    processor->setProject(std::move(project));
    flushMessages();

    auto& row = editor->loopView.tweakRow;
    const double expected[] = {40, 150, 50, -25, 3, 30, 40};
    for (size_t k = 0; k < std::size(expected); ++k)
        EXPECT_DOUBLE_EQ(row.knobs[k].getValue(), expected[k]) << k;
    // Random strum direction shows as 3 here, against 1 for a layer's neutral tweak below.
    EXPECT_EQ(row.strumDir.value, 3);
    EXPECT_TRUE(row.strumDir.isEnabled());

    // Another layer: its own colour, its neutral tweak, and no notes to tweak.
    editor->selectLayer(2);
    EXPECT_EQ(row.layer, LayerId::Arp);
    EXPECT_DOUBLE_EQ(row.knob(ui::TweakKnob::Dynamics).getValue(), 100.0);
    EXPECT_EQ(row.strumDir.value, 1);
    EXPECT_FALSE(row.knob(ui::TweakKnob::Gate).isEnabled());
    EXPECT_FALSE(row.strumDir.isEnabled());
}

TEST_F(LayerBarsTest, ARefreshReportsNothing)
{
    // Every callback the refreshed controls could fire counts into one tally.
    int reports = 0;
    editor->loopView.onMacroChanged = [&reports](LayerId, int, double) { ++reports; };
    editor->loopView.tweakRow.onTweakChanged = [&reports](LayerId, ui::TweakKnob, double) { ++reports; };
    editor->loopView.tweakRow.onStrumDirChanged = [&reports](LayerId, editor::TweakStrumDir) { ++reports; };
    editor->footerBars[1].onValueChange = [&reports] { ++reports; };
    Project project = projectWithNotesIn(LayerId::Chords);
    project.layerParams.chords.octave = 2;
    project.layerParams.tweak[kChords].gate = 0.3;
    project.layerParams.tweak[kChords].strumDir = editor::TweakStrumDir::Down;
    project.settings.swing = 70.0;
    // A new project and two layer switches refresh knobs, tweak row and footer, and none of them
    // may report a change back.
    processor->setProject(std::move(project));
    flushMessages();
    editor->selectLayer(0);
    editor->selectLayer(1);
    EXPECT_EQ(reports, 0);
}

// ---------------------------------------------------------------- footer and title

TEST_F(LayerBarsTest, FooterBarsShowEnergySwingAndTheLargestHumanize)
{
    struct Case {
        double energy, swing;
        std::array<double, kNumLayers> humanize;
        double bars[3];
    };
    // Energy is clamped to 0..1, swing 50..75 maps to 0..1 (62.5 gives 0.5, 48 gives 0, 80 gives
    // 1), and the third bar shows the largest humanize of the four layers, no less than 0 (0.7 in
    // the second case).
    const Case cases[] = {
        {0.5, 62.5, {0, 0, 0, 0}, {0.5, 0.5, 0.0}},
        {1.3, 48.0, {0.2, 0.7, -1.0, 0.1}, {1.0, 0.0, 0.7}},
        {-0.2, 80.0, {-0.5, 0, 0, 0}, {0.0, 1.0, 0.0}},
    };
    for (const Case& c : cases) {
        Project project;
        project.settings.energy = c.energy;
        project.settings.swing = c.swing;
        for (size_t i = 0; i < kNumLayers; ++i)
            project.layerParams.tweak[i].humanize = c.humanize[i];
        processor->setProject(std::move(project));
        flushMessages();
        for (size_t j = 0; j < 3; ++j)
            EXPECT_DOUBLE_EQ(editor->footerBars[j].getValue(), c.bars[j]) << c.energy << " " << j;
    }
}

TEST_F(LayerBarsTest, EachFooterBarsTooltipNamesTheRangeTheBarShows)
{
    // Swing 50..75 % of the song shows as 0..100 % on its bar.
    for (const auto& [swing, text] : {std::pair{50.0, "Swing 0 %"}, std::pair{75.0, "Swing 100 %"}}) {
        Project project;
        project.settings.swing = swing;
        processor->setProject(std::move(project));
        flushMessages();
        EXPECT_EQ(editor->footerBars[1].getTextFromValue(editor->footerBars[1].getValue()), text);
    }
    for (ui::LabeledBar& bar : editor->footerBars) {
        // Takes the second word of the bar's text, so "Swing 100 %" yields "100".
        const auto shown = [&bar](double value) {
            return bar.getTextFromValue(value).fromFirstOccurrenceOf(" ", false, false).upToFirstOccurrenceOf(
                " ", false, false);
        };
        // The tooltip must name the bar's whole shown range, e.g. "(0..100 %)".
        const juce::String range = "(" + shown(bar.getMinimum()) + ".." + shown(bar.getMaximum()) + " %)";
        EXPECT_TRUE(bar.getTooltip().contains(range)) << bar.getTooltip() << " lacks " << range;
    }
}

TEST_F(LayerBarsTest, TheLoopTitleNamesTheKeyARepeatedPresetAndTheLength)
{
    // The first four-chord preset of the scale that the titles below show as C major.
    const auto candidates = theory::fourChordPresetsForScale(0, 0);
    ASSERT_FALSE(candidates.empty());
    const auto preset = theory::progressionChords(candidates.front(), 0);
    ASSERT_EQ(preset.size(), 4u);
    const std::string text(theory::progressionPresets[static_cast<size_t>(candidates.front())].text);

    std::vector<theory::ChordSpec> twice = preset;
    twice.insert(twice.end(), preset.begin(), preset.end());
    std::vector<theory::ChordSpec> offPreset = twice;
    offPreset[5] = {1, theory::kChordMajor, -1}; // C# major: in no C major preset
    const std::vector<theory::ChordSpec> three(preset.begin(), preset.begin() + 3);

    struct Case {
        const char* what;
        std::optional<Clip> chords;
        int loopBars;
        std::string title;
    };
    // A preset is named only when the blocks repeat it exactly; a changed or missing block drops
    // the name, one bar is singular and a length of 0 drops the length part.
    const Case cases[] = {
        {"no Chords clip", std::nullopt, 4, "C major  -  4 bars"},
        {"the first preset twice", layerBarsChordsClip(twice), 4, "C major  -  " + text + "  -  4 bars"},
        {"the preset once", layerBarsChordsClip(preset), 2, "C major  -  " + text + "  -  2 bars"},
        {"one block off the preset", layerBarsChordsClip(offPreset), 4, "C major  -  4 bars"},
        {"three blocks", layerBarsChordsClip(three), 4, "C major  -  4 bars"},
        {"one bar", std::nullopt, 1, "C major  -  1 bar"},
        {"no length", std::nullopt, 0, "C major"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Project project;
        project.settings.loopBars = c.loopBars;
        project.clips[kChords] = c.chords;
        EXPECT_EQ(QuorvandelEditor::loopTitle(project).toStdString(), c.title);
    }

    // The loop view shows it after the change message.
    Project project;
    // A view-side check: the footer text follows the project only after the change message.
    project.settings.key = 9;
    project.settings.scale = 5;
    project.settings.loopBars = 8;
    processor->setProject(std::move(project));
    flushMessages();
    EXPECT_EQ(editor->loopView.footerText, "A minor  -  8 bars");
}

// ---------------------------------------------------------------- melody form

TEST_F(LayerBarsTest, TheFormBarsRelaysEditTheMelodyParameters)
{
    processor->setProject(projectWithNotesIn(LayerId::Melody));
    flushMessages();
    editor->selectLayer(3);
    const Clip before = *processor->project.clips[kMelody];
    auto& bar = editor->clipEditorHost.shapeBar;
    const auto& melody = [this]() -> const gen::MelodyGenParams& { return processor->project.layerParams.melody; };

    // No preset set: the bar shows AABA.
    EXPECT_EQ(editor->clipEditorHost.shapeState.formPreset, gen::FormPreset::AABA);

    // Typing a form sets the text and leaves the unset preset unset.
    bar.onFormText("ABAC");
    EXPECT_EQ(melody().formText, "ABAC");
    EXPECT_FALSE(melody().formPreset.has_value()) << "typing keeps the preset as it was";
    // A preset clears the typed text, while typing later keeps the preset and shows the text in
    // the form state and the hidden melody panel.
    bar.onFormPreset(gen::FormPreset::ABAB);
    EXPECT_EQ(melody().formPreset, gen::FormPreset::ABAB);
    EXPECT_EQ(melody().formText, "") << "a preset empties the typed form";
    bar.onFormText("AABB");
    EXPECT_EQ(melody().formPreset, gen::FormPreset::ABAB);
    EXPECT_EQ(editor->clipEditorHost.shapeState.formText, "AABB");
    EXPECT_EQ(editor->melodyParams.params.formText, "AABB") << "the hidden panel holds the new record";

    gen::LetterShape shape;
    shape.preset = gen::ShapePreset::Wave;
    bar.onShapeChanged(1, shape);
    ASSERT_TRUE(melody().letterShape[1].has_value());
    EXPECT_EQ(melody().letterShape[1]->preset, gen::ShapePreset::Wave);
    // Letter indices 3 and -1 lie outside the three letters and must leave letters 0 and 2 without
    // a shape.
    editor->clipEditorHost.onLetterShape(3, shape);
    editor->clipEditorHost.onLetterShape(-1, shape);
    EXPECT_FALSE(melody().letterShape[0].has_value());
    EXPECT_FALSE(melody().letterShape[2].has_value());
    bar.onShapeChanged(1, std::nullopt);
    EXPECT_FALSE(melody().letterShape[1].has_value());

    // Locking letter B's curve: shown in the form state, no notes changed.
    bar.onLockChanged(1, true);
    EXPECT_EQ(editor->curveLocks[1], 1);
    EXPECT_TRUE(editor->clipEditorHost.shapeState.letterLocked[1]);
    EXPECT_TRUE(bar.state.letterLocked[1]);
    // A lock for letter 4 is out of range and leaves the three curve locks as they were.
    editor->clipEditorHost.onLetterCurveLock(4, true);
    EXPECT_EQ(editor->curveLocks, (std::array<std::uint8_t, 3>{0, 1, 0}));

    // After the change message the Melody clip still shares its old data and no undo step exists:
    // form edits change parameters only.
    flushMessages();
    EXPECT_TRUE(processor->project.clips[kMelody]->sharesDataWith(before));
    EXPECT_TRUE(editor->undoStack.empty());
}

// ---------------------------------------------------------------- play styles

TEST_F(LayerBarsTest, PlayStylesReplaceEachOtherAsUndoSteps)
{
    Project project;
    project.clips[kMelody] = layerBarsMelody();
    processor->setProject(std::move(project));
    flushMessages();
    editor->selectLayer(3);
    const Clip original = *processor->project.clips[kMelody];
    const auto melody = [this] { return *processor->project.clips[kMelody]; };

    // Through the form bar's style menu, relayed by the clip editor host.
    editor->clipEditorHost.shapeBar.onPlayStyle(gen::PlayStyle::Legato);
    EXPECT_EQ(editor->statusText, "Play style: Legato");
    EXPECT_EQ(melody().data(), gen::playStyleClip(original, gen::PlayStyle::Legato, 4.0).data());
    EXPECT_EQ(editor->undoStack.size(), 1u);
    EXPECT_TRUE(editor->undoStack.back().clips[kMelody]->sharesDataWith(original));
    EXPECT_TRUE(editor->followTarget.pending);
    EXPECT_EQ(editor->followTarget.editedLayer, 3);
    EXPECT_EQ(editor->followTarget.editCount, 1);
    EXPECT_TRUE(editor->followButton.isVisible());
    flushMessages();
    EXPECT_FALSE(editor->followTarget.pending) << "the change message ends the offer";
    // After the change message the form state shows the style chosen, here 1 for Legato.
    EXPECT_EQ(editor->clipEditorHost.shapeState.playStyle, 1);

    // Staccato starts from the clip before Legato.
    editor->applyPlayStyle(gen::PlayStyle::Staccato);
    flushMessages();
    EXPECT_EQ(melody().data(), gen::playStyleClip(original, gen::PlayStyle::Staccato, 4.0).data());
    EXPECT_EQ(editor->undoStack.size(), 2u);

    // Natural brings that clip back as one more step; again, nothing to do.
    editor->applyPlayStyle(gen::PlayStyle::Natural);
    flushMessages();
    // Natural gives back the unstyled clip itself, sharing its data, as a third undo step; a
    // second Natural changes nothing.
    EXPECT_TRUE(melody().sharesDataWith(original));
    EXPECT_EQ(editor->undoStack.size(), 3u);
    EXPECT_EQ(editor->statusText, "Play style: Natural");
    editor->applyPlayStyle(gen::PlayStyle::Natural);
    EXPECT_EQ(editor->statusText, "Play style Natural: nothing to change");
    EXPECT_EQ(editor->undoStack.size(), 3u);

    // The same style twice: equal notes, one more step each time.
    editor->applyPlayStyle(gen::PlayStyle::Accented);
    flushMessages();
    const Clip accented = melody();
    // Repeating a style yields a new clip with equal notes and still adds a step, bringing the
    // count to 5.
    editor->applyPlayStyle(gen::PlayStyle::Accented);
    flushMessages();
    EXPECT_FALSE(melody().sharesDataWith(accented));
    EXPECT_EQ(melody().data(), accented.data());
    EXPECT_EQ(editor->undoStack.size(), 5u);

    // Another change of the clip: the next style starts from it.
    Project edited = processor->project;
    // A change made outside the styles becomes the new base, so Slide is applied to it, giving 3
    // bends.
    const Clip handEdited = replaceNotes(original, {note(0.0, 0.5, 60, 4), note(2.0, 0.5, 72, 4)});
    edited.clips[kMelody] = handEdited;
    processor->setProject(std::move(edited));
    flushMessages();
    editor->applyPlayStyle(gen::PlayStyle::Slide);
    EXPECT_EQ(melody().data(), gen::playStyleClip(handEdited, gen::PlayStyle::Slide, 4.0).data());
    EXPECT_EQ(melody()->bends.size(), 3u);
}

TEST_F(LayerBarsTest, APlayStyleRefusedStillShowsTheChosenStyle)
{
    struct Case {
        const char* what;
        bool off, locked, empty;
        const char* status;
    };
    const Case cases[] = {
        {"off", true, false, false, "Play style: the Melody layer is off"},
        {"locked", false, true, false, "Play style: the Melody clip is locked"},
        {"empty", false, false, true, "Play style: the Melody layer is empty"},
    };
    // Each case tries the next style, 1 to 3, to show the chosen style is kept even when refused.
    int style = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Project project;
        project.settings.off[kMelody] = c.off;
        if (!c.empty)
            project.clips[kMelody] = clipOf({note(0.0, 0.5, 60), note(1.0, 0.5, 67)}, 4.0, c.locked);
        processor->setProject(std::move(project));
        flushMessages();
        const auto before = processor->project.clips[kMelody];
        editor->applyPlayStyle(static_cast<gen::PlayStyle>(style));
        EXPECT_EQ(editor->statusText, c.status);
        EXPECT_EQ(editor->playStyle, style);
        EXPECT_TRUE(editor->undoStack.empty());
        EXPECT_FALSE(editor->followTarget.pending);
        // The clip must be just as it was: still missing, or sharing its old data.
        EXPECT_EQ(processor->project.clips[kMelody].has_value(), before.has_value());
        if (before) {
            EXPECT_TRUE(processor->project.clips[kMelody]->sharesDataWith(*before));
        }
        ++style;
    }

    // Natural on a clip that carries no style.
    Project project;
    project.clips[kMelody] = layerBarsMelody();
    processor->setProject(std::move(project));
    flushMessages();
    editor->applyPlayStyle(gen::PlayStyle::Natural);
    EXPECT_EQ(editor->statusText, "Play style Natural: nothing to change");
    EXPECT_TRUE(editor->undoStack.empty());
}

} // namespace
} // namespace qv::test
