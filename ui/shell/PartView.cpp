/*
 * Lays out, paints and wires the Part view. The constructor fills the role chooser and hooks each
 * control: settings edits go out through reportSettings to onPartSettings, role and group edits
 * through commitRoleGroup to onRoleGroup, and the dice to onDice. resized stores dotArea,
 * statusArea and previewArea, which textLines and paint read back, so nothing but the background
 * shows before the first layout. paint draws the status dot, the status text and a small piano
 * roll of `clip` spread over `loopBeats`.
 */
#include "ui/shell/PartView.h"

#include "plugin/Groups.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"

#include <algorithm>
#include <cmath>

namespace qv::ui {

namespace {

constexpr int kPartMargin = 12;
constexpr int kChooserWidth = 110;
constexpr int kPartRowHeight = 28;
constexpr int kGap = 8;
constexpr int kPartGroupWidth = 180;
constexpr int kDotColumn = 20;
constexpr int kStatusHeight = 22;
constexpr int kPreviewGap = 6;

constexpr float kDotSize = 10.0f;
constexpr float kDotLine = 1.5f;
constexpr float kStatusFontPx = 12.0f;
constexpr int kMinPreviewRows = 12;

constexpr int kMinOctave = -3;
constexpr int kMaxOctave = 3;
constexpr int kVelocityBoxWidth = 52;
constexpr int kVelocityBoxHeight = 20;

constexpr std::uint32_t kPlaceholderColour = 0xFFA2A1B0u;

// The layer colour of a role; a role without a layer reads as Bass.
juce::Colour roleColour(PluginRole role)
{
    const std::size_t layer = static_cast<std::size_t>(layerIndex(roleLayer(role).value_or(LayerId::Bass)));
    return juce::Colour(palette::layerColours[layer]);
}

} // namespace

void PartView::GroupField::focusLost(FocusChangeType cause)
{
    juce::TextEditor::focusLost(cause);
    if (onFocusLeft)
        onFocusLeft();
}

PartView::PartView()
{
    const char* const roles[] = {"Hub", "Chords", "Bass", "Arp", "Melody"};
    // A ComboBox id of 0 means no selection, so each id is the role code plus one: Hub is 1,
    // Melody is 5.
    for (int code = 0; code < 5; ++code)
        roleChooser.addItem(roles[code], code + 1);
    roleChooser.setTooltip("Role of this instance: Hub = the full composer; Chords / Bass / Arp / Melody = plays "
                           "only that layer of the Hub in the same group.");
    // Skipped while the editor fills the view, so a refresh never sends back the role it just
    // showed.
    roleChooser.onChange = [this] {
        if (!updating)
            commitRoleGroup();
    };
    addAndMakeVisible(roleChooser);

    groupField.setTextToShowWhenEmpty("group name", juce::Colour(kPlaceholderColour));
    groupField.setTooltip("Group name: must match the name of the Hub this Part follows. Press Enter to confirm.");
    groupField.onFocusLeft = [this] {
        if (!updating)
            commitRoleGroup();
    };
    // Enter commits with no `updating` check.
    groupField.onReturnKey = [this] { commitRoleGroup(); };
    addAndMakeVisible(groupField);

    muteButton.setTooltip("Mute this Part (it sends no MIDI).");
    muteButton.onClick = [this] {
        // The toggle's new state is copied into the settings before they are reported.
        settings.mute = muteButton.getToggleState();
        reportSettings();
    };
    octaveDownButton.setTooltip("Play this Part one octave lower (range -3..+3).");
    octaveDownButton.onClick = [this] { stepOctave(-1); };
    octaveUpButton.setTooltip("Play this Part one octave higher (range -3..+3).");
    octaveUpButton.onClick = [this] { stepOctave(1); };
    octaveLabel.setTooltip("Octave shift of this Part.");
    velocitySlider.setSliderStyle(juce::Slider::LinearHorizontal);
    velocitySlider.setTextBoxStyle(juce::Slider::TextBoxRight, false, kVelocityBoxWidth, kVelocityBoxHeight);
    velocitySlider.setRange(10.0, 200.0, 1.0);
    velocitySlider.setTextValueSuffix(" %");
    velocitySlider.setTooltip("Velocity scale of this Part in percent (100 % = as composed).");
    velocitySlider.onValueChange = [this] {
        if (updating)
            return;
        // The slider steps by whole percents; lround turns its double into the stored int, so 99.6
        // becomes 100.
        settings.velocityPct = static_cast<int>(std::lround(velocitySlider.getValue()));
        reportSettings();
    };
    diceButton.setTooltip("Ask the Hub to re-roll this layer");
    diceButton.onClick = [this] {
        if (onDice)
            onDice();
    };
    showState();
}

PartView::~PartView() = default;

void PartView::showState()
{
    const auto code = static_cast<int>(role);
    // A code above 4, outside the chooser's five items, shows as Hub (id 1).
    roleChooser.setSelectedId(code <= 4 ? code + 1 : 1, juce::dontSendNotification);
    muteButton.setToggleState(settings.mute, juce::dontSendNotification);
    octaveLabel.setText(octaveText(settings.octave), juce::dontSendNotification);
    velocitySlider.setValue(settings.velocityPct, juce::dontSendNotification);
    diceButton.setEnabled(true);
}

std::vector<TextLine> PartView::textLines() const
{
    if (statusArea.isEmpty())
        return {};
    return {{statusText(hubConnected, hasLoop), uiFont(kStatusFontPx, false), statusArea.toFloat(), 1.0f,
             juce::Justification::centredLeft}};
}

juce::String PartView::statusText(bool hub, bool loop)
{
    if (hub)
        return loop ? "Hub connected" : "Hub connected, no loop yet: press Compose in the Hub";
    return loop ? "Hub not connected: playing the last loop" : "No Hub found in this group, waiting";
}

juce::String PartView::octaveText(int octave)
{
    // The plus sign is added only for zero and up, as a negative number already carries its minus:
    // 0 gives "Oct +0", -2 gives "Oct -2".
    return juce::String("Oct ") + (octave >= 0 ? "+" : "") + juce::String(octave);
}

void PartView::commitRoleGroup()
{
    if (onRoleGroup)
        onRoleGroup(std::max(0, roleChooser.getSelectedId() - 1), groupField.getText());
}

void PartView::reportSettings()
{
    if (onPartSettings)
        onPartSettings(settings);
}

void PartView::stepOctave(int delta)
{
    // Held to -3..+3; a step past either end leaves the value as it was but still reports the
    // settings.
    settings.octave = std::clamp(settings.octave + delta, kMinOctave, kMaxOctave);
    octaveLabel.setText(octaveText(settings.octave), juce::dontSendNotification);
    reportSettings();
}

void PartView::resized()
{
    // Each piece takes the smaller of its wanted size and the room left, so no bound goes
    // negative. For a 200 x 100 view: c = 176, h = 76, row 28, chooser 110, group field 58 wide;
    // the status row starts at y = 48 and is 22 high, and the preview gets 12 px after a 6 px gap.
    const int c = std::max(0, getWidth() - 2 * kPartMargin);
    const int h = std::max(0, getHeight() - 2 * kPartMargin);

    const int d = std::min(h, kPartRowHeight);
    const int chooserWidth = std::min(c, kChooserWidth);
    roleChooser.setBounds(kPartMargin, kPartMargin, chooserWidth, d);
    const int rest = c - chooserWidth;
    const int gap = std::min(rest, kGap);
    // rest is never below gap, as gap is at most rest, so the field's width is never negative.
    groupField.setBounds(kPartMargin + chooserWidth + gap, kPartMargin, std::min(rest - gap, kPartGroupWidth), d);

    const int g1 = std::min(h - d, kGap);
    const int y = kPartMargin + d + g1;
    const int below = h - d - g1;
    const int r = std::min(below, kStatusHeight);
    const int dotWidth = std::min(c, kDotColumn);
    dotArea = {kPartMargin, y, dotWidth, r};
    statusArea = {kPartMargin + dotWidth, y, c - dotWidth, r};

    const int g2 = std::min(below - r, kPreviewGap);
    previewArea = {kPartMargin, y + r + g2, c, below - r - g2};
}

void PartView::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(palette::panel));
    const juce::Colour layerColour = roleColour(role);

    {
        // The dot stays inside its column (nothing shows of it when the
        // status row has no room).
        const juce::Graphics::ScopedSaveState state(g);
        g.reduceClipRegion(dotArea);
        const juce::Rectangle<float> dot = dotArea.toFloat().withSizeKeepingCentre(kDotSize, kDotSize);
        if (hubConnected) {
            g.setColour(layerColour);
            g.fillEllipse(dot);
        } else {
            g.setColour(juce::Colour(palette::amber));
            g.drawEllipse(dot, kDotLine);
        }
    }

    g.setColour(juce::Colour(palette::text));
    for (const TextLine& line : textLines()) {
        g.setFont(line.font);
        g.drawText(line.text, line.box, line.justification, true);
    }

    if (previewArea.isEmpty())
        return;
    const juce::Rectangle<float> preview = previewArea.toFloat();
    g.setColour(juce::Colour(palette::drawArea));
    g.fillRect(preview);
    g.setColour(juce::Colour(palette::panelLine));
    g.drawRect(preview, 1.0f);

    // `!(loopBeats > 0.0)` also turns away a NaN length, which a plain `<= 0` test would let
    // through.
    if (clip.noteCount() == 0 || !(loopBeats > 0.0))
        return;
    const auto& notes = clip->notes;
    const auto [lowest, highest] = std::minmax_element(
        notes.begin(), notes.end(), [](const NoteEvent& a, const NoteEvent& b) { return a.pitch < b.pitch; });
    const int low = lowest->pitch;
    // The rows span the clip's pitch range, with at least 12 rows so that a narrow range does not
    // make tall bars; 4 px is kept as a margin. A 100 px preview with a span of 12 or fewer
    // pitches gets 96 / 12 = 8 px rows.
    const float row = (preview.getHeight() - 4.0f) / static_cast<float>(std::max(kMinPreviewRows, highest->pitch - low + 1));
    const float width = preview.getWidth();
    g.setColour(layerColour);
    for (const NoteEvent& n : notes) {
        const float x = preview.getX() + static_cast<float>(n.start / loopBeats) * width;
        // The lowest pitch sits in the bottom row, one row above the 2 px bottom margin.
        const float top = preview.getBottom() - 2.0f - static_cast<float>(n.pitch - low + 1) * row;
        // Very short notes stay at least 2 px wide so they remain visible.
        const float w = std::max(2.0f, static_cast<float>(n.length / loopBeats) * width);
        g.fillRect(x, top, w, std::max(2.0f, row - 1.0f));
    }
}

} // namespace qv::ui
