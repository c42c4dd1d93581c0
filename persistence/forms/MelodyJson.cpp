/*
 * Converts the melody generator record and its nested parts (constraint budget, per-letter
 * rhythms, harmony, letter shapes) to and from JSON. Each nested reader starts from a default
 * struct and returns it unchanged for a value that is not an Object, with each field falling back
 * to the default struct's own value. melodyParamsFromJson builds a fresh record, reads every key,
 * applies a named library rhythm pattern last and stores the sanitized record into target. Writers
 * put enumerations out by name through nameValue and enumValue, so an out-of-table code is written
 * as a fallback name.
 */
#include "persistence/forms/MelodyJson.h"

#include "persistence/forms/JsonRules.h"
#include "plugin/MusicalTime.h"
#include "plugin/Utf8Text.h"
#include "theory/patterns/MelodyRhythmLibrary.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace qv::io {

namespace {

using gen::MelodyGenRanges;

// These fallbacks name an out-of-table code on write, and fill an optional enumeration whose
// member is present but not a known name or code on read.
constexpr gen::MelodyStyle kStyleFallback = gen::MelodyStyle::PopVocal;
constexpr gen::MelodyForm kFormFallback = gen::MelodyForm::AABA;
constexpr gen::MelodyContour kContourFallback = gen::MelodyContour::Arch;
// The three per-letter lists (motif seeds, transforms, shapes) are read for this many letters.
constexpr size_t kLetters = 3;

// The first library pattern whose name is the text, byte for byte.
const gen::MelodyRhythmPreset* libraryPatternNamed(std::string_view name)
{
    // A linear scan, so when two presets share a name the earlier one is used.
    for (const gen::MelodyRhythmPreset& pattern : gen::melodyRhythmPresets)
        if (pattern.name == name)
            return &pattern;
    return nullptr;
}

// A range pitch: the integer rule, then -1 (automatic) for any negative value
// and at most 127 otherwise.
int32_t readRangePitch(const json::Value& member, int32_t fallback, gen::IntRange range)
{
    return range.clampAuto(readInt64(member, fallback));
}

// Element i of an Array, or the shared Null when there is none.
const json::Value& elementAt(const json::Value& member, size_t i)
{
    // Handing back the shared Null makes a short or missing array read as absent, so each letter
    // past its end keeps its value; "motifSeed": [5] sets only letter 0.
    if (member.kind != json::Kind::Array || i >= member.items.size())
        return json::nullValue();
    return member.items[i];
}

} // namespace

json::Value melodyStyleToJson(uint8_t index)
{
    // An index past the style table writes the PopVocal name.
    return nameValue(EnumNames<gen::MelodyStyle>::names, index, enumCode(kStyleFallback));
}

json::Value melodyFormToJson(uint8_t index)
{
    return nameValue(EnumNames<gen::MelodyForm>::names, index, enumCode(kFormFallback));
}

json::Value melodyContourToJson(uint8_t index)
{
    return nameValue(EnumNames<gen::MelodyContour>::names, index, enumCode(kContourFallback));
}

std::string_view formPresetLabel(int index)
{
    // A code outside FormPreset gives an empty optional, and the label is then an empty
    // string_view.
    const auto preset = enumFromCode<gen::FormPreset>(index);
    return preset ? enumName(*preset) : std::string_view{};
}

json::Value melodyConstraintsToJson(const gen::MelodyConstraints& b)
{
    json::Value o = json::Value::object();
    o.set("c", b.c);
    o.set("maxNotesPerBar", b.maxNotesPerBar);
    o.set("shortestNote", b.shortestNote);
    o.set("ornamentsOnly32", b.ornamentsOnly32);
    o.set("rangeSemitones", b.rangeSemitones);
    o.set("leapProbability", b.leapProbability);
    o.set("syncopationProb", b.syncopationProb);
    o.set("restShareMin", b.restShareMin);
    o.set("motifLength", b.motifLength);
    return o;
}

gen::MelodyConstraints melodyConstraintsFromJson(const json::Value& value)
{
    using R = gen::MelodyConstraintsRanges;
    gen::MelodyConstraints b;
    if (value.kind != json::Kind::Object)
        return b;
    b.c = readReal(value.get("c"), b.c, R::c);
    b.maxNotesPerBar = readInt(value.get("maxNotesPerBar"), b.maxNotesPerBar, R::maxNotesPerBar);
    // shortestNote has no clamp; a value that is not a note denominator is dropped and the default
    // kept.
    const int64_t shortest = readInt64(value.get("shortestNote"), b.shortestNote);
    if (gen::isNoteDenominator(shortest))
        b.shortestNote = static_cast<int32_t>(shortest);
    b.ornamentsOnly32 = readFlag(value.get("ornamentsOnly32"), b.ornamentsOnly32);
    b.rangeSemitones = readReal(value.get("rangeSemitones"), b.rangeSemitones, R::rangeSemitones);
    b.leapProbability = readReal(value.get("leapProbability"), b.leapProbability, R::leapProbability);
    b.syncopationProb = readReal(value.get("syncopationProb"), b.syncopationProb, R::syncopationProb);
    b.restShareMin = readReal(value.get("restShareMin"), b.restShareMin, R::restShareMin);
    b.motifLength = readInt(value.get("motifLength"), b.motifLength, R::motifLength);
    return b;
}

json::Value letterRhythmToJson(const gen::LetterRhythm& r)
{
    json::Value o = json::Value::object();
    o.set("density", r.density);
    o.set("triplets", r.triplets);
    o.set("rests", r.rests);
    o.set("seed", r.seed);
    o.set("lengthBars", r.lengthBars);
    return o;
}

gen::LetterRhythm letterRhythmFromJson(const json::Value& value)
{
    using R = gen::LetterRhythmRanges;
    gen::LetterRhythm r;
    if (value.kind != json::Kind::Object)
        return r;
    // density and rests are automatic reals, so -0.5 is stored as exactly -1.
    r.density = readAutoReal(value.get("density"), r.density, R::density);
    r.triplets = readReal(value.get("triplets"), r.triplets, R::triplets);
    r.rests = readAutoReal(value.get("rests"), r.rests, R::rests);
    r.seed = readInt(value.get("seed"), r.seed, R::seed);
    // lengthBars is read with no range and then passed through snapLengthBars.
    r.lengthBars = gen::snapLengthBars(readReal(value.get("lengthBars"), r.lengthBars));
    return r;
}

json::Value melodyHarmonyToJson(const gen::MelodyHarmony& h)
{
    // The default-constructed record supplies the fallback codes for enumValue.
    const gen::MelodyHarmony d;
    json::Value o = json::Value::object();
    o.set("follow", enumValue(h.follow, d.follow));
    o.set("chordBias", h.chordBias);
    o.set("toneSet", enumValue(h.toneSet, d.toneSet));
    return o;
}

gen::MelodyHarmony melodyHarmonyFromJson(const json::Value& value)
{
    gen::MelodyHarmony h;
    if (value.kind != json::Kind::Object)
        return h;
    h.follow = readEnum(value.get("follow"), h.follow);
    h.chordBias = readReal(value.get("chordBias"), h.chordBias, gen::MelodyHarmonyRanges::chordBias);
    h.toneSet = readEnum(value.get("toneSet"), h.toneSet);
    return h;
}

json::Value letterShapeToJson(const gen::LetterShape& s)
{
    const gen::LetterShape d;
    json::Value o = json::Value::object();
    o.set("preset", enumValue(s.preset, d.preset));
    o.set("dir", enumValue(s.dir, d.dir));
    o.set("strength", s.strength);
    // Only the first count points of the curve storage are written.
    if (s.curve.hasCurve()) {
        const std::span<const double> used(s.curve.points.data(), static_cast<size_t>(s.curve.count));
        o.set("curve", arrayValue(used, [](double point) { return point; }));
    }
    return o;
}

gen::LetterShape letterShapeFromJson(const json::Value& value)
{
    gen::LetterShape s;
    if (value.kind != json::Kind::Object)
        return s;
    s.preset = readEnum(value.get("preset"), s.preset);
    s.dir = readEnum(value.get("dir"), s.dir);
    s.strength = readReal(value.get("strength"), s.strength, gen::LetterShapeRanges::strength);
    // Every number of the list counts (no element limit); the curve keeps at
    // most 16 points, resampled.
    const json::Value& curve = value.get("curve");
    if (curve.kind == json::Kind::Array) {
        std::vector<double> points;
        points.reserve(curve.items.size());
        for (const json::Value& point : curve.items)
            if (point.isNumber())
                points.push_back(point.asDouble(0.0));
        // Non-number elements are dropped before fromPoints, so [0, "x", 1] passes two points.
        s.curve = gen::ShapeCurve::fromPoints(points);
    }
    return s;
}

json::Value melodyParamsToJson(const gen::MelodyGenParams& p)
{
    json::Value o = json::Value::object();
    // The melody object is tagged schema 2, unlike the clip's 1.
    o.set("schema", 2);
    // An unset optional enumeration, or one holding an unknown code, is left out, and the reader
    // then leaves it unset.
    setOptionalEnum(o, "style", p.style);
    setOptionalEnum(o, "form", p.form);
    setOptionalEnum(o, "contour", p.contour);
    o.set("bars", p.bars);
    o.set("rangeLow", p.rangeLow);
    o.set("rangeHigh", p.rangeHigh);
    o.set("leadOctave", p.leadOctave);
    // The budget is written only when set; the reader sets it only when "budget" is an Object.
    if (p.budget)
        o.set("budget", melodyConstraintsToJson(*p.budget));
    o.set("hookLength", p.hookLength);
    o.set("restShare", p.restShare);
    o.set("leapProb", p.leapProb);
    o.set("tensionNote", p.tensionNote);
    o.set("tensionAmount", p.tensionAmount);
    o.set("velocity", p.velocity);
    o.set("velocityJitter", p.velocityJitter);
    o.set("channel", p.channel);
    o.set("noteLength", p.noteLength);
    o.set("copyRhythmFromA", p.copyRhythmFromA);
    o.set("rhythmA", letterRhythmToJson(p.rhythmA));
    o.set("rhythmB", letterRhythmToJson(p.rhythmB));
    // patternIndex answers -1 when no library pattern applies, and "pattern" is then left out.
    if (const int32_t pattern = gen::MelodyGenParams::patternIndex(p, -1); pattern >= 0)
        o.set("pattern", json::Value(gen::melodyRhythmPresets[static_cast<size_t>(pattern)].name));
    o.set("harmony", melodyHarmonyToJson(p.harmony));
    // An unknown preset code is written as the preset the record's sanitiser
    // gives it.
    if (p.formPreset)
        o.set("formPreset", json::Value(enumName(knownEnumOr(*p.formPreset, MelodyGenRanges::formPresetFallback))));
    if (!p.formText.empty())
        o.set("formText", json::Value(utf8Prefix(p.formText, MelodyGenRanges::maxFormTextBytes)));
    // The ending is written in its sanitized form, the same form the reader keeps.
    const gen::MelodyEnding ending = p.ending.sanitized();
    o.set("endingEvery", ending.every);
    o.set("endingLength", ending.length);
    const auto asInt = [](int32_t value) { return value; };
    o.set("motifSeed", arrayValue(p.motifSeed, asInt));
    o.set("letterTransform", arrayValue(p.letterTransform, asInt));
    // An unset shape still takes its slot as a default-constructed Value, so array positions stay
    // matched to letters.
    o.set("letterShape", arrayValue(p.letterShape, [](const std::optional<gen::LetterShape>& shape) {
              return shape ? letterShapeToJson(*shape) : json::Value();
          }));
    return o;
}

bool melodyParamsFromJson(const json::Value& value, gen::MelodyGenParams& target)
{
    if (value.kind != json::Kind::Object)
        return false;
    using R = MelodyGenRanges;
    gen::MelodyGenParams p;
    // A missing or Null member leaves the style unset; an unknown name still sets it, to PopVocal.
    p.style = readOptionalEnum(value.get("style"), kStyleFallback);
    p.form = readOptionalEnum(value.get("form"), kFormFallback);
    p.contour = readOptionalEnum(value.get("contour"), kContourFallback);
    p.bars = readInt(value.get("bars"), p.bars, R::bars);
    p.rangeLow = readRangePitch(value.get("rangeLow"), p.rangeLow, R::rangeLow);
    p.rangeHigh = readRangePitch(value.get("rangeHigh"), p.rangeHigh, R::rangeHigh);
    // The swap happens only when both ends are concrete pitches: low 72 and high 60 become 60 and
    // 72, while an automatic -1 is never swapped.
    if (p.rangeLow >= 0 && p.rangeHigh >= 0 && p.rangeHigh < p.rangeLow)
        std::swap(p.rangeLow, p.rangeHigh);
    p.leadOctave = readInt(value.get("leadOctave"), p.leadOctave, R::leadOctave);
    if (const json::Value& budget = value.get("budget"); budget.kind == json::Kind::Object)
        p.budget = melodyConstraintsFromJson(budget);
    p.hookLength = readInt(value.get("hookLength"), p.hookLength, R::hookLength);
    p.restShare = readAutoReal(value.get("restShare"), p.restShare, R::restShare);
    p.leapProb = readAutoReal(value.get("leapProb"), p.leapProb, R::leapProb);
    p.tensionNote = readFlag(value.get("tensionNote"), p.tensionNote);
    p.tensionAmount = readAutoReal(value.get("tensionAmount"), p.tensionAmount, R::tensionAmount);
    p.velocity = readInt(value.get("velocity"), p.velocity, R::velocity);
    p.velocityJitter = readInt(value.get("velocityJitter"), p.velocityJitter, R::velocityJitter);
    p.channel = readInt(value.get("channel"), p.channel, R::channel);
    p.noteLength = readAutoReal(value.get("noteLength"), p.noteLength, R::noteLength);
    p.copyRhythmFromA = readFlag(value.get("copyRhythmFromA"), p.copyRhythmFromA);

    // Read in a wide range first, then kept to the endings that exist (a
    // length of 5 counts as 2).
    constexpr gen::IntRange kEndingRead{0, 64};
    // These fallbacks are 0 and 1, not the record's fields, and sanitizing afterwards maps them
    // onto an existing ending.
    p.ending.every = readInt(value.get("endingEvery"), 0, kEndingRead);
    p.ending.length = readInt(value.get("endingLength"), 1, kEndingRead);
    p.ending = p.ending.sanitized();

    p.rhythmA = letterRhythmFromJson(value.get("rhythmA"));
    p.rhythmB = letterRhythmFromJson(value.get("rhythmB"));
    p.harmony = melodyHarmonyFromJson(value.get("harmony"));

    p.formPreset = readOptionalEnum(value.get("formPreset"), R::formPresetFallback);
    // Any other kind leaves formText as the default; a string is cut by utf8Prefix to
    // maxFormTextBytes.
    if (const json::Value& text = value.get("formText"); text.kind == json::Kind::String)
        p.formText = utf8Prefix(text.text, R::maxFormTextBytes);

    const json::Value& seeds = value.get("motifSeed");
    const json::Value& transforms = value.get("letterTransform");
    const json::Value& shapes = value.get("letterShape");
    for (size_t i = 0; i < kLetters; ++i) {
        // A missing element falls back to the record's value for that letter, then is clamped.
        p.motifSeed[i] = readInt(elementAt(seeds, i), p.motifSeed[i], R::motifSeed);
        p.letterTransform[i] = readInt(elementAt(transforms, i), p.letterTransform[i], R::letterTransform);
        // A letter's shape is replaced only by an Object element; anything else keeps the record's
        // shape.
        if (const json::Value& shape = elementAt(shapes, i); shape.kind == json::Kind::Object)
            p.letterShape[i] = letterShapeFromJson(shape);
    }

    // Last, so the pattern's rhythms win over the stored ones.
    if (const json::Value& name = value.get("pattern"); name.kind == json::Kind::String)
        if (const gen::MelodyRhythmPreset* pattern = libraryPatternNamed(name.text))
            p = gen::MelodyGenParams::applyPattern(std::move(p), *pattern);

    // target receives the sanitized record, so every field is made consistent once, after all keys
    // and the pattern are applied.
    target = p.sanitized();
    return true;
}

} // namespace qv::io
