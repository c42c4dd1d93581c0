/*
 * Converts a clip's data to and from a JSON object holding the length, the lock flag, an optional
 * generator variation and three event lists. Writing turns each note, bend and controller point
 * into a positional array of numbers. Reading builds a default ClipData, visits each list through
 * forEachElement with the kMaxClipEvents limit, skips elements that are not Arrays (they still
 * count toward the limit) and clamps every number. Only after all lists are read is the record
 * passed to makeClip, whose result replaces the caller's clip.
 */
#include "persistence/forms/ClipJson.h"

#include "persistence/forms/JsonRules.h"
#include "plugin/MusicalTime.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

namespace qv::io {

namespace {

// kMaxBeats bounds clip length, note length and point times; kMaxPointInt bounds point integers in
// 64 bits before they are narrowed to int32_t.
constexpr double kMaxBeats = 1'000'000.0;
constexpr int64_t kMaxPointInt = 1'000'000;
// Only these bits of a note's flag number mean something.
constexpr int32_t kNoteFlagMask = 0x1F;

// The four offsets are written as a group only when any of them is nonzero, so a plain note stays
// six elements and the reader takes the missing positions 6..9 as 0. For example, a note with
// shift 3 and the other offsets 0 writes all four as 0, 3, 0, 0.
json::Value noteToJson(const NoteEvent& n)
{
    json::Value a = json::Value::array();
    a.items.reserve(10);
    a.push(n.start);
    a.push(n.length);
    a.push(n.pitch);
    a.push(n.velocity);
    a.push(n.channel);
    a.push(noteFlagBits(n));
    if (n.startOffset != 0 || n.shift != 0 || n.endOffset != 0 || n.velocityOffset != 0) {
        a.push(int(n.startOffset));
        a.push(int(n.shift));
        a.push(int(n.endOffset));
        a.push(int(n.velocityOffset));
    }
    return a;
}

// Each position missing or not readable takes the default passed to numberAt or intAt: start 0,
// length 1, pitch 60, velocity 100, channel 1, offsets 0.
NoteEvent noteFromJson(const json::Value& a)
{
    constexpr int16_t lo16 = std::numeric_limits<int16_t>::min();
    constexpr int16_t hi16 = std::numeric_limits<int16_t>::max();
    NoteEvent n;
    n.start = a.numberAt(0, 0.0);
    // A zero or negative length rises to kMinNoteBeats; start is not clamped here.
    n.length = std::clamp(a.numberAt(1, 1.0), kMinNoteBeats, kMaxBeats);
    n.pitch = a.intAt(2, 60);
    n.velocity = a.intAt(3, 100);
    n.channel = a.intAt(4, 1);
    // Bits above the five low ones are dropped, so a flag number of 0x25 is stored as 0x05.
    setNoteFlagBits(n, a.intAt(5, 0) & kNoteFlagMask);
    // The offsets are clamped to the int16_t range before narrowing, so 40000 becomes 32767
    // instead of wrapping.
    n.startOffset = static_cast<int16_t>(std::clamp<int>(a.intAt(6, 0), lo16, hi16));
    n.shift = static_cast<int16_t>(std::clamp<int>(a.intAt(7, 0), lo16, hi16));
    n.endOffset = static_cast<int16_t>(std::clamp<int>(a.intAt(8, 0), lo16, hi16));
    // velocityOffset stops at -127 rather than the int8_t minimum of -128.
    n.velocityOffset = static_cast<int8_t>(std::clamp(a.intAt(9, 0), -127, 127));
    return n;
}

// Element i of a point array: a number as a double clamped to 0..1,000,000,
// else 0.
double pointTime(const json::Value& a, size_t i)
{
    if (i >= a.items.size() || !a.items[i].isNumber())
        return 0.0;
    return std::clamp(a.items[i].asDouble(0.0), 0.0, kMaxBeats);
}

// Element i of a point array: a number through asInt64 clamped to
// -1,000,000..1,000,000, else the default.
int32_t pointInt(const json::Value& a, size_t i, int32_t def)
{
    if (i >= a.items.size() || !a.items[i].isNumber())
        return def;
    // The clamp runs on the 64-bit value, so the cast to int32_t cannot truncate; 5,000,000,000
    // becomes 1,000,000.
    return static_cast<int32_t>(std::clamp(a.items[i].asInt64(def), -kMaxPointInt, kMaxPointInt));
}

} // namespace

// "schema" is always 1; "genVariation" is left out when 0, which is the value the reader falls
// back to.
json::Value clipToJson(const Clip& clip)
{
    const ClipData& c = clip.data();
    json::Value o = json::Value::object();
    o.set("schema", 1);
    o.set("length", c.length);
    o.set("locked", c.locked);
    if (c.genVariation != 0)
        o.set("genVariation", int64_t(c.genVariation));

    json::Value notes = json::Value::array();
    notes.items.reserve(c.notes.size());
    for (const NoteEvent& n : c.notes)
        notes.push(noteToJson(n));
    o.set("notes", std::move(notes));

    json::Value bends = json::Value::array();
    bends.items.reserve(c.bends.size());
    for (const BendPoint& b : c.bends) {
        json::Value a = json::Value::array();
        a.items.reserve(3);
        a.push(b.time);
        a.push(b.value);
        a.push(b.channel);
        bends.push(std::move(a));
    }
    o.set("bends", std::move(bends));

    json::Value ccs = json::Value::array();
    ccs.items.reserve(c.ccs.size());
    for (const CcPoint& p : c.ccs) {
        json::Value a = json::Value::array();
        a.items.reserve(4);
        a.push(p.time);
        a.push(p.controller);
        a.push(p.value);
        a.push(p.channel);
        ccs.push(std::move(a));
    }
    o.set("ccs", std::move(ccs));
    return o;
}

// Everything is read into a local ClipData, so a document with bad entries still yields a whole
// clip and clip is assigned once, at the end.
bool clipFromJson(const json::Value& value, Clip& clip)
{
    if (value.kind != json::Kind::Object)
        return false;
    ClipData c;
    // A missing length gives 4 beats before the clamp.
    c.length = std::clamp(value.getNumber("length", 4.0), kMinNoteBeats, kMaxBeats);
    c.locked = readFlag(value.get("locked"), false);
    // Read in 64 bits and clamped to 0..UINT32_MAX before narrowing: -5 becomes 0 and 2^40 becomes
    // 4294967295.
    c.genVariation = static_cast<uint32_t>(
        std::clamp<int64_t>(readInt64(value.get("genVariation"), 0), 0, std::numeric_limits<uint32_t>::max()));

    const json::Value& notes = value.get("notes");
    // elementCount uses the same limit as forEachElement, so the reservation matches the number of
    // elements visited.
    c.notes.reserve(elementCount(notes, kMaxClipEvents));
    forEachElement(notes, kMaxClipEvents, [&](const json::Value& a) {
        if (a.kind == json::Kind::Array)
            c.notes.push_back(noteFromJson(a));
    });

    const json::Value& bends = value.get("bends");
    c.bends.reserve(elementCount(bends, kMaxClipEvents));
    forEachElement(bends, kMaxClipEvents, [&](const json::Value& a) {
        if (a.kind == json::Kind::Array)
            c.bends.push_back({pointTime(a, 0), pointInt(a, 1, 8192), pointInt(a, 2, 1)});
    });

    const json::Value& ccs = value.get("ccs");
    c.ccs.reserve(elementCount(ccs, kMaxClipEvents));
    forEachElement(ccs, kMaxClipEvents, [&](const json::Value& a) {
        if (a.kind == json::Kind::Array)
            c.ccs.push_back({pointTime(a, 0), pointInt(a, 1, 1), pointInt(a, 2, 0), pointInt(a, 3, 1)});
    });

    clip = makeClip(std::move(c));
    return true;
}

} // namespace qv::io
