// The controls of the current layer around the piano roll (macro knobs, tweak
// row, Apply bar, quick bar), the footer bars and the loop title kept in step
// with the processor; the melody form bar's relays; the melody play styles.

#include "ui/shell/QuorvandelEditor.h"

#include "editing/ChordBlocks.h"
#include "generators/MelodyPlayStyle.h"
#include "plugin/EnumNames.h"
#include "theory/ChordNames.h"
#include "theory/ProgressionPresets.h"
#include "ui/layer_panels/MacroKnobs.h"
#include "ui/toolkit/Platform.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>

namespace qv {

namespace {

// Height of the strip along the bottom of the loop view that is repainted when the title changes.
constexpr int kTitleHeight = 22;

// The tweak row's knob values for a stored tweak, in row order.
std::array<double, ui::tweakKnobCount> tweakKnobValues(const editor::LayerTweak& tweak)
{
    // Fractions are scaled by 100 for the percentage knobs; level, transpose and strum
    // milliseconds pass as they are. The order must match the row's knobs.
    return {static_cast<double>(tweak.level), tweak.dynamics * 100.0, tweak.gate * 100.0, tweak.nudge * 100.0,
            static_cast<double>(tweak.transpose), tweak.humanize * 100.0, tweak.strumMs};
}

// The strum-direction selector's item (1 Up, 2 Down, 3 Rnd) for a direction.
int strumDirItem(editor::TweakStrumDir direction)
{
    // Up, and any direction other than Down and Random, selects item 1.
    if (direction == editor::TweakStrumDir::Down)
        return 2;
    if (direction == editor::TweakStrumDir::Random)
        return 3;
    return 1;
}

// The four-chord progression preset that the Chords clip repeats, or none.
std::optional<int> recognisedPreset(const Project& project)
{
    const auto& chords = project.clips[kChords];
    if (!chords)
        return std::nullopt;
    // Chord notes are grouped into blocks with the shared tolerance; no blocks, or any block that
    // is not a known chord, means no preset is named.
    const auto blocks = editor::buildChordBlocks(*chords, editor::kChordGroupTolerance);
    const auto unknown = [](const editor::ChordBlock& b) { return !b.known; };
    if (blocks.empty() || std::any_of(blocks.begin(), blocks.end(), unknown))
        return std::nullopt;

    const SongSettings& settings = project.settings;
    std::optional<int> best;
    std::size_t bestCount = 0;
    // Each preset is repeated across the blocks: with 8 blocks and a 4-chord preset, block i is
    // compared with chord i % 4. A preset longer than the block list is skipped.
    for (const int preset : theory::fourChordPresetsForScale(settings.key, settings.scale)) {
        const auto presetChords = theory::progressionChords(preset, settings.key);
        const std::size_t n = presetChords.size();
        if (n < 1 || n > blocks.size())
            continue;
        bool matches = true;
        for (std::size_t i = 0; i < blocks.size() && matches; ++i) {
            const theory::ChordSpec& c = presetChords[i % n];
            matches = c.root == blocks[i].root && c.type == blocks[i].type;
        }
        // A shorter match wins; on equal counts the earlier one stays.
        if (matches && (!best || n < bestCount)) {
            best = preset;
            bestCount = n;
        }
    }
    return best;
}

} // namespace

bool QuorvandelEditor::layerEditable(const Project& project, LayerId layer)
{
    const auto i = static_cast<std::size_t>(layerIndex(layer));
    const auto& clip = project.clips[i];
    // A layer is editable only with notes, an unlocked clip, no layer lock in the settings, and
    // the layer switched on.
    return clip && clip->noteCount() > 0 && !(*clip)->locked && !project.settings.layerLocks[i]
           && !project.settings.isOff(i);
}

juce::String QuorvandelEditor::loopTitle(const Project& project)
{
    const SongSettings& settings = project.settings;
    // Parts are joined with "  -  ", leaving the separator out while the title is still empty; the
    // key name is trimmed.
    juce::String title = juce::String(theory::keyName(settings.key, settings.scale)).trim();
    if (const auto preset = recognisedPreset(project)) {
        const std::string_view text = theory::progressionPresets[static_cast<std::size_t>(*preset)].text;
        if (title.isNotEmpty())
            title += "  -  ";
        title += juce::String(std::string(text));
    }
    // A loop length of zero or less is left out; 1 reads "1 bar", 4 reads "4 bars".
    if (settings.loopBars > 0) {
        if (title.isNotEmpty())
            title += "  -  ";
        title += juce::String(settings.loopBars) + (settings.loopBars == 1 ? " bar" : " bars");
    }
    return title;
}

void QuorvandelEditor::refreshLayerBars()
{
    const auto layer = static_cast<LayerId>(std::clamp(currentLayer, 0, kNumLayers - 1));
    const auto L = static_cast<std::size_t>(layerIndex(layer));
    const Project& project = qvProcessor.project;

    // Macro knobs: the positions the current parameters stand for.
    ui::MacroKnobBar& macroBar = loopView.macroBar;
    // showLayer runs only when the macro bar was showing another layer.
    if (macroBar.layer != layer)
        macroBar.showLayer(layer);
    macroBar.updating = true;
    for (int k = 0; k < ui::kMacroKnobCount; ++k) {
        const double position = ui::macroKnobPosition(layer, k, project.layerParams, project.settings);
        macroBar.knobs[static_cast<std::size_t>(k)].setValue(ui::macroKnobValue(layer, k, position),
                                                             juce::dontSendNotification);
    }
    macroBar.updating = false;

    // The quick bar and the melody form bar for Melody, the palette for Chords.
    loopView.quickBar.setVisible(layer == LayerId::Melody);
    loopView.showShapeBar = layer == LayerId::Melody;
    loopView.showPalette = layer == LayerId::Chords;
    // The layout is redone after the three visibility choices so the roll makes room for the bars
    // now shown.
    loopView.resized();

    // Tweak row: the layer's tweak in the knobs' display units.
    ui::TweakRow& tweakRow = loopView.tweakRow;
    if (tweakRow.layer != layer) {
        tweakRow.layer = layer;
        tweakRow.applyLayerColour();
        tweakRow.resized();
    }
    // The sanitized copy is shown, so the knobs display the values as sanitized rather than the
    // raw stored ones.
    const editor::LayerTweak tweak = project.layerParams.tweak[L].sanitized();
    tweakRow.updating = true;
    const auto values = tweakKnobValues(tweak);
    for (std::size_t k = 0; k < values.size(); ++k)
        tweakRow.knobs[k].setValue(values[k], juce::dontSendNotification);
    const int item = strumDirItem(tweak.strumDir);
    // The strum selector is repainted only when its item actually changes.
    if (tweakRow.strumDir.value != item) {
        tweakRow.strumDir.value = item;
        tweakRow.strumDir.repaint();
    }
    tweakRow.updating = false;
    tweakRow.repaint();

    // An empty, locked or switched-off layer gets disabled tweak knobs and strum selector.
    const bool editable = layerEditable(project, layer);
    for (ui::Knob& knob : tweakRow.knobs)
        knob.setEnabled(editable);
    tweakRow.strumDir.setEnabled(editable);
    loopView.resized();
    // Pending marks, knob visibility and the Apply bar follow from the layer set above.
    refreshMacroKnobs();

    // Footer bars, values only.
    const SongSettings& settings = project.settings;
    // The footer's humanize bar shows the largest humanize among all layers' tweaks.
    double humanize = 0.0;
    for (const editor::LayerTweak& t : project.layerParams.tweak)
        humanize = std::max(humanize, t.humanize);
    // Swing maps 50 to 0, 62.5 to 0.5 and 75 to 1, clamped outside that range; energy is clamped
    // to 0..1.
    const double footerValues[3] = {std::clamp(settings.energy, 0.0, 1.0),
                                    std::clamp((settings.swing - 50.0) / 25.0, 0.0, 1.0), humanize};
    for (std::size_t j = 0; j < footerBars.size(); ++j)
        footerBars[j].setValue(footerValues[j], juce::dontSendNotification);

    const juce::String title = loopTitle(project);
    // Only the bottom strip is repainted, at most kTitleHeight tall and never taller than the
    // view.
    if (title != loopView.footerText) {
        loopView.footerText = title;
        const int h = std::min(loopView.getHeight(), kTitleHeight);
        loopView.repaint(0, loopView.getHeight() - h, loopView.getWidth(), h);
    }

    // The melody form state.
    const gen::MelodyGenParams& melody = project.layerParams.melody;
    ui::MelodyShapeState shape;
    // A melody with no form preset is shown as AABA.
    shape.formPreset = melody.formPreset.value_or(gen::FormPreset::AABA);
    shape.formText = melody.formText;
    shape.letterShape = melody.letterShape;
    shape.ending = melody.ending;
    for (std::size_t i = 0; i < curveLocks.size(); ++i)
        shape.letterLocked[i] = curveLocks[i] != 0;
    shape.playStyle = playStyle;
    shape.editable = true;
    clipEditorHost.setMelodyShape(shape);
}

void QuorvandelEditor::refreshMacroKnobs()
{
    const auto layer = static_cast<LayerId>(std::clamp(currentLayer, 0, kNumLayers - 1));
    const auto L = static_cast<std::size_t>(layerIndex(layer));
    ui::MacroKnobBar& macroBar = loopView.macroBar;

    // Counts the current layer's knobs marked as waiting in waitingKnobs; the Apply bar shows this
    // count.
    int waiting = 0;
    bool marksChanged = false;
    bool layoutChanged = false;
    for (int k = 0; k < ui::kMacroKnobCount; ++k) {
        const auto i = static_cast<std::size_t>(k);
        const bool mark = waitingKnobs[L][i] != 0;
        if (macroBar.pending[i] != mark) {
            macroBar.pending[i] = mark;
            marksChanged = true;
        }
        if (mark)
            ++waiting;
        // When a knob's visibility changes, the bar re-lays itself out, repaints and tells its
        // listener once after the loop.
        const bool shown = ui::macroKnobShown(layer, k);
        if (macroBar.knobs[i].isVisible() != shown) {
            macroBar.knobs[i].setVisible(shown);
            layoutChanged = true;
        }
    }
    if (marksChanged)
        macroBar.repaint();
    if (layoutChanged) {
        macroBar.resized();
        macroBar.repaint();
        if (macroBar.onLayoutChanged)
            macroBar.onLayoutChanged();
    }

    ui::ApplyBar& applyBar = loopView.applyBar;
    // On a layer change the Apply bar is re-targeted before its count is compared.
    if (applyBar.layer != layer) {
        applyBar.layer = layer;
        applyBar.refresh();
        applyBar.resized();
    }
    if (applyBar.pendingCount != waiting) {
        applyBar.pendingCount = waiting;
        applyBar.refresh();
        applyBar.repaint();
    }
    // Applicability is recomputed and refreshed on every call, whether or not the layer or count
    // changed.
    applyBar.applicable = layerEditable(qvProcessor.project, layer);
    applyBar.refresh();
}

// ---------------------------------------------------------------- melody form

void QuorvandelEditor::editMelodyParams(const std::function<void(gen::MelodyGenParams&)>& edit)
{
    // After the edit goes through editLayerParams, the processor's melody record is copied into
    // the hidden panel so both hold the same choices.
    editLayerParams([&edit](builder::LayerParams& params) { edit(params.melody); });
    // The hidden panel holds the quick bar's choices: it keeps the new record.
    melodyParams.params = qvProcessor.project.layerParams.melody;
    melodyParams.refreshFromParams();
}

void QuorvandelEditor::wireBars()
{
    clipEditorHost.onLetterShape = [this](int letter, const std::optional<gen::LetterShape>& shape) {
        // Only letters 0 to 2 are accepted; other indices are ignored.
        if (letter < 0 || letter > 2)
            return;
        editMelodyParams(
            [letter, &shape](gen::MelodyGenParams& p) { p.letterShape[static_cast<std::size_t>(letter)] = shape; });
        // The letter's index is passed so only that letter is retuned; form-wide changes below
        // pass -1.
        retuneMelodyToCurve(letter);
    };
    clipEditorHost.onPlayStyle = [this](gen::PlayStyle style) { applyPlayStyle(style); };
    clipEditorHost.onLetterCurveLock = [this](int letter, bool locked) {
        if (letter < 0 || letter > 2)
            return;
        curveLocks[static_cast<std::size_t>(letter)] = locked ? 1 : 0;
        refreshLayerBars();
    };
    clipEditorHost.onFormPreset = [this](gen::FormPreset preset) {
        editMelodyParams([preset](gen::MelodyGenParams& p) {
            p.formPreset = preset;
            // Choosing a preset drops any typed form text.
            p.formText.clear();
        });
        retuneMelodyToCurve(-1);
    };
    clipEditorHost.onFormText = [this](const std::string& text) {
        editMelodyParams([&text](gen::MelodyGenParams& p) { p.formText = text; });
        retuneMelodyToCurve(-1);
    };
}

// ---------------------------------------------------------------- play styles

void QuorvandelEditor::applyPlayStyle(gen::PlayStyle style)
{
    // The chosen style is stored before the checks, so a refused application still leaves it as
    // the style shown in the form bar. The name index is clamped to 0..4.
    playStyle = static_cast<std::int32_t>(style);
    const auto index = static_cast<std::size_t>(std::clamp(playStyle, 0, 4));
    const juce::String name(std::string(EnumNames<gen::PlayStyle>::names[index]));

    Project working = qvProcessor.project;
    const auto& current = working.clips[kMelody];
    // The Melody layer must be on, have notes and be unlocked; each refusal leaves a status and
    // changes nothing.
    if (working.settings.off[kMelody]) {
        showStatus("Play style: the Melody layer is off", true);
        return;
    }
    if (!current || current->noteCount() == 0) {
        showStatus("Play style: the Melody layer is empty", true);
        return;
    }
    if ((*current)->locked) {
        showStatus("Play style: the Melody clip is locked", true);
        return;
    }

    // Styles replace each other: while the clip is still the last style's
    // result, the next one starts from the clip that style was applied to.
    const bool stillStyled = playStyleBase && playStyleResult && current->sharesDataWith(*playStyleResult);
    // E.g. style A turned clip X into Y; choosing B while the clip is still Y builds B from X, not
    // from Y. Once the clip has been edited, the edited clip becomes the base.
    const Clip base = stillStyled ? *playStyleBase : *current;
    const Clip result = gen::playStyleClip(base, style, beatsPerBar());
    // A result sharing its data with the current clip means the style changed nothing, so no undo
    // step is pushed.
    if (result.sharesDataWith(*current)) {
        showStatus("Play style " + name + ": nothing to change", true);
        return;
    }

    // The snapshot holds the clip before the style; base and result are remembered for the next
    // style choice.
    pushUndoSnapshot(working, true);
    playStyleBase = base;
    playStyleResult = result;
    working.clips[kMelody] = result;
    commitProject(working);

    // The Follow offer is raised for Melody as after a clip edit, but the earlier offer is not
    // saved and the undo history is kept.
    followTarget.pending = true;
    followTarget.editedLayer = static_cast<std::uint8_t>(kMelody);
    ++followTarget.editCount;
    followTarget.lastEditMs = ui::platform().millisecondCounterHiRes();
    refreshFollowButton();
    showStatus("Play style: " + name, true);
}

} // namespace qv
