// Checks the writer against an independent reader, jq (installed by
// tools/deps.sh): what write() produces, compact and pretty, must be valid
// JSON that jq reads as the same value.

#include "persistence/json/JsonReader.h"
#include "persistence/json/JsonWriter.h"

#include "tests/persistence/json/JsonEquality.h"
#include "tests/support/JqRunner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <limits>
#include <string>

namespace qv::json {
namespace {

// Builds a document full of edge cases: escapes and non-ASCII bytes, control characters including
// a zero byte, an empty member name, extreme and subnormal doubles, NaN, extreme integers, empty
// containers and a null member.
Value sampleDocument()
{
    Value doc = Value::object();
    doc.set("format", "Quorvandel");
    doc.set("schema", 1);
    doc.set("name", "Tabs\tquotes\" backslash\\ slash/ \xc3\xa9 \xf0\x9f\x98\x80 \x7f");
    // sizeof minus 1 drops the terminator, and the length-taking string constructor keeps the
    // embedded zero byte.
    const char controls[] = "\x01\x1f\b\f\n\r zero\0end";
    doc.set("controls", std::string(controls, sizeof controls - 1));
    doc.set("", "empty name");
    Value numbers = Value::array();
    for (double d : { 0.5, -0.0, 2.0, 100000.0, 0.0001, 0.000012, 1.234e9, 1e21, 0.1, 1.0 / 3.0, 5e-324,
                      std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                      std::numeric_limits<double>::quiet_NaN() })
        numbers.push(d);
    numbers.push(std::numeric_limits<int64_t>::min());
    numbers.push(std::numeric_limits<uint64_t>::max());
    // 2^53 is the largest integer above which doubles skip integers, so it is still exact as a
    // double.
    numbers.push(int64_t(1) << 53);
    numbers.push(-7);
    doc.set("numbers", std::move(numbers));
    Value clip = Value::object();
    Value notes = Value::array();
    for (int i = 0; i < 4; ++i) {
        Value note = Value::array();
        note.push(i * 0.25);
        note.push(0.25);
        note.push(60 + i);
        note.push(100);
        note.push(1);
        note.push(0);
        notes.push(std::move(note));
    }
    clip.set("notes", std::move(notes));
    clip.set("bends", Value::array());
    clip.set("meta", Value::object());
    clip.set("flags", Value::array());
    clip.set("locked", true);
    clip.set("missing", Value());
    Value clips = Value::object();
    clips.set("Bass", std::move(clip));
    doc.set("clips", std::move(clips));
    return doc;
}

TEST(JsonJq, JqReadsCompactAndPrettyOutputAsTheSameValue)
{
    const Value doc = sampleDocument();
    // What jq is expected to see: non-finite Doubles are written as null.
    ParseResult expected = parse(write(doc, -1));
    ASSERT_TRUE(expected.ok);
    ASSERT_EQ(expected.value.get("numbers").items[13].kind, Kind::Null);

    for (int indent : { -1, 2 }) {
        // indent + 1 gives distinct file names for the two runs, 0 and 3.
        const std::string path = ::testing::TempDir() + "qv_json_jq_" + std::to_string(indent + 1) + ".json";
        {
            std::ofstream file(path, std::ios::binary);
            file << write(doc, indent);
        }
        bool ok = false;
        const std::string output = test::runJqOnFile(path, ".", ok);
        // The file is removed before the assertion, so a failing run leaves no file behind.
        std::remove(path.c_str());
        ASSERT_TRUE(ok) << "jq failed (is jq installed? run tools/deps.sh): " << output;
        // jq's output is read back with the project's own parser before being compared.
        const ParseResult back = parse(output);
        ASSERT_TRUE(back.ok) << back.error << "\n" << output;
        // jq holds every number as a double.
        EXPECT_TRUE(testing::sameJson(expected.value, back.value, true)) << "indent " << indent << "\n" << output;
    }
}

} // namespace
} // namespace qv::json
