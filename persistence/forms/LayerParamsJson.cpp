/*
 * Assembles and splits the "layerParams" object by handing each section to its own form's
 * converter. Reading works on a copy of target and assigns it back only at the end, so target
 * changes once, after every section has been read.
 */
#include "persistence/forms/LayerParamsJson.h"

#include "persistence/forms/ArpJson.h"
#include "persistence/forms/BassChordJson.h"
#include "persistence/forms/JsonRules.h"
#include "persistence/forms/MelodyJson.h"
#include "persistence/forms/MelodyPostJson.h"
#include "persistence/forms/TweakJson.h"

#include <utility>

namespace qv::io {

json::Value layerParamsToJson(const builder::LayerParams& params)
{
    json::Value o = json::Value::object();
    o.set("bass", bassParamsToJson(params.bass));
    o.set("chords", chordParamsToJson(params.chords));
    o.set("arp", arpParamsToJson(params.arp));
    o.set("melody", melodyParamsToJson(params.melody));
    o.set("melodyPost", melodyPostToJson(params.melodyPost));
    // The tweak writer takes the whole record rather than one section.
    o.set("tweak", tweaksToJson(params));
    return o;
}

bool layerParamsFromJson(const json::Value& value, builder::LayerParams& target)
{
    if (value.kind != json::Kind::Object)
        return false;
    // Each section reader leaves its section alone for a value that is not an
    // Object, so a missing or mistyped section keeps the target's.
    builder::LayerParams p = target;
    bassParamsFromJson(value.get("bass"), p.bass);
    chordParamsFromJson(value.get("chords"), p.chords);
    arpParamsFromJson(value.get("arp"), p.arp);
    melodyParamsFromJson(value.get("melody"), p.melody);
    melodyPostFromJson(value.get("melodyPost"), p.melodyPost);
    // Each layer's tweak is looked up under its kLayerKeys name and read onto the slot with the
    // same index, so "Arp" goes to p.tweak[2].
    if (const json::Value& tweaks = value.get("tweak"); tweaks.kind == json::Kind::Object)
        for (size_t layer = 0; layer < kLayerKeys.size(); ++layer)
            tweakFromJson(tweaks.get(kLayerKeys[layer]), p.tweak[layer]);
    target = std::move(p);
    return true;
}

} // namespace qv::io
