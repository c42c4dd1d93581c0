#include "ui/clip_editor/ClipEditorHost.h"

#include "ui/toolkit/Palette.h"

#include <algorithm>
#include <cmath>

namespace qv::ui {

ClipEditorHost::ClipEditorHost() = default;

ClipEditorHost::~ClipEditorHost() = default;

void ClipEditorHost::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(palette::panel));
}

void ClipEditorHost::openClip(LayerId layer, const std::array<OptionalClip, kNumLayers>& clips,
                              const SongSettings& settings, double effectiveTempo, int channel,
                              const engine::BendSettings& bend)
{
    const auto slot = static_cast<std::size_t>(layerIndex(layer));
    beatsPerBar = settings.denominator < 1
                      ? 4.0
                      : std::max(1.0, settings.numerator * 4.0 / settings.denominator);
    // The loop's length: the longest clip that has notes, in whole bars.
    double longest = 0.0;
    for (const auto& c : clips)
        if (c && c->noteCount() > 0)
            longest = std::max(longest, (*c)->length);
    loopBars = longest > 0.0 ? std::max(1, static_cast<int>(std::lround(longest / beatsPerBar))) : 4;

    clipOpen = true;
    openLayer = layer;
    clip = clips[slot];
    key = ((settings.key % 12) + 12) % 12;
    scale = settings.scale;
    layerLocked = settings.layerLocks[slot];
    tempo = effectiveTempo;
    bendRange = layer == LayerId::Bass ? bend.bassRange : bend.otherRange;
    setDefaultChannel(channel);
}

void ClipEditorHost::setPlayhead(double beat)
{
    playhead = beat;
}

void ClipEditorHost::setDefaultChannel(int channel)
{
    defaultChannel = std::clamp(channel, 1, 16);
}

void ClipEditorHost::setMelodyShape(const MelodyShapeState& state)
{
    shapeState = state;
    MelodyShapeState shown = state;
    const bool clipLocked = clip && (*clip)->locked;
    shown.editable = state.editable && clipOpen && !clipLocked && !layerLocked;
    shapeBar.setState(shown);
}

} // namespace qv::ui
