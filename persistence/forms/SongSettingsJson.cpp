/*
 * Converts the song settings to the "state" object and back. The writer sanitises a copy and names
 * the scale, chord types and section through tables built from the theory tables. It nests the
 * time signature, macros and locks in sub-objects and writes per-layer values under the layer
 * names. The reader fills a fresh default record member by member, reading the progression chord
 * by chord. It passes the whole record through sanitizeSongSettings before replacing settings.
 */
#include "persistence/forms/SongSettingsJson.h"

#include "persistence/forms/JsonRules.h"
#include "plugin/MusicalTime.h"

#include <utility>

namespace qv::io {

namespace {

// Name tables made at compile time from the scale and chord-type tables; the writer and the reader
// share them, so any name written is one the reader looks up.
constexpr auto kScaleNames = tableNames(theory::kScales);
constexpr auto kChordTypeNames = tableNames(theory::kChordTypes);

json::Value chordToJson(const ProgressionChord& c)
{
    json::Value o = json::Value::object();
    o.set("root", c.root);
    o.set("type", chordTypeToJson(c.type));
    o.set("inversion", c.inversion);
    o.set("bass", c.bass);
    o.set("startBar", c.startBar);
    o.set("lengthBars", c.lengthBars);
    return o;
}

// A 32-bit integer member: a number through asInt64, its low 32 bits kept;
// else the fallback.
int32_t readInt32(const json::Value& member, int32_t fallback)
{
    return low32(readInt64(member, fallback));
}

// Each field takes its member or the default chord's value, so an empty Object reads as a default
// chord.
ProgressionChord chordFromJson(const json::Value& o)
{
    const ProgressionChord d;
    ProgressionChord c;
    c.root = readInt32(o.get("root"), d.root);
    c.type = static_cast<uint8_t>(readEnumCode(o.get("type"), kChordTypeNames, d.type));
    c.inversion = readInt32(o.get("inversion"), d.inversion);
    c.bass = readInt32(o.get("bass"), d.bass);
    c.startBar = readReal(o.get("startBar"), d.startBar);
    c.lengthBars = readReal(o.get("lengthBars"), d.lengthBars);
    return c;
}

} // namespace

json::Value scaleToJson(theory::ScaleId scale)
{
    // A scale code outside the table writes the default song scale's name.
    return nameValue(kScaleNames, scale, SongSettings{}.scale);
}

json::Value chordTypeToJson(theory::ChordType type)
{
    return nameValue(kChordTypeNames, type, ProgressionChord{}.type);
}

json::Value layerStatsToJson(const std::array<double, kNumLayers>& stats)
{
    return perLayerObject([&](size_t layer) { return stats[layer]; });
}

json::Value songSettingsToJson(const SongSettings& settings)
{
    // Everything below writes from the sanitised copy s, never from settings directly.
    const SongSettings s = sanitizeSongSettings(settings);
    json::Value o = json::Value::object();
    o.set("schema", 1);
    o.set("key", s.key);
    o.set("scale", scaleToJson(s.scale));
    o.set("tempo", s.tempo);
    json::Value timeSig = json::Value::object();
    timeSig.set("numerator", s.numerator);
    timeSig.set("denominator", s.denominator);
    o.set("timeSig", std::move(timeSig));
    o.set("loopBars", s.loopBars);
    o.set("swing", s.swing);
    o.set("grooveTemplate", s.grooveTemplate);
    json::Value progression = json::Value::array();
    progression.items.reserve(s.progression.size());
    for (const ProgressionChord& c : s.progression)
        progression.push(chordToJson(c));
    o.set("progression", std::move(progression));
    json::Value macros = json::Value::object();
    macros.set("energy", s.energy);
    macros.set("tension", s.tension);
    macros.set("simplicity", s.simplicity);
    macros.set("emotion", s.emotion);
    o.set("macros", std::move(macros));
    o.set("section", nameValue(kSectionNames, s.section, SongSettings{}.section));
    o.set("seed", s.seed);
    // Variation is widened to uint64_t; the reader takes it back through getUInt and narrows it to
    // 32 bits.
    o.set("variation", perLayerObject([&](size_t layer) { return uint64_t(s.variation[layer]); }));
    json::Value locks = json::Value::object();
    locks.set("layers", perLayerObject([&](size_t layer) { return s.layerLocks[layer]; }));
    locks.set("rhythmOnly", s.rhythmOnly);
    locks.set("keyScale", s.keyScaleLock);
    o.set("locks", std::move(locks));
    o.set("layerStats", layerStatsToJson(s.layerStats));
    // off is written only when a layer is off; the reader falls back to false for each layer, so
    // an absent object reads as every layer on.
    bool anyOff = false;
    for (bool off : s.off)
        anyOff = anyOff || off;
    if (anyOff)
        o.set("off", perLayerObject([&](size_t layer) { return s.off[layer]; }));
    return o;
}

bool songSettingsFromJson(const json::Value& value, SongSettings& settings)
{
    if (value.kind != json::Kind::Object)
        return false;
    // d supplies the fallbacks and s starts as defaults, so the old settings never leak into the
    // result.
    const SongSettings d;
    SongSettings s;
    s.key = readInt32(value.get("key"), d.key);
    s.scale = static_cast<uint8_t>(readEnumCode(value.get("scale"), kScaleNames, d.scale));
    s.tempo = readReal(value.get("tempo"), d.tempo);
    const json::Value& timeSig = value.get("timeSig");
    s.numerator = readInt32(timeSig.get("numerator"), d.numerator);
    s.denominator = readInt32(timeSig.get("denominator"), d.denominator);
    // The loop length is snapped after the 32-bit read, so the stored value is always one that
    // snapLoopBars returned.
    s.loopBars = snapLoopBars(readInt32(value.get("loopBars"), d.loopBars));
    s.swing = readReal(value.get("swing"), d.swing);
    s.grooveTemplate = readInt32(value.get("grooveTemplate"), d.grooveTemplate);

    const json::Value& progression = value.get("progression");
    // Both the reservation and the loop are given kMaxProgressionChords as their limit.
    s.progression.reserve(elementCount(progression, kMaxProgressionChords));
    forEachElement(progression, kMaxProgressionChords, [&](const json::Value& chord) {
        // Elements that are not Objects are skipped without a placeholder, so the chords after
        // them move up one place.
        if (chord.kind == json::Kind::Object)
            s.progression.push_back(chordFromJson(chord));
    });

    const json::Value& macros = value.get("macros");
    s.energy = readReal(macros.get("energy"), d.energy);
    s.tension = readReal(macros.get("tension"), d.tension);
    s.simplicity = readReal(macros.get("simplicity"), d.simplicity);
    s.emotion = readReal(macros.get("emotion"), d.emotion);
    s.section = static_cast<uint8_t>(readEnumCode(value.get("section"), kSectionNames, d.section));
    s.seed = value.getUInt("seed", d.seed);

    const json::Value& variation = value.get("variation");
    const json::Value& layerLocks = value.get("locks").get("layers");
    const json::Value& layerStats = value.get("layerStats");
    const json::Value& off = value.get("off");
    // Per-layer members are looked up by their kLayerKeys name; a missing name gives variation 0,
    // no lock, stat 0.0 and not off, which are literal fallbacks rather than d's values.
    for (size_t layer = 0; layer < kLayerKeys.size(); ++layer) {
        const std::string_view name = kLayerKeys[layer];
        s.variation[layer] = static_cast<uint32_t>(variation.getUInt(name, 0));
        s.layerLocks[layer] = readFlag(layerLocks.get(name), false);
        s.layerStats[layer] = readReal(layerStats.get(name), 0.0);
        s.off[layer] = readFlag(off.get(name), false);
    }
    s.rhythmOnly = readFlag(value.get("locks").get("rhythmOnly"), d.rhythmOnly);
    s.keyScaleLock = readFlag(value.get("locks").get("keyScale"), d.keyScaleLock);

    // Sanitising once on the finished record, then assigning once, leaves settings untouched until
    // every member is read.
    settings = sanitizeSongSettings(std::move(s));
    return true;
}

} // namespace qv::io
