#pragma once
// The program's in-memory JSON tree. Every JSON form of the system (project
// document, song settings, clips, layer parameters, state chunk) is built and
// read through it.
//
// Writers build values with set() and push(), which keep members in the order
// they were first set. Readers never fail on a missing or mistyped member:
// every accessor takes the caller's default for that case, and lookups that
// find nothing answer the shared Null value, so chains such as
// doc.get("state").get("macros").getNumber("energy", 0.5) are always safe.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv::json {

enum class Kind : uint8_t {
    Null = 0,
    Bool = 1,
    Int = 2,
    UInt = 3,
    Double = 4,
    String = 5,
    Array = 6,
    Object = 7,
};

// One JSON value. Only the fields of its kind are in use; the others hold
// false, 0, 0.0 and empty text and containers. An Object keeps its member
// names and values in two parallel lists in insertion order, with no name
// twice when built by set() or by the reader. Text is bytes (UTF-8 by
// convention; any byte, zero included, may occur).
struct Value {
    Kind kind = Kind::Null;
    bool boolean = false;
    int64_t integer = 0;
    uint64_t unsignedInteger = 0;
    double number = 0.0;
    std::string text;
    std::vector<Value> items;
    std::vector<std::string> keys;
    std::vector<Value> values;

    Value() = default;
    Value(bool b);
    Value(int i);
    Value(int64_t i);
    // For unsigned fields whatever their size (seeds, counters).
    Value(uint64_t u);
    Value(double d);
    Value(std::string&& s);
    Value(std::string_view s);
    // A literal would otherwise convert to bool.
    Value(const char* s);

    static Value array();
    static Value object();

    // Copies are deep. Moves take over scalars, text and containers and
    // leave the source with empty text and containers (kind unchanged).
    Value(const Value& other) = default;
    Value& operator=(const Value& other) = default;
    Value(Value&& other) noexcept;
    Value& operator=(Value&& other) noexcept;
    ~Value() = default;

    bool isNumber() const { return kind == Kind::Int || kind == Kind::UInt || kind == Kind::Double; }

    // Int and UInt to the nearest double, a Double as is; other kinds give def.
    double asDouble(double def) const;
    // Int as is; UInt capped at INT64_MAX; a finite Double clamped to
    // -9e18..9e18 and rounded half away from zero; anything else gives def.
    int64_t asInt64(int64_t def) const;

    // The member named key of an Object (byte comparison, insertion order);
    // null when there is none or this is not an Object.
    const Value* find(std::string_view key) const;
    // As find(), but answers the shared Null value when nothing is found.
    const Value& get(std::string_view key) const;
    // Member key as a double (asDouble); a missing member gives def.
    double getNumber(std::string_view key, double def) const;
    // Member key as an unsigned number: a negative Int gives 0, a UInt its
    // value, a finite non-negative Double min(value, 1.8e19) truncated; a
    // missing member, a negative or non-finite Double and other kinds give def.
    uint64_t getUInt(std::string_view key, uint64_t def) const;
    // Element index of an Array as a double clamped to 0..1,000,000; def
    // (unclamped) when this is not an Array, the index is past the end or
    // the element is not a number.
    double numberAt(size_t index, double def) const;
    // Element index of an Array through asInt64(def), clamped to
    // -1,000,000..1,000,000; def when there is no such number.
    int intAt(size_t index, int def) const;

    // Makes this an Array and appends element.
    void push(Value element);
    // Makes this an Object; replaces the value of an equal key in place,
    // else appends the member.
    void set(std::string_view key, Value member);
    // Nothing when the kind is already k; otherwise resets to the empty
    // state of kind k.
    void setKind(Kind k);
};

// The shared Null value that failed lookups answer.
const Value& nullValue();

// The text of a String; the shared empty text for every other kind.
const std::string& emptyString(const Value& value);

} // namespace qv::json
