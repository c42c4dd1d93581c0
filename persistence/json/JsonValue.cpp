/*
 * Implements the Value tree's constructors, moves, numeric conversions, member lookup and
 * mutation. Each constructor sets the kind and the one field of that kind; array() and object()
 * give an empty container of that kind. Lookups scan the member names in order and fall back to
 * the shared Null value or the caller's default, so readers get an answer for any missing or
 * mistyped member. push() and set() go through setKind(), which resets a value of another kind
 * before it gains elements.
 */
#include "persistence/json/JsonValue.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace qv::json {

Value::Value(bool b)
    : kind(Kind::Bool)
    , boolean(b)
{
}

Value::Value(int i)
    : kind(Kind::Int)
    , integer(i)
{
}

Value::Value(int64_t i)
    : kind(Kind::Int)
    , integer(i)
{
}

Value::Value(uint64_t u)
    : kind(Kind::UInt)
    , unsignedInteger(u)
{
}

Value::Value(double d)
    : kind(Kind::Double)
    , number(d)
{
}

Value::Value(std::string&& s)
    : kind(Kind::String)
    , text(std::move(s))
{
}

Value::Value(std::string_view s)
    : kind(Kind::String)
    , text(s)
{
}

Value::Value(const char* s)
    : Value(std::string_view(s))
{
}

Value Value::array()
{
    Value v;
    v.kind = Kind::Array;
    return v;
}

Value Value::object()
{
    Value v;
    v.kind = Kind::Object;
    return v;
}

Value::Value(Value&& other) noexcept
    : kind(other.kind)
    , boolean(other.boolean)
    , integer(other.integer)
    , unsignedInteger(other.unsignedInteger)
    , number(other.number)
    , items(std::move(other.items))
    , keys(std::move(other.keys))
    , values(std::move(other.values))
{
    // Most values hold no text: skip the string move (a copy of its small
    // buffer) for them.
    if (!other.text.empty()) {
        text = std::move(other.text);
        // A moved-from std::string is only valid but unspecified, so clearing it gives the source
        // the empty text the header promises.
        other.text.clear();
    }
}

Value& Value::operator=(Value&& other) noexcept
{
    if (this == &other)
        return *this;
    // other may live inside this value (v = std::move(v.items[0])): take it
    // out first; this value's old content dies with the temporary.
    Value taken(std::move(other));
    kind = taken.kind;
    boolean = taken.boolean;
    integer = taken.integer;
    unsignedInteger = taken.unsignedInteger;
    number = taken.number;
    // Swapping rather than move-assigning puts this value's old text and containers into taken,
    // which frees them at return, after this value already holds its new content.
    text.swap(taken.text);
    items.swap(taken.items);
    keys.swap(taken.keys);
    values.swap(taken.values);
    return *this;
}

double Value::asDouble(double def) const
{
    switch (kind) {
    case Kind::Int: return static_cast<double>(integer);
    case Kind::UInt: return static_cast<double>(unsignedInteger);
    case Kind::Double: return number;
    default: return def;
    }
}

int64_t Value::asInt64(int64_t def) const
{
    constexpr uint64_t kMax = uint64_t(std::numeric_limits<int64_t>::max());
    switch (kind) {
    case Kind::Int: return integer;
    // A UInt above INT64_MAX, such as 2^63 + 5, gives INT64_MAX rather than wrapping to a negative
    // number.
    case Kind::UInt: return int64_t(std::min(unsignedInteger, kMax));
    case Kind::Double:
        if (!std::isfinite(number))
            return def;
        // Clamp first so that huge values convert without overflow.
        return static_cast<int64_t>(std::round(std::clamp(number, -9e18, 9e18)));
    default: return def;
    }
}

const Value* Value::find(std::string_view key) const
{
    if (kind != Kind::Object)
        return nullptr;
    // The first equal name wins; names are unique when built by set() or the reader, so it is then
    // the only match. Each lookup costs one comparison per member.
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == key)
            return &values[i];
    return nullptr;
}

const Value& Value::get(std::string_view key) const
{
    const Value* v = find(key);
    return v ? *v : nullValue();
}

double Value::getNumber(std::string_view key, double def) const
{
    const Value* v = find(key);
    return v ? v->asDouble(def) : def;
}

uint64_t Value::getUInt(std::string_view key, uint64_t def) const
{
    const Value* v = find(key);
    if (!v)
        return def;
    switch (v->kind) {
    // A negative Int gives 0 rather than def: -5 reads as 0.
    case Kind::Int: return v->integer < 0 ? 0 : uint64_t(v->integer);
    case Kind::UInt: return v->unsignedInteger;
    case Kind::Double:
        if (!std::isfinite(v->number) || v->number < 0.0)
            return def;
        // Capped below 2^64, so every such Double converts without overflow.
        return static_cast<uint64_t>(std::min(v->number, 1.8e19));
    default: return def;
    }
}

double Value::numberAt(size_t index, double def) const
{
    if (kind != Kind::Array || index >= items.size() || !items[index].isNumber())
        return def;
    // The isNumber check above means asDouble never falls back to def here. -3.0 gives 0.0 and 2e6
    // gives 1e6.
    return std::clamp(items[index].asDouble(def), 0.0, 1e6);
}

int Value::intAt(size_t index, int def) const
{
    if (kind != Kind::Array || index >= items.size() || !items[index].isNumber())
        return def;
    // asInt64 rounds first: 1.5 gives 2, and 5e9 clamps to 1,000,000.
    return int(std::clamp<int64_t>(items[index].asInt64(def), -1'000'000, 1'000'000));
}

void Value::push(Value element)
{
    // Pushing onto an Object or a scalar first discards its old content.
    setKind(Kind::Array);
    items.push_back(std::move(element));
}

void Value::set(std::string_view key, Value member)
{
    setKind(Kind::Object);
    // Each set() scans every existing name, so building an object of n members by set() costs on
    // the order of n squared comparisons.
    for (size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] == key) {
            // Replacing in place keeps the member's original position in the order.
            values[i] = std::move(member);
            return;
        }
    }
    keys.emplace_back(key);
    values.push_back(std::move(member));
}

void Value::setKind(Kind k)
{
    if (kind == k)
        return;
    kind = k;
    boolean = false;
    integer = 0;
    unsignedInteger = 0;
    number = 0.0;
    // Nothing to free: the swaps below are skipped for scalars and empty values.
    if (text.empty() && items.empty() && keys.empty() && values.empty())
        return;
    // Swapped out so that the old content is freed only after this value is
    // consistent again.
    std::string oldText;
    std::vector<Value> oldItems;
    std::vector<std::string> oldKeys;
    std::vector<Value> oldValues;
    text.swap(oldText);
    items.swap(oldItems);
    keys.swap(oldKeys);
    values.swap(oldValues);
}

const Value& nullValue()
{
    // A function-local static, built once on first call; its initialization is thread-safe under
    // C++11 rules.
    static const Value value;
    return value;
}

const std::string& emptyString(const Value& value)
{
    static const std::string empty;
    // The returned reference points into value, so it is valid only while value lives and its text
    // is unchanged.
    return value.kind == Kind::String ? value.text : empty;
}

} // namespace qv::json
