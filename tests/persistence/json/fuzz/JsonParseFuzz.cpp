// Fuzz target for the JSON reader and writer. A failed parse must give a Null
// value, one of the reader's messages and an offset inside the text. A
// successful one must write, compact and pretty, to text that parses again to
// the same value, and writing that value again must give the same text.

#include "persistence/json/JsonReader.h"
#include "persistence/json/JsonWriter.h"

#include "tests/persistence/json/JsonEquality.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

bool knownMessage(const std::string& m)
{
    static const std::string_view messages[] = {
        "unexpected end of input", "nesting too deep", "unexpected character", "invalid literal",
        "bad \\u escape", "invalid number", "unterminated string", "control character in string",
        "bad escape", "lone surrogate", "unterminated array", "expected ',' or ']'",
        "expected a string key", "expected ':'", "expected ',' or '}'", "unterminated object",
        "trailing characters after the JSON value", "out of memory",
    };
    for (std::string_view known : messages)
        if (m == known)
            return true;
    return false;
}

void roundTrip(const qv::json::Value& value, int indent)
{
    const std::string text = qv::json::write(value, indent);
    const qv::json::ParseResult again = qv::json::parse(text);
    if (!again.ok || !qv::json::testing::sameJson(value, again.value))
        std::abort();
    // Reading may change a number's kind (2.0 is written 2), but from the
    // second writing on the text no longer changes.
    const std::string second = qv::json::write(again.value, indent);
    if (qv::json::write(qv::json::parse(second).value, indent) != second)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto* text = reinterpret_cast<const char*>(data);
    const qv::json::ParseResult r = qv::json::parse(text, size);
    if (!r.ok) {
        if (r.value.kind != qv::json::Kind::Null || !knownMessage(r.error) || r.offset > size)
            std::abort();
        return 0;
    }
    if (!r.error.empty() || r.offset != size)
        std::abort();
    roundTrip(r.value, -1);
    roundTrip(r.value, 2);
    return 0;
}
