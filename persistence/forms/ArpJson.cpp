/*
 * Converts the Arp generator parameters to and from JSON. The writers build an Object member by
 * member, and nest the rate, each step and the pattern order through their own writers. The
 * readers rebuild a fresh default record member by member, each with its fallback and range.
 * arpParamsFromJson reads through arpRateFromJson, arpStepFromJson and arpDirectionFromJson, and
 * only at the end does the sanitized record replace the target.
 */
#include "persistence/forms/ArpJson.h"

#include "persistence/forms/JsonRules.h"

#include <utility>

namespace qv::io {

json::Value arpDirectionToJson(uint8_t index)
{
    // The name table is indexed by the code, and the code of Up is what nameValue falls back to.
    return nameValue(EnumNames<gen::ArpDirection>::names, index, enumCode(gen::ArpDirection::Up));
}

gen::ArpDirection arpDirectionFromJson(const json::Value& value)
{
    return readEnum(value, gen::ArpDirection::Up);
}

json::Value arpRateToJson(const gen::ArpRate& rate)
{
    json::Value o = json::Value::object();
    o.set("denominator", rate.denominator);
    o.set("modifier", enumValue(rate.modifier, gen::RateModifier::None));
    return o;
}

gen::ArpRate arpRateFromJson(const json::Value& value, gen::ArpRate start)
{
    // For a non-Object the caller's start value comes back unchanged, so the caller decides the
    // fallback.
    if (value.kind != json::Kind::Object)
        return start;
    // The value is read as 64 bits and checked before narrowing, so a value that is not a note
    // denominator (3, or one too large for int32) keeps start.denominator instead of being
    // truncated.
    const int64_t denominator = readInt64(value.get("denominator"), start.denominator);
    if (gen::isNoteDenominator(denominator))
        start.denominator = static_cast<int32_t>(denominator);
    start.modifier = readEnum(value.get("modifier"), start.modifier);
    return start;
}

json::Value arpStepToJson(const gen::ArpStep& step)
{
    json::Value o = json::Value::object();
    o.set("active", step.active);
    o.set("tie", step.tie);
    o.set("ratchet", step.ratchet);
    o.set("probability", step.probability);
    o.set("accent", step.accent);
    o.set("gatePct", step.gatePct);
    return o;
}

gen::ArpStep arpStepFromJson(const json::Value& value)
{
    using R = gen::ArpStepRanges;
    // The default step is both the result for a non-Object and the fallback of every member that
    // is missing or unreadable.
    gen::ArpStep s;
    if (value.kind != json::Kind::Object)
        return s;
    s.active = readFlag(value.get("active"), s.active);
    s.tie = readFlag(value.get("tie"), s.tie);
    s.ratchet = readInt(value.get("ratchet"), s.ratchet, R::ratchet);
    s.probability = readReal(value.get("probability"), s.probability, R::probability);
    s.accent = readReal(value.get("accent"), s.accent, R::accent);
    s.gatePct = readAutoReal(value.get("gatePct"), s.gatePct, R::gatePct);
    return s;
}

json::Value arpParamsToJson(const gen::ArpGenParams& p)
{
    // d is a default record used only as the fallback for syncReset.
    const gen::ArpGenParams d;
    json::Value o = json::Value::object();
    o.set("schema", 1);
    setOptionalEnum(o, "direction", p.direction);
    // The reader treats any non-Null "rate" as set, so a rate that is left unset stays unset
    // across a round trip.
    if (p.rate)
        o.set("rate", arpRateToJson(*p.rate));
    o.set("octaves", p.octaves);
    o.set("gatePct", p.gatePct);
    o.set("octave", p.octave);
    o.set("lo", p.lo);
    o.set("hi", p.hi);
    o.set("velocity", p.velocity);
    o.set("velocityJitter", p.velocityJitter);
    o.set("accentAmount", p.accentAmount);
    // The identity lambda writes each accent as a plain integer element.
    o.set("accentPattern", arrayValue(p.accentPattern, [](int32_t accent) { return accent; }));
    o.set("channel", p.channel);
    o.set("bars", p.bars);
    o.set("syncReset", enumValue(p.syncReset, d.syncReset));
    setOptional(o, "swing", p.swing);
    o.set("skipProb", p.skipProb);
    o.set("ratchet", p.ratchet);
    o.set("libraryPatterns", p.libraryPatterns);
    o.set("passingProb", p.passingProb);
    o.set("toneMask", p.toneMask);
    o.set("octaveJumpProb", p.octaveJumpProb);
    o.set("pattern", arrayValue(p.pattern, arpStepToJson));
    // The pattern order goes through the same name table as the direction, so it is written as a
    // name.
    o.set("patternOrder", arpDirectionToJson(enumCode(p.patternOrder)));
    o.set("chordFollow", p.chordFollow);
    o.set("useBass", p.useBass);
    return o;
}

bool arpParamsFromJson(const json::Value& value, gen::ArpGenParams& target)
{
    if (value.kind != json::Kind::Object)
        return false;
    using R = gen::ArpGenRanges;
    // Members absent from value take the default values here, not the old values of target.
    gen::ArpGenParams p;
    p.direction = readOptionalEnum(value.get("direction"), gen::ArpDirection::Up);
    // A present but non-Object rate still sets p.rate, to a default ArpRate, because
    // arpRateFromJson returns its start for a non-Object.
    if (const json::Value& rate = value.get("rate"); rate.kind != json::Kind::Null)
        p.rate = arpRateFromJson(rate, gen::ArpRate{});
    p.octaves = readInt(value.get("octaves"), p.octaves, R::octaves);
    p.gatePct = readAutoReal(value.get("gatePct"), p.gatePct, R::gatePct);
    p.octave = readInt(value.get("octave"), p.octave, R::octave);
    p.lo = readInt(value.get("lo"), p.lo, R::lo);
    p.hi = readInt(value.get("hi"), p.hi, R::hi);
    // lo and hi are clamped separately, so lo 72 with hi 48 would give an inverted range; the swap
    // turns it into 48..72.
    if (p.hi < p.lo)
        std::swap(p.lo, p.hi);
    p.velocity = readInt(value.get("velocity"), p.velocity, R::velocity);
    p.velocityJitter = readInt(value.get("velocityJitter"), p.velocityJitter, R::velocityJitter);
    p.accentAmount = readReal(value.get("accentAmount"), p.accentAmount, R::accentAmount);
    const json::Value& accents = value.get("accentPattern");
    p.accentPattern.reserve(elementCount(accents, R::maxAccentSteps));
    // Non-numeric elements are skipped, so [1, "x", 2] gives two accents; each number is clamped
    // to the accent-step range and falls back to 0.
    forEachElement(accents, R::maxAccentSteps, [&](const json::Value& accent) {
        if (accent.isNumber())
            p.accentPattern.push_back(readInt(accent, 0, R::accentStep));
    });
    p.channel = readInt(value.get("channel"), p.channel, R::channel);
    p.bars = readInt(value.get("bars"), p.bars, R::bars);
    p.syncReset = readEnum(value.get("syncReset"), p.syncReset);
    p.swing = readOptionalReal(value.get("swing"), R::swing);
    p.skipProb = readReal(value.get("skipProb"), p.skipProb, R::skipProb);
    p.ratchet = readInt(value.get("ratchet"), p.ratchet, R::ratchet);
    p.libraryPatterns = readFlag(value.get("libraryPatterns"), p.libraryPatterns);
    p.passingProb = readReal(value.get("passingProb"), p.passingProb, R::passingProb);
    p.toneMask = readInt(value.get("toneMask"), p.toneMask, R::toneMask);
    p.octaveJumpProb = readReal(value.get("octaveJumpProb"), p.octaveJumpProb, R::octaveJumpProb);
    const json::Value& steps = value.get("pattern");
    p.pattern.reserve(elementCount(steps, R::maxPatternSteps));
    // Only Object elements become steps, so the pattern can be shorter than the JSON array.
    forEachElement(steps, R::maxPatternSteps, [&](const json::Value& step) {
        if (step.kind == json::Kind::Object)
            p.pattern.push_back(arpStepFromJson(step));
    });
    // Only the orders a step pattern can play stay; "Random", "Random (no
    // repeat)" and "Pattern" read as Up.
    p.patternOrder = gen::sanitizeArpCode(arpDirectionFromJson(value.get("patternOrder")));
    p.chordFollow = readFlag(value.get("chordFollow"), p.chordFollow);
    p.useBass = readFlag(value.get("useBass"), p.useBass);

    // target is assigned only here, after every read, so it stays untouched until the whole record
    // has been built.
    target = p.sanitized();
    return true;
}

} // namespace qv::io
