/*
 * Clamps each field of a layer tweak to LayerTweakRanges, and resets tweak arrays to their
 * defaults.
 */
#include "plugin/LayerTweak.h"

namespace qv::editor {

LayerTweak LayerTweak::sanitized() const
{
    using R = LayerTweakRanges;
    const LayerTweak d;
    LayerTweak t = *this;
    t.level = R::level.clamp(level);
    // A real field that is not finite falls back to a default tweak's value; integer fields are
    // only clamped.
    t.dynamics = gen::sanitizeReal(dynamics, R::dynamics, d.dynamics);
    t.gate = gen::sanitizeReal(gate, R::gate, d.gate);
    t.nudge = gen::sanitizeReal(nudge, R::nudge, d.nudge);
    t.transpose = R::transpose.clamp(transpose);
    t.strumMs = gen::sanitizeReal(strumMs, R::strumMs, d.strumMs);
    t.humanize = gen::sanitizeReal(humanize, R::humanize, d.humanize);
    return t;
}

void LayerTweak::resetAll(std::array<LayerTweak, kNumLayers>& tweaks)
{
    tweaks.fill(LayerTweak{});
}

} // namespace qv::editor
