#pragma once
// Helpers of the JSON form tests: values from literal JSON text, and values
// carried through their text.

#include "persistence/json/JsonReader.h"
#include "persistence/json/JsonWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace qv::io::test {

// The value of a JSON text the test spells out; a parse error fails the test.
inline json::Value jsonOf(std::string_view text)
{
    json::ParseResult r = json::parse(text);
    EXPECT_TRUE(r.ok) << r.error << " at " << r.offset << " in " << text;
    return std::move(r.value);
}

// The value written as text and read back, as a file would carry it.
inline json::Value throughText(const json::Value& value, int indent = -1)
{
    return jsonOf(json::write(value, indent));
}

} // namespace qv::io::test
