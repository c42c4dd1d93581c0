/*
 * Builds the header strips shown above the layer views. Free helpers give each bar its compact
 * form, lay it out and paint the shared background, stripe and title. The Chords header adds a
 * progression chooser that offers only the four-chord presets fitting keyRoot and scale. Stepping
 * and menu picks go out through onProgression and update only lastProgression_. The shown preset
 * changes only when the owner calls setProgression.
 */
#include "ui/layer_panels/BandHeaders.h"

#include "plugin/LayerId.h"
#include "theory/ProgressionPresets.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"

#include <algorithm>

namespace qv::ui {
namespace {

// The chooser buttons are 24 px tall and centred vertically in resized.
constexpr int kBandButtonHeight = 24;
constexpr int kBandStepButtonWidth = 28;
// The Chords bar starts here. kChordLook and ChordBandHeader::resized both use this value.
constexpr int kChordBarX = 92;
constexpr int kProgressionLabelWidth = 72;

// The second field is the title width and the third is where the bar begins, in pixels from the
// left edge.
constexpr BandHeaderLook kBassLook{"Bass view", 72, 88, palette::layerColours[kBass]};
constexpr BandHeaderLook kChordLook{"Chord view", 76, kChordBarX, palette::layerColours[kChords]};
constexpr BandHeaderLook kArpLook{"Arp view", 64, 80, palette::layerColours[kArp]};
constexpr BandHeaderLook kMelodyLook{"Melody view", 84, 100, palette::layerColours[kMelody]};

// The index is not checked, so callers must pass one inside the presets table.
juce::String presetText(int index)
{
    const auto t = theory::progressionPresets[static_cast<size_t>(index)].text;
    return juce::String::fromUTF8(t.data(), static_cast<int>(t.size()));
}

// A scale outside the table reads as the first scale, as the song files do.
theory::ScaleId knownScale(theory::ScaleId scale)
{
    // For example, a scale id at or above kScaleCount becomes Ionian, so lookups in kScales stay
    // in range.
    return scale < theory::kScaleCount ? scale : theory::ScaleId{theory::kScaleIonian};
}

} // namespace

void attachBandHeaderBar(juce::Component& header, PatternBar& bar)
{
    bar.compact = true;
    // The bar is laid out and redrawn again after compact is switched on.
    bar.resized();
    bar.repaint();
    header.addAndMakeVisible(bar);
}

void layoutBandHeaderBar(PatternBar& bar, int width, int height, int barX)
{
    // Width / 4, clamped to 120..240. An 800 px header gives 200, and a 300 px header gives 120.
    bar.preferredNameWidth = std::clamp(width / 4, 120, 240);
    bar.resized(); // the bar may keep its size, and then would not lay itself out again
    // The bar's width never goes below 0, even when the header is narrower than barX.
    bar.setBounds(barX, 0, std::max(0, width - barX), height);
}

void paintBandHeader(juce::Graphics& g, int height, const BandHeaderLook& look)
{
    g.fillAll(juce::Colour(palette::panel));
    g.setColour(juce::Colour(look.colour));
    // A 3 px stripe in the layer colour along the left edge.
    g.fillRect(0, 0, 3, height);
    g.setFont(uiFont(12.0f, true));
    g.setColour(juce::Colour(palette::text));
    g.drawText(look.title, juce::Rectangle<float>(8.0f, 0.0f, static_cast<float>(look.titleWidth),
                                                  static_cast<float>(height)),
               juce::Justification::centredLeft, false);
}

BassBandHeader::BassBandHeader() : PatternBandHeader(kBassLook) {}
ArpBandHeader::ArpBandHeader() : PatternBandHeader(kArpLook) {}
MelodyBandHeader::MelodyBandHeader() : PatternBandHeader(kMelodyLook) {}

// ---------------------------------------------------------------- chords

ChordBandHeader::ChordBandHeader()
{
    attachBandHeaderBar(*this, bar);

    chooserButton_.setTooltip("Current progression. Click to pick another one (only progressions that fit the "
                              "scale are listed): only the chords change, lengths and playing style stay.");
    previousButton_.setTooltip("Previous progression (of those that fit the scale)");
    nextButton_.setTooltip("Next progression (of those that fit the scale)");
    chooserButton_.onClick = [this] { showProgressionMenu(); };
    previousButton_.onClick = [this] { stepProgression(-1); };
    nextButton_.onClick = [this] { stepProgression(+1); };

    addAndMakeVisible(previousButton_);
    addAndMakeVisible(chooserButton_);
    addAndMakeVisible(nextButton_);

    // Starts with no preset, not custom, and enabled, so the chooser reads "Choose...".
    setProgression(-1, false, true);
}

ChordBandHeader::~ChordBandHeader() = default;

void ChordBandHeader::setProgression(std::int32_t index, bool custom, bool enabled)
{
    // A valid index sets both current and last. An invalid one clears only current, so stepping
    // can resume from the last preset.
    if (index >= 0 && index < theory::kProgressionPresetCount) {
        currentProgression_ = index;
        lastProgression_ = index;
        chooserButton_.setButtonText(presetText(index));
    } else {
        currentProgression_ = -1;
        chooserButton_.setButtonText(custom ? "Custom" : "Choose...");
    }
    previousButton_.setEnabled(enabled);
    chooserButton_.setEnabled(enabled);
    nextButton_.setEnabled(enabled);
}

std::vector<int> ChordBandHeader::offeredPresets() const
{
    // The root is brought into 0..11 even when negative. For example, -1 becomes 11 and 14 becomes
    // 2.
    return theory::fourChordPresetsForScale(((keyRoot % 12) + 12) % 12, knownScale(scale));
}

void ChordBandHeader::stepProgression(std::int32_t direction)
{
    // Without a callback, nothing happens and no state changes.
    if (!onProgression)
        return;
    // While custom or unset, stepping starts from the last preset reported or shown.
    const int start = currentProgression_ >= 0 ? currentProgression_ : lastProgression_;
    const auto offered = offeredPresets();
    if (offered.empty())
        return;

    const int n = static_cast<int>(offered.size());
    const auto it = std::find(offered.begin(), offered.end(), start);
    int chosen;
    if (it != offered.end()) {
        const int i = static_cast<int>(it - offered.begin());
        // Wraps at both ends. With n = 5, i = 4 and +1 gives index 0, while i = 0 and -1 gives
        // index 4.
        chosen = offered[static_cast<size_t>(direction > 0 ? (i + 1) % n : (i + n - 1) % n)];
    } else {
        // A start outside the offered list, including -1, jumps to the first item for +1 or the
        // last for -1.
        chosen = direction <= 0 ? offered.back() : offered.front();
    }
    // Only lastProgression_ moves. The button text and currentProgression_ wait for the owner's
    // setProgression.
    lastProgression_ = chosen;
    onProgression(chosen);
}

juce::PopupMenu ChordBandHeader::buildProgressionMenu() const
{
    const auto offered = offeredPresets();
    const auto& scaleName = theory::kScales[knownScale(scale)].name;
    juce::PopupMenu menu;
    // A disabled first line names the scale and counts the offered presets.
    menu.addItem(progressionMenuHeader,
                 "4 chords, fits the scale: " +
                     juce::String::fromUTF8(scaleName.data(), static_cast<int>(scaleName.size())) + " (" +
                     juce::String(static_cast<int>(offered.size())) + ")",
                 false, false);
    menu.addSeparator();
    for (const int p : offered)
        menu.addItem(progressionMenuEntryBase + p, presetText(p), true, p == currentProgression_);
    return menu;
}

void ChordBandHeader::handleProgressionMenuResult(int result)
{
    // A dismissed menu (0) and the header id (1) fall below the entry base and are ignored.
    if (result < progressionMenuEntryBase || !onProgression)
        return;
    lastProgression_ = result - progressionMenuEntryBase;
    onProgression(lastProgression_);
}

void ChordBandHeader::showProgressionMenu()
{
    auto menu = buildProgressionMenu();
    menu.setLookAndFeel(&getLookAndFeel());
    const auto options = juce::PopupMenu::Options().withTargetComponent(&chooserButton_);
    // SafePointer lets a result that arrives after this header is deleted do nothing.
    juce::Component::SafePointer<ChordBandHeader> self(this);
    auto chosen = [self](int result) {
        if (self != nullptr)
            self->handleProgressionMenuResult(result);
    };
    // An openMenu set by the owner replaces the real popup.
    if (openMenu)
        openMenu(menu, options, std::move(chosen));
    else
        menu.showMenuAsync(options, std::move(chosen));
}

void ChordBandHeader::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int y = (h - kBandButtonHeight) / 2;
    // Trace for w = 900: c = 150 and e = 678, so the layout is wide. "<" sits at 678, the chooser
    // at 710, ">" at 864 and the label at 602.
    const int c = std::clamp(w / 6, 110, 170);
    const int e = w - c - 72;
    const bool wide = e > 156;

    // When e is 156 or less, fixed positions are used: 156, 188, 302 for c = 110, and the label at
    // 80.
    previousButton_.setBounds(wide ? e : 156, y, kBandStepButtonWidth, kBandButtonHeight);
    chooserButton_.setBounds(wide ? w - c - 40 : 188, y, c, kBandButtonHeight);
    nextButton_.setBounds((wide ? w - c - 36 : 192) + c, y, kBandStepButtonWidth, kBandButtonHeight);
    progressionLabelArea_ = {wide ? w - c - 148 : 80, 0, kProgressionLabelWidth, h};

    bar.preferredNameWidth = std::clamp(w / 5, 120, 210);
    bar.resized();
    // The bar runs from x 92 to 8 px left of the label. A label at 602 gives a bar 502 px wide.
    bar.setBounds(kChordBarX, 0, std::max(0, progressionLabelArea_.getX() - 100), h);
}

void ChordBandHeader::paint(juce::Graphics& g)
{
    paintBandHeader(g, getHeight(), kChordLook);
    g.setFont(uiFont(12.0f, false));
    // This text reuses the colour paintBandHeader set last, with a non-bold font.
    g.drawText("Progression", progressionLabelArea_, juce::Justification::centredRight, false);
}

} // namespace qv::ui
