/*
 * Writes the per-layer tweak objects from sanitised copies and reads one tweak object onto an
 * existing tweak. Fallbacks are the target's current values, not defaults, so an object holding
 * only some keys changes just those fields.
 */
#include "persistence/forms/TweakJson.h"

#include "persistence/forms/JsonRules.h"

namespace qv::io {

json::Value tweaksToJson(const builder::LayerParams& params)
{
    return perLayerObject([&](size_t layer) { return tweakToJson(params.tweak[layer]); });
}

json::Value tweakToJson(const editor::LayerTweak& tweak)
{
    const editor::LayerTweak t = tweak.sanitized();
    json::Value o = json::Value::object();
    o.set("level", t.level);
    o.set("dynamics", t.dynamics);
    o.set("gate", t.gate);
    o.set("nudge", t.nudge);
    o.set("transpose", t.transpose);
    o.set("strumMs", t.strumMs);
    o.set("strumDir", enumValue(t.strumDir, editor::LayerTweak{}.strumDir));
    o.set("humanize", t.humanize);
    return o;
}

void tweakFromJson(const json::Value& value, editor::LayerTweak& target)
{
    if (value.kind != json::Kind::Object)
        return;
    using R = editor::LayerTweakRanges;
    // Work on a copy so target changes only through the single sanitised assignment at the end.
    editor::LayerTweak t = target;
    // Level and transpose are read through LayerTweakRanges; the other numbers are taken without a
    // range and pass only through sanitized() at the end.
    t.level = readInt(value.get("level"), t.level, R::level);
    t.dynamics = readReal(value.get("dynamics"), t.dynamics);
    t.gate = readReal(value.get("gate"), t.gate);
    t.nudge = readReal(value.get("nudge"), t.nudge);
    t.transpose = readInt(value.get("transpose"), t.transpose, R::transpose);
    t.strumMs = readReal(value.get("strumMs"), t.strumMs);
    t.strumDir = readEnum(value.get("strumDir"), t.strumDir);
    t.humanize = readReal(value.get("humanize"), t.humanize);
    target = t.sanitized();
}

} // namespace qv::io
