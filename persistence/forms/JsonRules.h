#pragma once
// Read and write rules shared by the JSON forms of the clips, the song
// settings and the parameter records.
//
// Readers never fail on a member: each rule takes the member (the shared Null
// when it is missing, so obj.get("key") is always a valid argument) and the
// field's fallback, and answers the value to store. Fallbacks are usually the
// field's current value in a freshly defaulted record:
//     p.octave = readInt(obj.get("octave"), p.octave, Ranges::octave);
// Enumerations are saved by the name at their code in a fixed name table and
// read back by exact name or by code.

#include "persistence/json/JsonValue.h"
#include "plugin/EnumNames.h"
#include "plugin/LayerId.h"
#include "plugin/ParamRange.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string_view>

namespace qv::io {

// Names by code, code 0 first.
using NameTable = std::span<const std::string_view>;

// The name column of a table of rows that carry a `name` (scales, chord
// types, voicings), as a name table.
template <typename Row, size_t N>
constexpr std::array<std::string_view, N> tableNames(const std::array<Row, N>& rows)
{
    std::array<std::string_view, N> names{};
    for (size_t i = 0; i < N; ++i)
        names[i] = rows[i].name;
    return names;
}

// Member names of the per-layer objects, in LayerId order.
inline constexpr std::array<std::string_view, kNumLayers> kLayerKeys{"Bass", "Chords", "Arp", "Melody"};

// ---------------------------------------------------------------------------
// Reading

// A number through asInt64(fallback) (a Double rounded half away from zero, a
// huge UInt capped at INT64_MAX); any other kind gives the fallback.
int64_t readInt64(const json::Value& member, int64_t fallback);

// The low 32 bits of a read integer, as fields of 32 bits keep them.
constexpr int32_t low32(int64_t value)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

// Integer rule: readInt64, then clamped to the range in 64 bits.
int32_t readInt(const json::Value& member, int32_t fallback, gen::IntRange range);

// Real rule without a range: any number as a double, else the fallback.
inline double readReal(const json::Value& member, double fallback)
{
    return member.asDouble(fallback);
}

// Real rule: any number as a double, else the fallback; then clamped.
double readReal(const json::Value& member, double fallback, gen::RealRange range);

// Automatic real (-1 means automatic): the real rule, then any negative value
// is exactly -1 and any other is clamped, so a value between 0 and the low end
// rises to it.
double readAutoReal(const json::Value& member, double fallback, gen::RealRange range);

// Flag: only a Bool changes the field.
bool readFlag(const json::Value& member, bool fallback);

// Optional flag: set only by a Bool.
std::optional<bool> readOptionalFlag(const json::Value& member);

// Optional real: set only by a number, clamped to the range.
std::optional<double> readOptionalReal(const json::Value& member, gen::RealRange range);

// Enumeration rule over a name table: a String equal byte for byte to a name
// gives that name's code (the first in code order); a number whose asInt64(-1)
// is a code of the table gives that code; anything else gives the fallback.
int32_t readEnumCode(const json::Value& member, NameTable names, int32_t fallback);

// The enumeration rule for an enumeration with its own name table (EnumNames).
template <typename E>
E readEnum(const json::Value& member, E fallback)
{
    return static_cast<E>(readEnumCode(member, EnumNames<E>::names, enumCode(fallback)));
}

// Optional enumeration: unset for a missing or Null member; any other member
// sets it by the enumeration rule with the given fallback.
template <typename E>
std::optional<E> readOptionalEnum(const json::Value& member, E fallback)
{
    if (member.kind == json::Kind::Null)
        return std::nullopt;
    return readEnum(member, fallback);
}

// Visits the elements of an Array in order, at most `limit` of them; a
// member of any other kind has no elements. Elements of the wrong kind still
// count toward the limit: the visitor skips them.
template <typename Visit>
void forEachElement(const json::Value& member, size_t limit, Visit&& visit)
{
    if (member.kind != json::Kind::Array)
        return;
    const size_t count = member.items.size() < limit ? member.items.size() : limit;
    for (size_t i = 0; i < count; ++i)
        visit(member.items[i]);
}

// The number of elements forEachElement visits (for reserving).
inline size_t elementCount(const json::Value& member, size_t limit)
{
    if (member.kind != json::Kind::Array)
        return 0;
    return member.items.size() < limit ? member.items.size() : limit;
}

// ---------------------------------------------------------------------------
// Writing

// A String holding the name at `code`; a code outside the table writes the
// name at `fallbackCode` (the field's default) rather than reading past it.
json::Value nameValue(NameTable names, int64_t code, int32_t fallbackCode);

template <typename E>
json::Value enumValue(E value, E fallback)
{
    return nameValue(EnumNames<E>::names, enumCode(value), enumCode(fallback));
}

// An optional enumeration is written only when it holds a code of its table;
// an unknown code is treated as unset, the field's default.
template <typename E>
void setOptionalEnum(json::Value& object, std::string_view key, const std::optional<E>& value)
{
    if (value && isKnownEnum(*value))
        object.set(key, json::Value(enumName(*value)));
}

template <typename T>
void setOptional(json::Value& object, std::string_view key, const std::optional<T>& value)
{
    if (value)
        object.set(key, json::Value(*value));
}

// An Array with one element per item of a list, toJson(item) giving each.
template <typename Items, typename ToJson>
json::Value arrayValue(const Items& items, ToJson&& toJson)
{
    json::Value array = json::Value::array();
    array.items.reserve(std::size(items));
    for (const auto& item : items)
        array.push(json::Value(toJson(item)));
    return array;
}

// An Object with one member per layer under kLayerKeys, valueOf(layer index)
// giving each member.
template <typename ValueOf>
json::Value perLayerObject(ValueOf&& valueOf)
{
    json::Value object = json::Value::object();
    for (size_t layer = 0; layer < kLayerKeys.size(); ++layer)
        object.set(kLayerKeys[layer], json::Value(valueOf(layer)));
    return object;
}

} // namespace qv::io
