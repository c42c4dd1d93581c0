#include "ui/layer_panels/LoopView.h"

#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"

#include <algorithm>
#include <cmath>

namespace qv::ui {

namespace {

constexpr int footerHeight = 22;
constexpr int railWidth = 100;
constexpr int bandHeight = 184;      // unscaled height of the top band
constexpr int centreHalfGap = 86;    // half the gap kept free around the view's centre
constexpr int rightPartMinimum = 380; // unscaled width the shape bar or palette needs
constexpr int assumedBandWidth = 480; // the band width assumed before Melody was shown
constexpr double loopMinimumScale = 0.6;

} // namespace

LoopView::LoopView(juce::Component& railComponent, juce::Component& hostComponent)
    : rail(railComponent), host(hostComponent)
{
    addAndMakeVisible(rail);
    addAndMakeVisible(macroBar);
    addAndMakeVisible(applyBar);
    addAndMakeVisible(tweakRow);
    addChildComponent(quickBar);
    addAndMakeVisible(host);
    addChildComponent(placeholder);

    placeholder.onTurnOn = [this] {
        if (onTurnLayerOn)
            onTurnLayerOn();
    };
    macroBar.onMacroChanged = [this](LayerId layer, int knob, double position) {
        if (onMacroChanged)
            onMacroChanged(layer, knob, position);
    };
    macroBar.onLayoutChanged = [this] {
        resized();
        repaint();
    };
}

LoopView::~LoopView() = default;

void LoopView::resized()
{
    const int W = getWidth();
    const int H = getHeight();
    const int F = std::min(H, footerHeight);
    const int C = H - F;
    const int R = std::min(W, railWidth);
    rail.setBounds(0, 0, R, C);

    // Widths the band needs: the visible macro knobs, the apply bar, the tweak
    // row and the quick bar.
    const auto visibleKnobs = std::count_if(macroBar.knobs.begin(), macroBar.knobs.end(),
                                            [](const Knob& knob) { return knob.isVisible(); });
    const int M = visibleKnobs == 0 ? 16 : 80 * static_cast<int>(visibleKnobs) + 8;
    const bool chords = tweakRow.layer == LayerId::Chords;
    const bool quick = quickBar.isVisible();
    const int tweakWidth = (chords ? 428 : 322) + (quick ? 158 : 0);
    const int N = std::max(M + 120, tweakWidth);
    if (quick)
        topBandWidth = N;
    const int S = topBandWidth > 0 ? topBandWidth : assumedBandWidth;

    // The band keeps clear of the view's centre; the right-hand part needs
    // room right of it. The band width measured for Melody counts as well, so
    // switching layers does not make the band jump.
    const double left = W / 2.0 - centreHalfGap;
    const double right = W / 2.0 + centreHalfGap;
    const double t1 = R + 8 + S > left ? (left - R) / (S + 8) : 1.0;
    const double t2 = (W - 8 - right) / rightPartMinimum;
    const double t3 = R + 8 + N > left ? (left - R) / (N + 8) : 1.0;
    const double s = std::clamp(std::min({1.0, t1, t2, t3}), loopMinimumScale, 1.0);

    bandTransform = s >= 1.0 ? juce::AffineTransform()
                             : juce::AffineTransform::scale(static_cast<float>(s), static_cast<float>(s),
                                                            static_cast<float>(R), 0.0f);
    for (juce::Component* c : {static_cast<juce::Component*>(&macroBar), static_cast<juce::Component*>(&applyBar),
                               static_cast<juce::Component*>(&tweakRow), static_cast<juce::Component*>(&quickBar),
                               shapeBarSlot, paletteSlot})
        if (c != nullptr)
            c->setTransform(bandTransform);

    macroBar.setBounds(R, 0, M, 96);
    applyBar.setBounds(R + M, 0, 120, 96);
    bandArea = {R + 2, 2, N + 6, 180};
    tweakRow.setBounds(R + 8, 96, chords ? 420 : 314, 88);
    if (quick)
        quickBar.setBounds(R + (chords ? 432 : 326), 96, 150, 88);

    // The right-hand part, in unscaled coordinates from the centre gap to the
    // right edge.
    const int x0 = static_cast<int>(std::lround((right - R) / s));
    const int x1 = static_cast<int>(std::lround((W - 8 - R) / s));
    const int D = x1 - x0;
    const auto placeSlot = [&](juce::Component* slot, bool wanted) {
        if (slot == nullptr)
            return;
        const bool shown = wanted && D >= rightPartMinimum;
        slot->setVisible(shown);
        if (shown)
            slot->setBounds(R + x0, 4, std::max(D, 0), 176);
    };
    placeSlot(shapeBarSlot, showShapeBar);
    placeSlot(paletteSlot, showPalette);

    const int T = std::min(C, static_cast<int>(std::lround(s * bandHeight)));
    const juce::Rectangle<int> hostArea(R, T, std::max(W - R, 0), std::max(C - T, 0));
    host.setBounds(hostArea);
    placeholder.setBounds(hostArea);

    // The placeholder's text is centred in the whole view, not in the host.
    const int centre = W / 2 - hostArea.getX();
    if (placeholder.centreX != centre) {
        placeholder.centreX = centre;
        placeholder.resized();
        placeholder.repaint();
    }
    repaint();
}

void LoopView::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(palette::panel));
    if (bandArea.getWidth() > 0 && bandArea.getHeight() > 0) {
        juce::Graphics::ScopedSaveState state(g);
        g.addTransform(bandTransform);
        g.setColour(juce::Colour(palette::plate));
        g.fillRoundedRectangle(bandArea.toFloat(), 22.0f);
    }
    const int W = getWidth();
    const int H = getHeight();
    const int F = std::min(H, footerHeight);
    g.setColour(juce::Colour(palette::caption));
    g.setFont(uiFont(11.0f, false));
    g.drawText(footerText, 8, H - F, std::max(W - 16, 0), F, juce::Justification::centredLeft, true);
}

} // namespace qv::ui
