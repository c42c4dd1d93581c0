/*
 * Checks the JSON writer. Each scalar kind has an exact expected text: integers in full, doubles
 * in their shortest form that reads back exactly, and null for non-finite numbers. The tests also
 * cover string escaping, compact and indented layouts, and appending a value to existing text at a
 * given depth. The reader confirms that written text parses back, including pieces far longer than
 * the writer's output block. An indent of -1 writes one line with no spaces; 0 or more breaks
 * lines and indents each level by that many spaces.
 */
#include "persistence/json/JsonReader.h"
#include "persistence/json/JsonWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace qv::json {
namespace {

// Indent -1 is the single-line form, with no space after ':' or ','.
std::string compact(const Value& v)
{
    return write(v, -1);
}

TEST(JsonWriter, ScalarForms)
{
    struct Case {
        Value value;
        const char* text;
    };
    // Integers print in full, including the int64 minimum and the uint64 maximum. For doubles,
    // 100000 gives 1e+05 because five characters beat six. 10000 and 1e+04 tie at five, so the
    // fixed form wins. NaN and both infinities have no JSON form and print as null.
    const std::vector<Case> cases = {
        { Value(), "null" },
        { Value(true), "true" },
        { Value(false), "false" },
        { Value(0), "0" },
        { Value(-12), "-12" },
        { Value(std::numeric_limits<int64_t>::min()), "-9223372036854775808" },
        { Value(std::numeric_limits<uint64_t>::max()), "18446744073709551615" },
        // Doubles: the shortest form that reads back exactly, fixed or
        // scientific, whichever is shorter (fixed on a tie).
        { Value(0.5), "0.5" },
        { Value(2.0), "2" },
        { Value(1234567.0), "1234567" },
        { Value(100000.0), "1e+05" },
        { Value(10000.0), "10000" },
        { Value(0.001), "0.001" },
        { Value(0.0001), "1e-04" },
        { Value(0.00012), "0.00012" },
        { Value(0.000012), "1.2e-05" },
        { Value(1.234e9), "1.234e+09" },
        { Value(1e21), "1e+21" },
        { Value(-0.0), "-0" },
        { Value(0.1), "0.1" },
        { Value(1.0 / 3.0), "0.3333333333333333" },
        { Value(5e-324), "5e-324" },
        { Value(std::numeric_limits<double>::max()), "1.7976931348623157e+308" },
        { Value(std::numeric_limits<double>::quiet_NaN()), "null" },
        { Value(std::numeric_limits<double>::infinity()), "null" },
        { Value(-std::numeric_limits<double>::infinity()), "null" },
        { Value(""), "\"\"" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(compact(c.value), c.text);
}

// A parsed 1.0 keeps the Double kind, but a whole double is written without a fraction.
TEST(JsonWriter, ParsedWholeDoubleIsWrittenAsAnInteger)
{
    const ParseResult r = parse("1.0");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.value.kind, Kind::Double);
    EXPECT_EQ(compact(r.value), "1");
}

TEST(JsonWriter, StringEscapes)
{
    std::string text;
    for (int c = 0; c < 0x20; ++c)
        text.push_back(char(c));
    text += "\"\\/\x7f\xc3\xa9\xff";
    // writeString appends to what is already there, so the leading x must survive.
    std::string out = "x";
    writeString(out, text);
    EXPECT_EQ(out,
              "x\"\\u0000\\u0001\\u0002\\u0003\\u0004\\u0005\\u0006\\u0007\\b\\t\\n\\u000b\\f\\r\\u000e\\u000f"
              "\\u0010\\u0011\\u0012\\u0013\\u0014\\u0015\\u0016\\u0017\\u0018\\u0019\\u001a\\u001b\\u001c"
              "\\u001d\\u001e\\u001f\\\"\\\\/\x7f\xc3\xa9\xff\"");

    // A zero byte from \u0000 is written back as \u0000 and reads back unchanged.
    const ParseResult r = parse("\"a\\u0000b\"");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.value.text, std::string("a\0b", 3));
    EXPECT_EQ(compact(r.value), "\"a\\u0000b\"");
}

Value nestedExample()
{
    // [1, [2, 3], []]
    Value inner = Value::array();
    inner.push(2);
    inner.push(3);
    Value a = Value::array();
    a.push(1);
    a.push(std::move(inner));
    a.push(Value::array());
    return a;
}

TEST(JsonWriter, CompactAndPrettyLayouts)
{
    const Value a = nestedExample();
    EXPECT_EQ(compact(a), "[1,[2,3],[]]");
    // With indent 2 each element gets its own line and nested arrays go one step deeper. An empty
    // array stays [].
    EXPECT_EQ(write(a, 2), "[\n  1,\n  [\n    2,\n    3\n  ],\n  []\n]");

    Value o = Value::object();
    o.set("k", true);
    o.set("e", Value::object());
    o.set("s", "a b");
    EXPECT_EQ(compact(o), "{\"k\":true,\"e\":{},\"s\":\"a b\"}");
    EXPECT_EQ(write(o, 2), "{\n  \"k\": true,\n  \"e\": {},\n  \"s\": \"a b\"\n}");
    // Indent 0 still breaks lines but adds no leading spaces. Pretty objects put one space after
    // each colon.
    EXPECT_EQ(write(o, 0), "{\n\"k\": true,\n\"e\": {},\n\"s\": \"a b\"\n}");

    // Writing a nested value at its own depth, appended to existing text.
    std::string out = "head ";
    // Depth 1 puts the inner lines at 8 spaces and the closing bracket at 4. The opening bracket
    // follows the existing text directly.
    write(a, out, 4, 1);
    EXPECT_EQ(out, "head [\n        1,\n        [\n            2,\n            3\n        ],\n        []\n    ]");

    std::string line;
    // writeNewline adds nothing for a compact indent. Otherwise it adds a newline and indent ×
    // depth spaces, here 2 × 3 = 6.
    writeNewline(line, -1, 3);
    EXPECT_TRUE(line.empty());
    writeNewline(line, 2, 3);
    EXPECT_EQ(line, "\n      ");
}

TEST(JsonWriter, PiecesLongerThanTheOutputBlock)
{
    // Text is gathered in blocks of a few kilobytes: strings, runs and
    // indentation longer than a block must come out whole and in order.
    std::string text;
    // Every 997th character is a newline, so the escaped text grows and has escapes spread all
    // through it.
    for (int i = 0; i < 20'000; ++i)
        text.push_back(i % 997 == 0 ? '\n' : char('a' + i % 26));
    std::string expected = "\"";
    for (char c : text)
        expected += c == '\n' ? std::string("\\n") : std::string(1, c);
    expected += '"';
    EXPECT_EQ(compact(Value(text)), expected);

    Value a = Value::array();
    a.push(Value(text));
    a.push(Value::array());
    a.items[1].push(1);
    // Indent 3000 makes each indentation run longer than a block, and the 6000-space run at depth
    // two longer still.
    const std::string pretty = write(a, 3000);
    EXPECT_EQ(pretty, "[\n" + std::string(3000, ' ') + expected + ",\n" + std::string(3000, ' ') + "[\n"
                          + std::string(6000, ' ') + "1\n" + std::string(3000, ' ') + "]\n]");
    // The pretty text must also parse back to the original string.
    const ParseResult r = parse(pretty);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.value.items[0].text, text);
}

} // namespace
} // namespace qv::json
