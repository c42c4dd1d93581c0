/*
 * Tests qv::json::Value. Each constructor must set exactly one kind and leave every other field
 * empty. Numbers convert between the integer, unsigned and double kinds with rounding, clamping
 * and defaults, and object members and array elements are read with fallbacks. set and push switch
 * a value's kind, and missing lookups lead to one shared null value. Copies and moves must handle
 * nested data correctly. The helpers read and build values through Value's public fields, so these
 * tests follow that field layout directly.
 */
#include "persistence/json/JsonValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace qv::json {
namespace {

// Largest unsigned and signed 64-bit values. The unsigned one converts to the double 2^64, and
// asInt64 clamps it to kInt64Max.
constexpr uint64_t kUInt64Max = std::numeric_limits<uint64_t>::max();
constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();

// True when every payload field is at its default: false, zero integers, a number equal to 0.0 (so
// -0.0 also passes), and empty text, items, keys and values. The kind itself is not checked.
bool isEmptyApartFromKind(const Value& v)
{
    return !v.boolean && v.integer == 0 && v.unsignedInteger == 0 && v.number == 0.0 && v.text.empty()
        && v.items.empty() && v.keys.empty() && v.values.empty();
}

// Builds an array by pushing the elements in order, moving each one out of the by-value vector.
Value arrayOf(std::vector<Value> elements)
{
    Value a = Value::array();
    for (Value& e : elements)
        a.push(std::move(e));
    return a;
}

TEST(JsonValue, ConstructorsGiveOneKindWithEveryOtherFieldEmpty)
{
    struct Case {
        Value value;
        Kind kind;
    };
    // One case per constructor and factory, each with its expected kind.
    std::vector<Case> cases;
    cases.push_back({ Value(), Kind::Null });
    cases.push_back({ Value(false), Kind::Bool });
    cases.push_back({ Value(0), Kind::Int });
    cases.push_back({ Value(int64_t(0)), Kind::Int });
    cases.push_back({ Value(uint64_t(0)), Kind::UInt });
    cases.push_back({ Value(0.0), Kind::Double });
    cases.push_back({ Value(std::string()), Kind::String });
    // A default string_view has a null data pointer and zero size, and it must still give an empty
    // String.
    cases.push_back({ Value(std::string_view()), Kind::String });
    // A string literal must pick the String kind rather than convert to bool.
    cases.push_back({ Value(""), Kind::String });
    cases.push_back({ Value::array(), Kind::Array });
    cases.push_back({ Value::object(), Kind::Object });
    for (const Case& c : cases) {
        EXPECT_EQ(c.value.kind, c.kind);
        // The numeric kind labels which case failed.
        EXPECT_TRUE(isEmptyApartFromKind(c.value)) << int(c.kind);
    }
    EXPECT_EQ(Value(-7).integer, -7);
    EXPECT_EQ(Value(kUInt64Max).unsignedInteger, kUInt64Max);
    EXPECT_EQ(Value("a\0b").text, "a"); // a literal stops at its terminator
    // A string_view with an explicit length keeps the embedded zero byte, so all 3 bytes are
    // stored.
    EXPECT_EQ(Value(std::string_view("a\0b", 3)).text.size(), 3u);
    EXPECT_TRUE(Value(true).boolean);
}

TEST(JsonValue, NumberConversions)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        Value value;
        int64_t asInt;
        double asDouble;
    };
    // asInt64 rounds halves away from zero (2.5 gives 3, -2.5 gives -3) and clamps doubles to
    // ±9e18. 0.49999999999999994 must give 0: adding 0.5 to it rounds up to exactly 1.0 in double
    // arithmetic, so it must not be rounded that way. NaN, infinity and every non-number kind give
    // the caller's default (-42). asDouble gives the default (-0.5) only for non-number kinds.
    const std::vector<Case> cases = {
        { Value(2.5), 3, 2.5 },
        { Value(-2.5), -3, -2.5 },
        { Value(1e19), 9'000'000'000'000'000'000, 1e19 },
        { Value(-1e300), -9'000'000'000'000'000'000, -1e300 },
        { Value(0.49999999999999994), 0, 0.49999999999999994 },
        { Value(kUInt64Max), kInt64Max, 18446744073709551616.0 },
        { Value(uint64_t(5)), 5, 5.0 },
        { Value(std::numeric_limits<int64_t>::min()), std::numeric_limits<int64_t>::min(), -9223372036854775808.0 },
        { Value(nan), -42, nan },
        { Value(inf), -42, inf },
        { Value("12"), -42, -0.5 },
        { Value(true), -42, -0.5 },
        { Value(), -42, -0.5 },
        { Value::array(), -42, -0.5 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.value.asInt64(-42), c.asInt) << c.value.number;
        const double d = c.value.asDouble(-0.5);
        // NaN never compares equal to itself, so NaN is checked with isnan instead.
        if (std::isnan(c.asDouble))
            EXPECT_TRUE(std::isnan(d));
        else
            EXPECT_EQ(d, c.asDouble);
    }
}

TEST(JsonValue, GetUIntByKindOfMember)
{
    Value o = Value::object();
    o.set("negInt", -1);
    o.set("int", 7);
    o.set("uint", kUInt64Max);
    o.set("negDouble", -1.0);
    o.set("negZero", -0.0);
    o.set("big", 2e19);
    o.set("frac", 3.99);
    o.set("inf", std::numeric_limits<double>::infinity());
    o.set("text", "5");
    // A negative integer clamps to 0. A negative double gives the default instead; only -0.0,
    // which compares equal to zero, reads as 0.
    EXPECT_EQ(o.getUInt("negInt", 9), 0u);
    EXPECT_EQ(o.getUInt("int", 9), 7u);
    EXPECT_EQ(o.getUInt("uint", 9), kUInt64Max);
    EXPECT_EQ(o.getUInt("negDouble", 9), 9u);
    EXPECT_EQ(o.getUInt("negZero", 9), 0u);
    // Doubles above the cap clamp to 1.8e19, not to the uint64 maximum.
    EXPECT_EQ(o.getUInt("big", 9), 18'000'000'000'000'000'000u);
    // Fractions truncate toward zero here, unlike asInt64, which rounds 2.5 to 3.
    EXPECT_EQ(o.getUInt("frac", 9), 3u);
    EXPECT_EQ(o.getUInt("inf", 9), 9u);
    EXPECT_EQ(o.getUInt("text", 9), 9u);
    EXPECT_EQ(o.getUInt("missing", 9), 9u);
    // getNumber widens an Int to double. A non-number or a missing key gives the default.
    EXPECT_EQ(o.getNumber("int", 1.5), 7.0);
    EXPECT_EQ(o.getNumber("text", 1.5), 1.5);
    EXPECT_EQ(o.getNumber("missing", 1.5), 1.5);
}

TEST(JsonValue, ElementReadsClampAndFallBack)
{
    const Value a = arrayOf({ Value(-5), Value(2e6), Value("x"), Value(3.7), Value(5e9), Value(-5e9),
                              Value(0.25), Value(std::numeric_limits<double>::infinity()) });
    // numberAt clamps numeric elements into 0..1e6, so -5 reads as 0 and 2e6 as 1e6. A non-number
    // element gives the default.
    EXPECT_EQ(a.numberAt(0, 7.5), 0.0);
    EXPECT_EQ(a.numberAt(1, 7.5), 1e6);
    EXPECT_EQ(a.numberAt(2, 7.5), 7.5);
    EXPECT_EQ(a.numberAt(6, 7.5), 0.25);
    EXPECT_EQ(a.numberAt(8, -7.5), -7.5); // past the end: the default, unclamped
    // A scalar has no elements, so index 0 gives the default.
    EXPECT_EQ(Value(3).numberAt(0, -7.5), -7.5);
    // intAt rounds (3.7 gives 4) and clamps to -1e6..1e6, so 5e9 and -5e9 land on the bounds.
    EXPECT_EQ(a.intAt(3, 11), 4);
    EXPECT_EQ(a.intAt(4, 11), 1'000'000);
    EXPECT_EQ(a.intAt(5, 11), -1'000'000);
    EXPECT_EQ(a.intAt(2, 11), 11);
    EXPECT_EQ(a.intAt(7, 11), 11); // non-finite: asInt64's default
    EXPECT_EQ(a.intAt(99, -11), -11);
    // An object has no elements, so any index gives the default.
    EXPECT_EQ(Value::object().intAt(0, -11), -11);
}

TEST(JsonValue, SetKeepsFirstPositionAndPushTurnsAnyValueIntoAnArray)
{
    // A default Value is Null, and the first set makes it an Object.
    Value o;
    o.set("a", 1);
    o.set("b", 2);
    // Setting an existing key replaces its value in place, so "a" stays in the first position.
    o.set("a", 3);
    ASSERT_EQ(o.kind, Kind::Object);
    EXPECT_EQ(o.keys, (std::vector<std::string> { "a", "b" }));
    EXPECT_EQ(o.values[0].integer, 3);
    EXPECT_EQ(o.values[1].integer, 2);
    // Names compare byte for byte: case and embedded zero bytes count.
    o.set("A", 4);
    o.set(std::string_view("a\0", 2), 5);
    EXPECT_EQ(o.keys.size(), 4u);
    EXPECT_EQ(o.find(std::string_view("a\0", 2))->integer, 5);

    // Pushing onto an Object drops all its members and makes it an Array that holds only the
    // pushed value.
    o.push(Value("x"));
    EXPECT_EQ(o.kind, Kind::Array);
    EXPECT_TRUE(o.keys.empty() && o.values.empty());
    ASSERT_EQ(o.items.size(), 1u);
    EXPECT_EQ(o.items[0].text, "x");

    Value s("text");
    // set on a String likewise drops the text and makes an Object.
    s.set("k", true);
    EXPECT_EQ(s.kind, Kind::Object);
    EXPECT_TRUE(s.text.empty());
    EXPECT_EQ(s.keys.size(), 1u);

    Value a = arrayOf({ Value(1) });
    a.setKind(Kind::Array); // same kind: nothing changes
    EXPECT_EQ(a.items.size(), 1u);
    // Changing to a different kind clears every payload field, here the array's one item.
    a.setKind(Kind::Double);
    EXPECT_EQ(a.kind, Kind::Double);
    EXPECT_TRUE(isEmptyApartFromKind(a));
}

TEST(JsonValue, LookupsChainThroughTheSharedNull)
{
    Value doc = Value::object();
    Value inner = Value::object();
    inner.set("energy", 0.75);
    doc.set("macros", std::move(inner));
    doc.set("list", arrayOf({ Value(1) }));

    // get on a present key returns the nested object, so calls can be chained.
    EXPECT_EQ(doc.get("macros").getNumber("energy", 0.5), 0.75);
    EXPECT_EQ(doc.get("missing").get("deeper").getNumber("energy", 0.5), 0.5);
    // A missing key yields a reference to the single shared null value. Further get and getNumber
    // calls on it give their defaults.
    EXPECT_EQ(&doc.get("missing"), &nullValue());
    // find gives nullptr on an Array and on Null, with no member lookup.
    EXPECT_EQ(doc.get("list").find("x"), nullptr);
    EXPECT_EQ(nullValue().find("x"), nullptr);
    EXPECT_EQ(doc.get("list").getNumber("x", 2.0), 2.0);
    EXPECT_EQ(nullValue().getUInt("x", 3), 3u);
    EXPECT_EQ(nullValue().kind, Kind::Null);

    // emptyString returns a String's text. For any other kind it returns one shared empty string,
    // so the addresses match.
    EXPECT_EQ(emptyString(Value("abc")), "abc");
    EXPECT_EQ(&emptyString(Value(1)), &emptyString(doc));
    EXPECT_TRUE(emptyString(doc).empty());
}

TEST(JsonValue, CopiesAreDeepAndMovesEmptyTheSource)
{
    Value doc = Value::object();
    doc.set("list", arrayOf({ Value("a"), Value(2) }));
    doc.set("name", "a name long enough to live outside the small-string buffer");

    // Changing a string nested two levels deep in the copy must leave the original's string as it
    // was.
    Value copy = doc;
    copy.values[0].items[0].text = "changed";
    EXPECT_EQ(doc.values[0].items[0].text, "a");

    Value moved(std::move(copy));
    EXPECT_EQ(copy.kind, Kind::Object); // the kind byte stays
    // The moved-from object keeps its kind but has no members, items or text left.
    EXPECT_TRUE(copy.keys.empty() && copy.values.empty() && copy.items.empty() && copy.text.empty());
    EXPECT_EQ(moved.values[0].items[0].text, "changed");

    Value text("some text that is longer than a small string buffer");
    Value target(1);
    // Move assignment across kinds takes the source's kind. The source keeps String but loses its
    // text.
    target = std::move(text);
    EXPECT_EQ(target.kind, Kind::String);
    EXPECT_EQ(text.kind, Kind::String);
    EXPECT_TRUE(text.text.empty());

    // Moving a part of a value into the value itself.
    doc = std::move(doc.values[0]);
    // The result is the former list, with both elements intact and none of the old object's keys
    // left.
    ASSERT_EQ(doc.kind, Kind::Array);
    ASSERT_EQ(doc.items.size(), 2u);
    EXPECT_EQ(doc.items[0].text, "a");
    EXPECT_TRUE(doc.keys.empty());
}

} // namespace
} // namespace qv::json
