/*
 * Lays out two small bars of the loop view. MelodyQuickBar shows the melody's triplets and spice
 * as stepped knobs and reports each as an integer. ApplyBar offers Apply, plus a followers toggle
 * on Chords, while changes are pending. Both read their state from members (updating, layer,
 * applicable, pendingCount); ApplyBar applies these only in refresh, so refresh has to run after
 * they change.
 */
#include "ui/layer_panels/LoopBars.h"

#include "ui/layer_panels/MelodyParamsPanel.h"
#include "ui/toolkit/ButtonStyle.h"
#include "ui/toolkit/Palette.h"

#include <algorithm>
#include <cmath>

namespace qv::ui {

void setShortSteps(Knob& knob, const std::vector<juce::String>& itemTexts)
{
    std::vector<juce::String> labels;
    labels.reserve(itemTexts.size());
    for (const auto& text : itemTexts)
        labels.push_back(segmentLabel(text)); // the labels of the melody panel's segments
    knob.setSteps(std::move(labels));
}

MelodyQuickBar::MelodyQuickBar()
{
    triplets.setTooltip("Triplets: share of beats played as triplets in the melody (Off, Mix 25 %, Fill 50 %, "
                        "Whole 100 %).");
    spice.setTooltip("Spice: how often the melody gets ONE short, resolved triplet figure (a pickup, turn or run) "
                     "on top of the 16th-note rhythm. Off = never.");
    for (Knob* knob : {&triplets, &spice}) {
        knob->accent = juce::Colour(palette::layerColours[kMelody]);
        addAndMakeVisible(*knob);
    }
    triplets.onValueChange = [this] { report(triplets, onTripletsChanged); };
    spice.onValueChange = [this] { report(spice, onSpiceChanged); };
}

MelodyQuickBar::~MelodyQuickBar() = default;

void MelodyQuickBar::report(const Knob& knob, const std::function<void(int)>& callback) const
{
    // Nothing is reported while updating is set, so the knobs can be moved from outside without
    // reporting back; a non-finite value reports 0.
    if (updating || !callback)
        return;
    const double value = knob.getValue();
    callback(std::isfinite(value) ? static_cast<int>(std::lround(value)) : 0);
}

void MelodyQuickBar::setChoices(const std::vector<juce::String>& tripletItems,
                                const std::vector<juce::String>& spiceItems)
{
    // Each knob takes its steps from the first non-empty list only; later calls leave them as they
    // are.
    if (!tripletsReady && !tripletItems.empty()) {
        setShortSteps(triplets, tripletItems);
        tripletsReady = true;
    }
    if (!spiceReady && !spiceItems.empty()) {
        setShortSteps(spice, spiceItems);
        spiceReady = true;
    }
    resized();
}

void MelodyQuickBar::resized()
{
    // Both 72 x 80 knobs are centred vertically, 6 px apart; a bar under 80 px tall puts them at
    // the top.
    const int y = std::max((getHeight() - 80) / 2, 0);
    triplets.setBounds(0, y, 72, 80);
    spice.setBounds(78, y, 72, 80);
}

ApplyBar::ApplyBar()
{
    applyButton.setButtonText("Apply");
    applyButton.getProperties().set("qvRole", "primary");
    setFill(applyButton, palette::primaryFill);
    applyButton.setTooltip("Applies the changed knobs: new pitches / voicings on the SAME rhythm (one undo step).");
    applyButton.onClick = [this] {
        if (onApply)
            onApply(layer, layer == LayerId::Chords && followersToggle.getToggleState());
    };
    addAndMakeVisible(applyButton);

    followersToggle.setButtonText("+ followers");
    setFill(followersToggle, palette::panel);
    followersToggle.setTooltip("Chords only: also regenerate Bass, Arp and Melody around the new chords (each keeps "
                               "its own rhythm).");
    followersToggle.setToggleState(false, juce::dontSendNotification);
    // Added hidden; refresh shows it only for Chords.
    addChildComponent(followersToggle);
    refresh();
}

ApplyBar::~ApplyBar() = default;

void ApplyBar::refresh()
{
    // The bar is there only while something can be applied.
    setVisible(applicable && pendingCount > 0);
    followersToggle.setVisible(layer == LayerId::Chords);
    applyButton.setEnabled(applicable && pendingCount > 0);
    followersToggle.setEnabled(applicable);
}

void ApplyBar::resized()
{
    const bool chords = layer == LayerId::Chords;
    const int x = (getWidth() - 104) / 2;
    // Chords reserves a 70 px block for Apply, a 4 px gap and the 22 px toggle; other layers
    // reserve 44 px. With height 100 on Chords, Apply sits at y 15 and the toggle at y 45.
    const int block = std::min(chords ? 70 : 44, getHeight());
    int y = (getHeight() - block) / 2;
    const int applyHeight = std::min(block, 26);
    applyButton.setBounds(x, y, 104, applyHeight);
    const int gap = std::min(block - applyHeight, 4);
    y += applyHeight + gap;
    if (chords)
        followersToggle.setBounds(x, y, 104, std::min(block - applyHeight - gap, 22));
}

} // namespace qv::ui
