/*
 * Converts the Bass and Chord generator parameters to and from JSON in one style. The writers set
 * each member on a new Object. The readers start from a default record, read each member with its
 * fallback and range, and replace target with the sanitized result. The chord voicing style is
 * stored by name, through a name table built from theory::kVoicings. Custom chord hits are written
 * by chordHitToJson and read by the local chordHitFromJson.
 */
#include "persistence/forms/BassChordJson.h"

#include "persistence/forms/JsonRules.h"
#include "theory/Voicing.h"

#include <utility>

namespace qv::io {

namespace {

// Built once at compile time and shared by the style writer and the style reader, so both use the
// same names.
constexpr auto kVoicingNames = tableNames(theory::kVoicings);

// Called only for Object elements; each member falls back to the default hit and is clamped to its
// ChordHitRanges range.
gen::ChordHit chordHitFromJson(const json::Value& o)
{
    using R = gen::ChordHitRanges;
    gen::ChordHit h;
    h.offset = readReal(o.get("offset"), h.offset, R::offset);
    h.length = readReal(o.get("length"), h.length, R::length);
    h.accent = readReal(o.get("accent"), h.accent, R::accent);
    return h;
}

} // namespace

json::Value bassParamsToJson(const gen::BassGenParams& p)
{
    json::Value o = json::Value::object();
    o.set("schema", 1);
    setOptionalEnum(o, "style", p.style);
    o.set("octave", p.octave);
    o.set("gatePct", p.gatePct);
    o.set("velocity", p.velocity);
    o.set("velocityJitter", p.velocityJitter);
    o.set("channel", p.channel);
    o.set("bars", p.bars);
    o.set("fifthProb", p.fifthProb);
    o.set("octaveProb", p.octaveProb);
    o.set("approachProb", p.approachProb);
    o.set("ghostProb", p.ghostProb);
    o.set("movement", p.movement);
    o.set("diceFlavour", p.diceFlavour);
    setOptional(o, "slide", p.slide);
    o.set("glideMs", p.glideMs);
    o.set("bendRangeSemitones", p.bendRangeSemitones);
    o.set("detuneCents", p.detuneCents);
    setOptional(o, "swing", p.swing);
    o.set("smartPattern", p.smartPattern);
    // The pattern members are written only with a non-empty pattern. The reader accepts them only
    // when the pattern passes the step-letter check.
    if (!p.pattern.empty()) {
        o.set("pattern", json::Value(std::string_view(p.pattern)));
        o.set("patternDiv", p.patternDiv);
        // patternTriplet is written as true only when it is 2, and it is read back as 2 or 0, so a
        // stored 1 returns as 0.
        o.set("patternTriplet", p.patternTriplet == 2);
    }
    return o;
}

bool bassParamsFromJson(const json::Value& value, gen::BassGenParams& target)
{
    if (value.kind != json::Kind::Object)
        return false;
    using R = gen::BassGenRanges;
    gen::BassGenParams p;
    p.style = readOptionalEnum(value.get("style"), gen::BassStyle::Root);
    p.octave = readInt(value.get("octave"), p.octave, R::octave);
    p.gatePct = readAutoReal(value.get("gatePct"), p.gatePct, R::gatePct);
    p.velocity = readInt(value.get("velocity"), p.velocity, R::velocity);
    p.velocityJitter = readInt(value.get("velocityJitter"), p.velocityJitter, R::velocityJitter);
    p.channel = readInt(value.get("channel"), p.channel, R::channel);
    p.bars = readInt(value.get("bars"), p.bars, R::bars);
    p.fifthProb = readAutoReal(value.get("fifthProb"), p.fifthProb, R::fifthProb);
    p.octaveProb = readAutoReal(value.get("octaveProb"), p.octaveProb, R::octaveProb);
    p.approachProb = readAutoReal(value.get("approachProb"), p.approachProb, R::approachProb);
    p.ghostProb = readReal(value.get("ghostProb"), p.ghostProb, R::ghostProb);
    p.movement = readReal(value.get("movement"), p.movement, R::movement);
    p.diceFlavour = readFlag(value.get("diceFlavour"), p.diceFlavour);
    p.slide = readOptionalFlag(value.get("slide"));
    p.glideMs = readAutoReal(value.get("glideMs"), p.glideMs, R::glideMs);
    p.bendRangeSemitones = readReal(value.get("bendRangeSemitones"), p.bendRangeSemitones, R::bendRangeSemitones);
    p.detuneCents = readReal(value.get("detuneCents"), p.detuneCents, R::detuneCents);
    p.swing = readOptionalReal(value.get("swing"), R::swing);
    p.smartPattern = readFlag(value.get("smartPattern"), p.smartPattern);

    // Reading patternDiv and patternTriplet depends on this check. With an invalid pattern all
    // three keep their defaults.
    const std::string& pattern = json::emptyString(value.get("pattern"));
    if (gen::isStepLetterString(pattern)) {
        p.pattern = pattern;
        // The division is read as 64 bits and narrowed only once isBassPatternDiv accepts it, so
        // an unaccepted value keeps the default division.
        const int64_t div = readInt64(value.get("patternDiv"), p.patternDiv);
        if (gen::isBassPatternDiv(div))
            p.patternDiv = static_cast<int32_t>(div);
        p.patternTriplet = readFlag(value.get("patternTriplet"), false) ? 2 : 0;
    }

    target = p.sanitized();
    return true;
}

json::Value chordHitToJson(const gen::ChordHit& hit)
{
    json::Value o = json::Value::object();
    o.set("offset", hit.offset);
    o.set("length", hit.length);
    o.set("accent", hit.accent);
    return o;
}

json::Value chordParamsToJson(const gen::ChordGenParams& p)
{
    // d supplies the defaults that style, leading, rhythm and strumDirection fall back to when
    // written.
    const gen::ChordGenParams d;
    json::Value o = json::Value::object();
    o.set("schema", 1);
    o.set("style", nameValue(kVoicingNames, p.style, d.style));
    o.set("leading", enumValue(p.leading, d.leading));
    o.set("rhythm", enumValue(p.rhythm, d.rhythm));
    // The "custom" array is written even when empty, and it is reserved to its final size before
    // the hits are pushed.
    json::Value custom = json::Value::array();
    custom.items.reserve(p.custom.size());
    for (const gen::ChordHit& hit : p.custom)
        custom.push(chordHitToJson(hit));
    o.set("custom", std::move(custom));
    o.set("strumMs", p.strumMs);
    o.set("strumDirection", enumValue(p.strumDirection, d.strumDirection));
    o.set("octave", p.octave);
    o.set("gatePct", p.gatePct);
    o.set("velocity", p.velocity);
    o.set("bassActive", p.bassActive);
    o.set("bassStrong", p.bassStrong);
    o.set("channel", p.channel);
    o.set("bars", p.bars);
    o.set("richProb", p.richProb);
    return o;
}

bool chordParamsFromJson(const json::Value& value, gen::ChordGenParams& target)
{
    if (value.kind != json::Kind::Object)
        return false;
    using R = gen::ChordGenRanges;
    gen::ChordGenParams p;
    // The style is accepted by a name in kVoicingNames or by its code, falls back to the default
    // style, and is cast back to VoicingId.
    p.style = static_cast<theory::VoicingId>(readEnumCode(value.get("style"), kVoicingNames, p.style));
    p.leading = readEnum(value.get("leading"), p.leading);
    p.rhythm = readEnum(value.get("rhythm"), p.rhythm);
    const json::Value& custom = value.get("custom");
    p.custom.reserve(elementCount(custom, R::maxCustomHits));
    // At most R::maxCustomHits elements are visited, and any element that is not an Object is
    // dropped.
    forEachElement(custom, R::maxCustomHits, [&](const json::Value& hit) {
        if (hit.kind == json::Kind::Object)
            p.custom.push_back(chordHitFromJson(hit));
    });
    p.strumMs = readReal(value.get("strumMs"), p.strumMs, R::strumMs);
    p.strumDirection = readEnum(value.get("strumDirection"), p.strumDirection);
    p.octave = readInt(value.get("octave"), p.octave, R::octave);
    p.gatePct = readReal(value.get("gatePct"), p.gatePct, R::gatePct);
    p.velocity = readInt(value.get("velocity"), p.velocity, R::velocity);
    p.bassActive = readFlag(value.get("bassActive"), p.bassActive);
    p.bassStrong = readFlag(value.get("bassStrong"), p.bassStrong);
    p.channel = readInt(value.get("channel"), p.channel, R::channel);
    p.bars = readInt(value.get("bars"), p.bars, R::bars);
    p.richProb = readReal(value.get("richProb"), p.richProb, R::richProb);

    // As with bass, target changes only here, to the sanitized record.
    target = p.sanitized();
    return true;
}

} // namespace qv::io
