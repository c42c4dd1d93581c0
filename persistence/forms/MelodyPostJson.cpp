/*
 * Turns the melody post-processing parameters into the melodyPost object and back. The writer
 * copies each field as stored and clamps only the swing through MelodyPostRanges. The reader
 * builds a fresh default record and takes each field from its member, with that default as the
 * fallback and real numbers read through their ranges. It then sanitises the whole record before
 * storing it.
 */
#include "persistence/forms/MelodyPostJson.h"

#include "persistence/forms/JsonRules.h"

namespace qv::io {

json::Value melodyPostToJson(const gen::MelodyPostParams& p)
{
    using R = gen::MelodyPostRanges;
    // The default record supplies enumValue's fallback for the counter interval.
    const gen::MelodyPostParams d;
    json::Value o = json::Value::object();
    // melodyPostFromJson never reads "schema".
    o.set("schema", 1);
    o.set("smart", p.smart);
    o.set("swing", R::swing.clamp(p.swing));
    o.set("ornamentAmount", p.ornamentAmount);
    o.set("grace", p.grace);
    o.set("slide", p.slide);
    o.set("trill", p.trill);
    o.set("mordent", p.mordent);
    o.set("octaveJumpChance", p.octaveJumpChance);
    o.set("vibratoAmount", p.vibratoAmount);
    o.set("counter", p.counter);
    o.set("counterInterval", enumValue(p.counterInterval, d.counterInterval));
    o.set("followClip", p.followClip);
    o.set("tripletSpice", p.tripletSpice);
    return o;
}

bool melodyPostFromJson(const json::Value& value, gen::MelodyPostParams& target)
{
    if (value.kind != json::Kind::Object)
        return false;
    using R = gen::MelodyPostRanges;
    // Fallbacks come from this default record, not from target, so a missing key resets its field
    // instead of keeping the old value.
    gen::MelodyPostParams p;
    p.smart = readFlag(value.get("smart"), p.smart);
    p.swing = readReal(value.get("swing"), p.swing, R::swing);
    p.ornamentAmount = readReal(value.get("ornamentAmount"), p.ornamentAmount, R::ornamentAmount);
    p.grace = readFlag(value.get("grace"), p.grace);
    p.slide = readFlag(value.get("slide"), p.slide);
    p.trill = readFlag(value.get("trill"), p.trill);
    p.mordent = readFlag(value.get("mordent"), p.mordent);
    p.octaveJumpChance = readReal(value.get("octaveJumpChance"), p.octaveJumpChance, R::octaveJumpChance);
    p.vibratoAmount = readReal(value.get("vibratoAmount"), p.vibratoAmount, R::vibratoAmount);
    p.counter = readFlag(value.get("counter"), p.counter);
    p.counterInterval = readEnum(value.get("counterInterval"), p.counterInterval);
    p.followClip = readFlag(value.get("followClip"), p.followClip);
    p.tripletSpice = readReal(value.get("tripletSpice"), p.tripletSpice, R::tripletSpice);

    // target is assigned once, after every member is read, so it is never left partly updated.
    target = p.sanitized();
    return true;
}

} // namespace qv::io
