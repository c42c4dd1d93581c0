#include "persistence/json/JsonReader.h"
#include "persistence/json/JsonWriter.h"
#include "persistence/json/SipHash.h"

#include "tests/persistence/json/JsonEquality.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace qv::json {
namespace {

using testing::sameJson;

std::string nested(int levels, const std::string& inside)
{
    return std::string(size_t(levels), '[') + inside + std::string(size_t(levels), ']');
}

TEST(JsonReader, ErrorsWithMessageAndOffset)
{
    struct Case {
        std::string text;
        const char* error;
        size_t offset;
    };
    const std::vector<Case> cases = {
        { "", "unexpected end of input", 0 },
        { " \t\r\n", "unexpected end of input", 4 },
        { "[", "unexpected end of input", 1 },
        { "[1,]", "unexpected character", 3 },
        { ".5", "unexpected character", 0 },
        { "+1", "unexpected character", 0 },
        { "NaN", "unexpected character", 0 },
        { "Infinity", "unexpected character", 0 },
        { std::string(1, '\0'), "unexpected character", 0 },
        { "[\f1]", "unexpected character", 1 }, // form feed is not whitespace
        { "tru", "invalid literal", 0 },
        { "nulL", "invalid literal", 0 },
        { "[falsy]", "invalid literal", 1 },
        { "truex", "trailing characters after the JSON value", 4 },
        { "[truex]", "expected ',' or ']'", 5 },
        { "01", "trailing characters after the JSON value", 1 },
        { "1 2", "trailing characters after the JSON value", 2 },
        { "{} x", "trailing characters after the JSON value", 3 },
        { "1.", "invalid number", 2 },
        { "1.e5", "invalid number", 2 },
        { "1e", "invalid number", 2 },
        { "1e+", "invalid number", 3 },
        { "-", "invalid number", 1 },
        { "-a", "invalid number", 1 },
        { "[-]", "invalid number", 2 },
        { "\"a\tb\"", "control character in string", 2 },
        { "\"a\nb\"", "control character in string", 2 },
        { "\"abc", "unterminated string", 4 },
        { "\"ab\\", "unterminated string", 4 },
        { "\"\\x\"", "bad escape", 2 },
        { "\"\\U0041\"", "bad escape", 2 },
        { "\"\\u12G4\"", "bad \\u escape", 5 },
        { "\"\\u12", "bad \\u escape", 5 },
        { "\"\\uD83D\"", "lone surrogate", 7 },
        { "\"\\uD83D", "lone surrogate", 7 },
        { "\"\\uDE00\"", "lone surrogate", 7 },
        { "\"x\\uDE00\\uD83D\"", "lone surrogate", 8 },
        { "\"\\uD83Dx\"", "lone surrogate", 7 },
        { "\"\\uD83D\\n\"", "lone surrogate", 7 },
        { "\"\\uD83D\\u0041\"", "lone surrogate", 13 },
        { "\"\\uD83D\\uD83D\"", "lone surrogate", 13 },
        { "\"\\uD83D\\uZZZZ\"", "bad \\u escape", 9 },
        { "[1", "unterminated array", 2 },
        { "[1 2]", "expected ',' or ']'", 3 },
        { "[1}", "expected ',' or ']'", 2 },
        { "{", "expected a string key", 1 },
        { "{1:2}", "expected a string key", 1 },
        { "{\"a\":1,}", "expected a string key", 7 },
        { "{\"a\" 1}", "expected ':'", 5 },
        { "{\"a\"", "expected ':'", 4 },
        { "{\"a\":", "unexpected end of input", 5 },
        { "{\"a\":1", "unterminated object", 6 },
        { "{\"a\":1 \"b\":2}", "expected ',' or '}'", 7 },
        { "{\"a\":1]", "expected ',' or '}'", 6 },
        { nested(66, ""), "nesting too deep", 65 },
        { nested(65, "1"), "nesting too deep", 65 },
    };
    for (const Case& c : cases) {
        const ParseResult r = parse(c.text);
        EXPECT_FALSE(r.ok) << c.text;
        EXPECT_EQ(r.error, c.error) << c.text;
        EXPECT_EQ(r.offset, c.offset) << c.text;
        EXPECT_EQ(r.value.kind, Kind::Null) << c.text;
    }
}

TEST(JsonReader, AcceptedTextsAndOffsets)
{
    const std::vector<std::string> texts = {
        "0", " -0 ", "\"x\"", "true", "false", "null", "[]", "{}", " \t\r\n[ 1 , { \"a\" : [ ] } ]\n",
        nested(65, ""), nested(64, "1"), nested(64, "{}"),
    };
    for (const std::string& t : texts) {
        const ParseResult r = parse(t);
        EXPECT_TRUE(r.ok) << t << ": " << r.error;
        EXPECT_TRUE(r.error.empty());
        EXPECT_EQ(r.offset, t.size());
    }
    // The range need not be terminated: only length bytes are read.
    const char text[] = { '[', '7', ']', '9' };
    const ParseResult r = parse(text, 3);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.value.items[0].integer, 7);
}

TEST(JsonReader, DeepHostileNestingStopsAtTheLimit)
{
    const std::string text(1'000'000, '[');
    const ParseResult r = parse(text);
    EXPECT_EQ(r.error, "nesting too deep");
    EXPECT_EQ(r.offset, 65u);
    std::string objects;
    for (int i = 0; i < 100'000; ++i)
        objects += "{\"a\":";
    EXPECT_EQ(parse(objects).error, "nesting too deep");
}

// Whether this build runs under AddressSanitizer, whose allocator ends the
// program on exhaustion instead of raising std::bad_alloc.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// The process's address space in bytes (0 when it cannot be read).
size_t addressSpaceInUse()
{
    unsigned long pages = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr)
        return 0;
    const int read = std::fscanf(f, "%lu", &pages);
    std::fclose(f);
    return read == 1 ? static_cast<size_t>(pages) * 4096 : 0;
}

// A child process (the death-test fork) whose address space may grow by
// 64 MB reads an array of a million zeros, which needs some 140 MB of values:
// the parse reports the exhaustion like any other failure. Then a text of a
// tenth the size still parses, so the failed parse kept nothing.
void parseWithLittleMemory()
{
    std::string huge = "[0";
    for (int i = 1; i < 1000000; ++i)
        huge += ",0";
    huge += ']';
    const std::string medium = huge.substr(0, 200000) + "]"; // 100,000 zeros

    const size_t inUse = addressSpaceInUse();
    const rlimit limit{inUse + (size_t(64) << 20), inUse + (size_t(64) << 20)};
    if (inUse == 0 || setrlimit(RLIMIT_AS, &limit) != 0) {
        std::fprintf(stderr, "cannot limit the address space\n");
        std::_Exit(2);
    }
    const ParseResult r = parse(huge);
    std::fprintf(stderr, "ok %d, kind %d, error \"%s\", offset %s\n", int(r.ok), int(r.value.kind),
                 r.error.c_str(), r.offset > 0 && r.offset < huge.size() ? "inside" : "outside");
    const ParseResult again = parse(medium);
    std::fprintf(stderr, "smaller text ok %d, %zu items %s\n", int(again.ok), again.value.items.size(),
                 again.error.c_str());
    const bool good = !r.ok && r.value.kind == Kind::Null && r.error == "out of memory" && again.ok
                      && again.value.items.size() == 100000;
    std::_Exit(good ? 0 : 1);
}

TEST(JsonReader, MemoryExhaustionIsAnErrorValue)
{
    if (kAddressSanitizer)
        GTEST_SKIP() << "AddressSanitizer's allocator aborts on exhaustion instead of raising";
    EXPECT_EXIT(parseWithLittleMemory(), ::testing::ExitedWithCode(0),
                "ok 0, kind 0, error \"out of memory\", offset inside\nsmaller text ok 1, 100000 items");
}

TEST(JsonReader, FirstErrorIsKept)
{
    Parser p("x", 1);
    EXPECT_FALSE(p.fail("first"));
    EXPECT_FALSE(p.fail("second"));
    EXPECT_EQ(p.error, "first");
    EXPECT_FALSE(p.matchLiteral("xy"));
    EXPECT_EQ(p.position, 0u);
    EXPECT_TRUE(p.matchLiteral("x"));
    EXPECT_EQ(p.position, 1u);
}

TEST(JsonReader, NumberKindsAndValues)
{
    const double max = std::numeric_limits<double>::max();
    struct Case {
        const char* text;
        Kind kind;
        double value;  // for Double
        int64_t integer;
        uint64_t unsignedInteger;
    };
    const std::vector<Case> cases = {
        { "0", Kind::Int, 0, 0, 0 },
        { "-0", Kind::Int, 0, 0, 0 },
        { "42", Kind::Int, 0, 42, 0 },
        { "-42", Kind::Int, 0, -42, 0 },
        { "9223372036854775807", Kind::Int, 0, std::numeric_limits<int64_t>::max(), 0 },
        { "-9223372036854775808", Kind::Int, 0, std::numeric_limits<int64_t>::min(), 0 },
        { "9223372036854775808", Kind::UInt, 0, 0, uint64_t(1) << 63 },
        { "18446744073709551615", Kind::UInt, 0, 0, std::numeric_limits<uint64_t>::max() },
        { "18446744073709551616", Kind::Double, 18446744073709551616.0, 0, 0 },
        { "-9223372036854775809", Kind::Double, -9223372036854775808.0, 0, 0 },
        { "123456789012345678901234567890", Kind::Double, 1.2345678901234568e29, 0, 0 },
        { "1.0", Kind::Double, 1.0, 0, 0 },
        { "-0.0", Kind::Double, -0.0, 0, 0 },
        { "1E2", Kind::Double, 100.0, 0, 0 },
        { "1e+2", Kind::Double, 100.0, 0, 0 },
        { "-1.5e-3", Kind::Double, -0.0015, 0, 0 },
        { "0.1", Kind::Double, 0.1, 0, 0 },
        { "4.9e-324", Kind::Double, 4.9406564584124654e-324, 0, 0 },
        { "1e-310", Kind::Double, 1e-310, 0, 0 },
        { "1.7976931348623157e308", Kind::Double, max, 0, 0 },
        // Too large: the largest finite double with the token's sign.
        { "1e400", Kind::Double, max, 0, 0 },
        { "-1e400", Kind::Double, -max, 0, 0 },
        { "1.7976931348623159e308", Kind::Double, max, 0, 0 },
        { "0.0000000001e400", Kind::Double, max, 0, 0 },
        { "1e99999999999999999999999999", Kind::Double, max, 0, 0 },
        // Too small: zero with the token's sign, not the largest double.
        { "1e-400", Kind::Double, 0.0, 0, 0 },
        { "-1e-400", Kind::Double, -0.0, 0, 0 },
        { "2.4e-324", Kind::Double, 0.0, 0, 0 },
        { "100000000000000000000e-400", Kind::Double, 0.0, 0, 0 },
        { "1e-99999999999999999999999999", Kind::Double, 0.0, 0, 0 },
        { "0e999999999999999999", Kind::Double, 0.0, 0, 0 },
    };
    for (const Case& c : cases) {
        const ParseResult r = parse(c.text);
        ASSERT_TRUE(r.ok) << c.text << ": " << r.error;
        EXPECT_EQ(r.value.kind, c.kind) << c.text;
        EXPECT_EQ(r.value.number, c.value) << c.text;
        EXPECT_EQ(std::signbit(r.value.number), std::signbit(c.value)) << c.text;
        EXPECT_EQ(r.value.integer, c.integer) << c.text;
        EXPECT_EQ(r.value.unsignedInteger, c.unsignedInteger) << c.text;
    }
    // Long tokens: a thousand-digit integer is too large, a fraction with
    // 400 leading zeros too small, and long digit runs still round correctly.
    struct LongCase {
        std::string text;
        double value;
    };
    const std::vector<LongCase> longCases = {
        { "-" + std::string(1000, '9'), -max },
        { "0." + std::string(400, '0') + "1", 0.0 },
        { "0." + std::string(300, '0') + "1", 1e-301 },
        { "1" + std::string(400, '0') + "e-400", 1.0 },
        { "0." + std::string(100000, '3'), 1.0 / 3.0 },
        { std::string(100000, '1') + "e-99999", 1.1111111111111112 },
    };
    for (const LongCase& c : longCases) {
        const ParseResult r = parse(c.text);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.value.kind, Kind::Double);
        EXPECT_EQ(r.value.number, c.value) << c.text.substr(0, 40);
    }
}

TEST(JsonReader, StringsAndEscapes)
{
    struct Case {
        std::string text;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        { R"("")", "" },
        { R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t" },
        { R"("\u0041\u00e9\u00E9\u20AC")", "A\xc3\xa9\xc3\xa9\xe2\x82\xac" },
        { R"("\uD83D\uDE00")", "\xf0\x9f\x98\x80" },
        { R"("\udbff\udfff")", "\xf4\x8f\xbf\xbf" },
        { R"("a\u0000b")", std::string("a\0b", 3) },
        // Bytes of 0x7F and above are copied as they are, valid UTF-8 or not.
        { "\"\x7f\xc3\xa9\xff\"", "\x7f\xc3\xa9\xff" },
    };
    for (const Case& c : cases) {
        const ParseResult r = parse(c.text);
        ASSERT_TRUE(r.ok) << c.text << ": " << r.error;
        EXPECT_EQ(r.value.kind, Kind::String);
        EXPECT_EQ(r.value.text, c.bytes) << c.text;
    }
}

TEST(JsonReader, RepeatedMemberNamesKeepTheFirstPositionAndTheLastValue)
{
    ParseResult r = parse(R"({"a":1,"b":true,"a":2})");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.value.keys, (std::vector<std::string> { "a", "b" }));
    EXPECT_EQ(r.value.values[0].integer, 2);

    // Large objects find repeats through the hash index: compare with the
    // same members stored one by one through set(). Names repeat at every
    // distance, differ only in a trailing zero byte, and nest.
    std::string text = "{";
    Value expected = Value::object();
    for (int i = 0; i < 3000; ++i) {
        const int k = (i % 7 == 3) ? (i * 13) % (i + 1) : i;
        std::string name = "key" + std::to_string(k);
        if (i % 11 == 5)
            name.push_back('\0');
        if (i > 0)
            text += ',';
        std::string quoted;
        writeString(quoted, name);
        text += quoted + ":[" + std::to_string(i) + ",{\"x\":" + std::to_string(i) + ",\"x\":0}]";
        Value inner = Value::object();
        inner.set("x", 0);
        Value member = Value::array();
        member.push(i);
        member.push(std::move(inner));
        expected.set(name, std::move(member));
    }
    text += '}';
    r = parse(text);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_LT(r.value.keys.size(), 3000u);
    EXPECT_TRUE(sameJson(r.value, expected));
}

TEST(JsonReader, WrittenTextReadsBackToTheSameValue)
{
    const std::string text = R"({"format":"Quorvandel","schema":1,"name":"Tab\tand \u00e9",)"
                             R"("list":[0.5,-0,1e+05,1.2e-05,18446744073709551615,-9223372036854775808,)"
                             R"(1.7976931348623157e+308,5e-324,null,true,false,[],{},[[[]]]],)"
                             R"("nested":{"a":{"b":{"c":"\u0000\u001f"}}}})";
    const ParseResult first = parse(text);
    ASSERT_TRUE(first.ok) << first.error;
    for (int indent : { -1, 0, 2, 4 }) {
        const std::string written = write(first.value, indent);
        const ParseResult again = parse(written);
        ASSERT_TRUE(again.ok) << again.error;
        EXPECT_TRUE(sameJson(first.value, again.value)) << written;
        EXPECT_EQ(write(again.value, indent), written);
    }
}

TEST(JsonReader, LongContainersKeepEveryElementInOrder)
{
    // Long arrays move from the parser's shared pending list to blocks of
    // their own (8192 elements each); this nests long and short containers on
    // both sides of that switch and across several blocks.
    Value expected = Value::array();
    for (int i = 0; i < 9000; ++i) {
        if (i == 8500 || i == 1100 || i == 7) {
            Value inner = Value::array();
            for (int k = 0; k < (i == 1100 ? 2500 : 17000); ++k) {
                Value pair = Value::array();
                pair.push(k);
                pair.push(std::to_string(k));
                inner.push(std::move(pair));
            }
            expected.push(std::move(inner));
        } else {
            Value o = Value::object();
            o.set("i", i);
            expected.push(std::move(o));
        }
    }
    const ParseResult r = parse(write(expected, -1));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(sameJson(r.value, expected));
}

// The tree of n zeros in an array: the array and its elements, and for a
// long array (1024 or more) its elements again while they move into its list.
size_t zerosTree(size_t n)
{
    return (n + 1 + (n >= 1024 ? n : 0)) * sizeof(Value);
}

std::string zeros(size_t n)
{
    std::string text = "[0";
    for (size_t i = 1; i < n; ++i)
        text += ",0";
    return text + "]";
}

TEST(JsonReader, TreeBudgetIsTheLimitOfValuesTextsAndNames)
{
    // A value costs its own size; a text or a member name what it holds on
    // the heap too, a name also its own string. Each text parses within the
    // bytes its tree takes, and fails one byte short.
    const std::string longText(100, 'x');
    const ParseResult longParsed = parse("\"" + longText + "\"");
    ASSERT_TRUE(longParsed.ok);
    ASSERT_GT(treeBytes(longParsed.value.text), longText.size());
    struct Case {
        std::string text;
        size_t tree;
    };
    const std::vector<Case> cases = {
        {"0", sizeof(Value)},
        {"[]", sizeof(Value)},
        {"\"short\"", sizeof(Value)},
        {"\"" + longText + "\"", sizeof(Value) + treeBytes(longParsed.value.text)},
        {R"({"a":[1,{}]})", 4 * sizeof(Value) + sizeof(std::string)},
        {zeros(1000), zerosTree(1000)},
        {zeros(20000), zerosTree(20000)}, // long enough for blocks of its own
    };
    for (const Case& c : cases) {
        const ParseResult within = parse(c.text, c.tree);
        EXPECT_TRUE(within.ok) << c.text.substr(0, 40) << ": " << within.error;
        EXPECT_TRUE(sameJson(within.value, parse(c.text).value)) << c.text.substr(0, 40);
        const ParseResult over = parse(c.text, c.tree - 1);
        EXPECT_FALSE(over.ok) << c.text.substr(0, 40);
        EXPECT_EQ(over.error, "document too large") << c.text.substr(0, 40);
        EXPECT_EQ(over.value.kind, Kind::Null);
    }
}

TEST(JsonReader, TextOverTheBudgetStopsWhereItsTreePassesIt)
{
    // Room for the array and 99 zeros: the 100th is refused, so reading ends
    // there and not at the end of the text (a huge text costs its budget only).
    const std::string text = zeros(100000);
    const ParseResult r = parse(text, zerosTree(99));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "document too large");
    EXPECT_EQ(r.offset, 2 * 99 + 1); // the 100th zero
}

TEST(JsonReader, KeyHashIsSipHash24)
{
    // The reference vector of SipHash-2-4: key 00..0f, message 00..0e.
    unsigned char message[15];
    for (int i = 0; i < 15; ++i)
        message[i] = static_cast<unsigned char>(i);
    EXPECT_EQ(sipHash24(0x0706050403020100ull, 0x0f0e0d0c0b0a0908ull, message, 15), 0xa129ca6149be45e5ull);
    EXPECT_EQ(sipHash24(0x0706050403020100ull, 0x0f0e0d0c0b0a0908ull, message, 0), 0x726fdb47dd0e0e31ull);
}

} // namespace
} // namespace qv::json
