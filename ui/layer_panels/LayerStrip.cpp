/*
 * Builds the layer settings strip and keeps its controls in step with three records: routing, bend
 * and dice options. Each control's handler writes the field it edits, refreshes the controls that
 * depend on it, then reports the whole record through the matching callback. The refresh functions
 * work the other way: they show a record without notifications, so showing the owner's values
 * never reports back. resized computes every bound and the rectangles that paint draws in, and
 * collapsing hides everything but the collapse button.
 */
#include "ui/layer_panels/LayerStrip.h"

#include "editing/DiceDensity.h"
#include "ui/layer_panels/IdeaBar.h"
#include "ui/layer_panels/SettingsPanelFrame.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qv::ui {

namespace {

constexpr std::uint8_t stripUnheardAlpha = 0x59;
constexpr int densitySteps = 9;   // -100 % .. +100 % in quarters
constexpr int densityZeroStep = 4;
constexpr int maxMembers = 15;

std::vector<juce::String> bendStepLabels()
{
    std::vector<juce::String> labels;
    for (const double range : bendRangeSteps)
        labels.push_back("+-" + juce::String(static_cast<int>(range)));
    return labels;
}

std::vector<juce::String> memberStepLabels()
{
    std::vector<juce::String> labels;
    for (int count = 1; count <= maxMembers; ++count)
        labels.push_back(juce::String(count));
    return labels;
}

// The density knob's step of a density, in quarters from -1 to +1 (a value
// that is not a number reads as 0).
int densityStep(double density)
{
    // Example: 0.5 gives round(2.0) + 4 = step 6 ("+50%"), while -1.3 gives -5 + 4 = -1, clamped
    // to step 0.
    const double quarters = std::isnan(density) ? 0.0 : std::round(density * 4.0);
    return static_cast<int>(std::clamp(quarters + densityZeroStep, 0.0, densitySteps - 1.0));
}

// The bend and members knobs sit in bands lower than a full knob: they are
// drawn compact, at the largest size whose value text still fits the band.
void showCompact(Knob& knob, int height)
{
    const int sizeClass = knobClassForHeight(height);
    // Skipped when nothing changes, since resized calls this for the knobs on every layout.
    if (knob.compact && knob.sizeClass == sizeClass)
        return;
    knob.compact = true;
    knob.sizeClass = sizeClass;
    knob.repaint();
}

} // namespace

LayerStrip::LayerStrip()
{
    for (int layer = 0; layer < kNumLayers; ++layer) {
        Row& row = rows[static_cast<std::size_t>(layer)];
        row.routing.channel.setTooltip("MIDI channel of this layer (picking a channel another layer uses swaps the two)");
        // Any routing edit in a row re-shows every row and then reports the whole routing.
        row.routing.attach(*this, routing, layer, [this] {
            refreshRouting();
            reportRouting();
        });
        row.bend.setSteps(bendStepLabels());
        row.bend.accent = juce::Colour(palette::layerColours[static_cast<std::size_t>(layer)]);
        row.bend.setTooltip(layer == layerIndex(LayerId::Bass)
                                ? "Bend range of the bass channel (semitones)"
                                : "Bend range shared by Chords, Arp and Melody (semitones)");
        // Captures the row by reference; rows is a fixed array member, so the address stays valid
        // for the strip's life.
        row.bend.onValueChange = [this, layer, &row] {
            const double range = bendRangeSteps[static_cast<std::size_t>(
                stepIndex(row.bend.getValue(), static_cast<int>(bendRangeSteps.size())))];
            (layer == layerIndex(LayerId::Bass) ? bend.bassRange : bend.otherRange) = range;
            refreshRouting();
            reportBend();
        };
        addAndMakeVisible(row.bend);
    }

    mpeButton.setClickingTogglesState(true);
    mpeButton.setTooltip("Poly bend (MPE): one note per member channel, every note can bend on its own (master "
                         "channel 1, members 2..)");
    mpeButton.onClick = [this] {
        // Refreshes because MPE switches which knobs are enabled: the bend knobs go off and the
        // members knob comes on.
        bend.mpe = mpeButton.getToggleState();
        refreshRouting();
        reportBend();
    };
    addAndMakeVisible(mpeButton);

    membersKnob.setSteps(memberStepLabels());
    membersKnob.setTooltip("Number of MPE member channels (1..15)");
    membersKnob.onValueChange = [this] {
        // The knob's step indices 0..14 carry the labels 1..15, hence the +1: step 3 stores 4
        // members.
        bend.mpeMembers = stepIndex(membersKnob.getValue(), maxMembers) + 1;
        reportBend();
    };
    addAndMakeVisible(membersKnob);

    densityKnob.setSteps({"-100%", "-75%", "-50%", "-25%", "0", "+25%", "+50%", "+75%", "+100%"});
    // Double-click returns the knob to step 4, the "0" label.
    densityKnob.setDoubleClickReturnValue(true, densityZeroStep);
    densityKnob.setTooltip("Fewer or more notes when the selection is regenerated (double-click = 0)");
    densityKnob.onValueChange = [this] {
        // Step 6 gives (6 - 4) * 0.25 = 0.5, and step 0 gives -1.0.
        options.density = (stepIndex(densityKnob.getValue(), densitySteps) - densityZeroStep) * 0.25;
        reportOptions();
    };
    addAndMakeVisible(densityKnob);

    for (int timing = 0; timing < engine::kDiceTimingCount; ++timing) {
        const auto label = engine::kDiceTimingLabels[static_cast<std::size_t>(timing)];
        // ComboBox item ids start at 1 because JUCE reserves 0 for no selection, so timing n has
        // id n + 1.
        timingCombo.addItem(juce::String::fromUTF8(label.data(), static_cast<int>(label.size())), timing + 1);
    }
    timingCombo.setSelectedId(1, juce::dontSendNotification);
    timingCombo.setTooltip("Timing of the regenerated notes: keep it, straight 1/16, triplets, swing or a per-beat mix");
    timingCombo.onChange = [this] {
        options.timing = static_cast<engine::DiceTiming>(
            std::clamp(timingCombo.getSelectedId() - 1, 0, engine::kDiceTimingCount - 1));
        reportOptions();
    };
    addAndMakeVisible(timingCombo);

    keepRhythmButton.setClickingTogglesState(true);
    keepRhythmButton.setTooltip("Keep the timing and the number of notes, change only the pitches");
    keepRhythmButton.onClick = [this] {
        options.keepRhythm = keepRhythmButton.getToggleState();
        // Refreshes so the enabling of density and timing follows the new keep rhythm state before
        // the options are reported.
        refreshRegenerateOptions();
        reportOptions();
    };
    addAndMakeVisible(keepRhythmButton);

    keepPitchButton.setClickingTogglesState(true);
    keepPitchButton.setTooltip("Keep the pitches, change only the timing");
    keepPitchButton.onClick = [this] {
        options.keepPitch = keepPitchButton.getToggleState();
        reportOptions();
    };
    addAndMakeVisible(keepPitchButton);

    collapseButton.iconSize = 16.0f;
    collapseButton.onClick = [this] { toggleCollapsed(); };
    addAndMakeVisible(collapseButton);

    // Shows the default records, so the controls match them before the owner sends its own.
    refreshRouting();
    refreshRegenerateOptions();
}

void LayerStrip::refreshRouting()
{
    for (int layer = 0; layer < kNumLayers; ++layer) {
        Row& row = rows[static_cast<std::size_t>(layer)];
        row.routing.show(routing, layer);
        const double range = layer == layerIndex(LayerId::Bass) ? bend.bassRange : bend.otherRange;
        // Set without notification so the knob's handler does not write the range back and report
        // it.
        row.bend.setValue(nearestIndex(bendRangeSteps, range), juce::dontSendNotification);
        row.bend.setEnabled(!bend.mpe);
    }
    mpeButton.setToggleState(bend.mpe, juce::dontSendNotification);
    // Counts out of range show at the nearest end: 0 shows step 0 ("1"), and 20 shows step 14
    // ("15").
    membersKnob.setValue(std::clamp(bend.mpeMembers, 1, maxMembers) - 1, juce::dontSendNotification);
    membersKnob.setEnabled(bend.mpe);
    repaint();
}

void LayerStrip::refreshRegenerateOptions()
{
    densityKnob.setValue(densityStep(options.density), juce::dontSendNotification);
    // Capped so an out-of-range timing selects the last item rather than an id that has no item.
    timingCombo.setSelectedId(std::min(static_cast<int>(options.timing) + 1, engine::kDiceTimingCount),
                              juce::dontSendNotification);
    keepRhythmButton.setToggleState(options.keepRhythm, juce::dontSendNotification);
    keepPitchButton.setToggleState(options.keepPitch, juce::dontSendNotification);
    densityKnob.setEnabled(!options.keepRhythm);
    timingCombo.setEnabled(!options.keepRhythm);
}

void LayerStrip::reportRouting()
{
    // Repaints because paint draws the heard or unheard look from mute and solo, and the
    // shared-channel warning from the channels.
    repaint();
    if (onRoutingChange)
        onRoutingChange(routing);
}

void LayerStrip::reportBend()
{
    if (onBendChange)
        onBendChange(bend);
}

void LayerStrip::reportOptions()
{
    if (onRegenerateOptionsChange)
        onRegenerateOptionsChange(options);
}

void LayerStrip::toggleCollapsed()
{
    collapsed = !collapsed;
    collapseButton.kind = collapsed ? icon::chevronRight : icon::chevronLeft;
    collapseButton.setTooltipWithShortcut(collapsed ? "Show layer settings" : "Hide layer settings", {});
    collapseButton.repaint();
    // Hides or shows every child except the collapse button, which stays so the strip can be
    // expanded again.
    for (juce::Component* child : getChildren())
        if (child != &collapseButton)
            child->setVisible(!collapsed);
    // Laid out again because the collapse button moves between the collapsed and expanded layouts.
    resized();
    repaint();
    if (onCollapsedChange)
        onCollapsedChange(collapsed);
}

void LayerStrip::resized()
{
    const int w = getWidth(), h = getHeight();
    const int top = std::min(h, 28);
    if (collapsed) {
        // When collapsed, only the button is placed: 24 px square and centred in the top band of
        // up to 28 px.
        collapseButton.setBounds((w - 25) / 2, (top - 24) / 2, 24, 24);
        return;
    }

    // Content spans x 8 to 8 + d, leaving 9 px on the right, where paint draws the 1 px divider.
    const int d = std::max(w - 17, 0);
    int rest = std::max(h - top, 0);

    // The collapse button takes the last 28 px (or less) of the content width and the title the
    // rest: width 300 gives d = 283, the button at x 263 and a 255 px title.
    const int b = std::min(d, 28);
    const int e = std::max(top - 4, 0);
    collapseButton.setBounds(8 + d - b, 2, b, e);
    titleArea = {8, 2, d - b, e};

    // Row columns: name, mute, solo, a gap and the bend knob; the channel
    // combo sits under the name, left of the gap.
    const int rowWidth = std::max(d - 18, 0);
    const int knobWidth = std::min(rowWidth, 72);
    const int beforeKnob = rowWidth - knobWidth;
    const int gap = std::min(beforeKnob, 4);
    const int soloSlot = std::min(rowWidth - knobWidth - gap, 28);
    const int muteSlot = std::min(rowWidth - knobWidth - gap - soloSlot, 28);
    // Slots are handed out from the right, each getting only what is left, so a narrow strip
    // shrinks the name first. With d = 283: row 265, knob 72, gap 4, solo and mute 28 each, name
    // 133; the knob sits at x 215, solo at 184 and mute at 156.
    const int nameWidth = rowWidth - knobWidth - gap - soloSlot - muteSlot;
    const int knobX = 22 + beforeKnob;
    const int soloSlotX = 22 + rowWidth - knobWidth - gap - soloSlot;
    const int soloX = soloSlotX + (soloSlot - 26) / 2;
    const int muteSlotX = soloSlotX - muteSlot;
    const int muteX = muteSlotX + (muteSlot - 26) / 2;
    const int comboRoom = beforeKnob - gap;
    const int comboLead = std::min(comboRoom, 110);
    const int comboWidth = std::min(comboRoom - comboLead, 110);
    // The combo is centred in a lead of up to 110 px at the row's left: 189 px of room gives a
    // combo 79 px wide at x 37, and 300 px gives 110 px wide at x 22.
    const int comboX = 22 + (comboLead - comboWidth) / 2;

    int y = top;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Each row takes up to 64 px plus a gap of up to 4 px from what is left; rows past the end
        // of the height get 0 px.
        const int rowHeight = std::min(rest, 64);
        rest -= rowHeight;
        const int rowGap = std::min(rest, 4);
        rest -= rowGap;
        rowAreas[i] = {8, y, d, rowHeight};
        const int knobHeight = std::max(rowHeight - 4, 0);
        const int half = knobHeight / 2;
        RoutingRow& controls = rows[i].routing;
        rows[i].bend.setBounds(knobX, y + 2, knobWidth, knobHeight);
        showCompact(rows[i].bend, knobHeight);
        // Solo, mute and the name share the upper half of the knob height, and the channel combo
        // takes the lower half. A 64 px row gives a 60 px knob, 30 px halves, and buttons set 3 px
        // into the upper half.
        controls.solo.setBounds(soloX, y + 2 + (half - 24) / 2, 26, 24);
        controls.mute.setBounds(muteX, y + 2 + (half - 24) / 2, 26, 24);
        nameAreas[i] = {22, y + 2, nameWidth, half};
        controls.channel.setBounds(comboX, y + 2 + half + (knobHeight - half - 24) / 2, comboWidth, 24);
        y += rowHeight + rowGap;
    }

    // Bend band: the MPE button centred in the room left of the members knob.
    const int bandHeight = std::min(rest, 64);
    rest -= bandHeight;
    const int membersWidth = std::min(d, 72);
    membersKnob.setBounds(8 + d - membersWidth, y, membersWidth, bandHeight);
    showCompact(membersKnob, bandHeight);
    const int mpeRoom = d - membersWidth;
    const int mpeLead = std::min(mpeRoom, 150);
    const int mpeWidth = std::min(mpeRoom - mpeLead, 150);
    // Centred the same way as the channel combo, in a lead of up to 150 px.
    mpeButton.setBounds(8 + (mpeLead - mpeWidth) / 2, y + (bandHeight - 24) / 2, mpeWidth, 24);
    y += bandHeight;

    const int warningHeight = std::min(rest, 28);
    rest -= warningHeight;
    warningArea = {8, y, d, warningHeight};
    y += warningHeight;

    // Dice options: a 20 px title, the density knob at the left, the timing
    // combo and the two keep buttons beside it.
    const int diceHeight = std::min(rest, 108);
    diceTitleArea = {8, y, d, diceHeight};
    const int yd = y + 20;
    const int belowTitle = std::max(diceHeight - 20, 0);
    const int densityWidth = std::min(d, 72);
    // The density knob is always 80 px tall, even when the dice band has less height.
    densityKnob.setBounds(8, yd, densityWidth, 80);
    const int densityGap = std::min(d - densityWidth, 8);
    const int sideWidth = d - densityWidth - densityGap;
    const int sideX = densityWidth + densityGap + 8;
    const int timingHeight = std::min(belowTitle, 24);
    timingCombo.setBounds(sideX, yd, sideWidth, timingHeight);
    const int keepGap = std::min(belowTitle - timingHeight, 4);
    const int keepHeight = std::min(belowTitle - timingHeight - keepGap, 24);
    // Below 4 px of room the rhythm button's share would turn negative: it
    // gets none.
    const int rhythmWidth = std::max(std::min(sideWidth, sideWidth / 2 - 2), 0);
    const int buttonGap = std::min(sideWidth - rhythmWidth, 4);
    // With d = 283 the side column starts at x 88 and is 203 px wide: rhythm 99 px, a 4 px gap,
    // then pitch 100 px.
    keepRhythmButton.setBounds(sideX, yd + timingHeight + keepGap, rhythmWidth, keepHeight);
    keepPitchButton.setBounds(sideX + rhythmWidth + buttonGap, yd + timingHeight + keepGap,
                              sideWidth - rhythmWidth - buttonGap, keepHeight);
}

void LayerStrip::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(palette::panel));
    g.setColour(juce::Colour(palette::divider));
    g.fillRect(getWidth() - 1, 0, 1, getHeight());
    if (collapsed)
        return;

    g.setFont(uiFont(11.0f, false));
    g.setColour(juce::Colour(palette::dimText));
    g.drawText("Layer settings", titleArea, juce::Justification::centredLeft, false);

    for (int layer = 0; layer < kNumLayers; ++layer) {
        const auto i = static_cast<std::size_t>(layer);
        const juce::Rectangle<int> row = rowAreas[i];
        g.setColour(juce::Colour(palette::panel));
        g.fillRoundedRectangle(row.toFloat(), 4.0f);
        // A layer silenced by mute or solo gets its colour bar at alpha 0x59 and its name in dim
        // text.
        const bool heard = heardByMuteSolo(routing.mute, routing.solo, static_cast<LayerId>(layer));
        const juce::Colour colour(palette::layerColours[i]);
        g.setColour(heard ? colour : colour.withAlpha(stripUnheardAlpha));
        g.fillRect(row.getX() + 2, row.getY() + 4, 4, std::max(row.getHeight() - 8, 0));
        g.setFont(uiFont(12.0f, true));
        g.setColour(juce::Colour(heard ? palette::text : palette::dimText));
        g.drawText(layerDisplayName(static_cast<LayerId>(layer)), nameAreas[i], juce::Justification::centredLeft,
                   false);
    }

    g.setFont(uiFont(11.0f, false));
    g.setColour(juce::Colour(palette::dimText));
    g.drawText("Regenerate selection", diceTitleArea.getX() + 8, diceTitleArea.getY(),
               std::max(diceTitleArea.getWidth() - 8, 0), 20, juce::Justification::centredLeft, false);

    paintSharedChannelWarning(g, warningArea, routing.channel);
}

} // namespace qv::ui
