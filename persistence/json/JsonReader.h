#pragma once
// Strict JSON text to a Value, with a fixed set of error messages (the
// project open shows them to the user) and the byte offset where reading
// stopped.
//
// Safe on any input: one forward pass, recursion bounded by the nesting
// limit, objects with many members checked for repeated names through a hash
// index (linear time), and memory proportional to the input. Running out of
// memory is a failure like any other ("out of memory"), never an exception.

#include "persistence/json/JsonValue.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv::json {

// Deepest nesting level of a value; the root is level 0.
inline constexpr int kMaxDepth = 64;

struct ParseResult {
    Value value;         // Null unless ok
    bool ok = false;
    std::string error;   // empty when ok
    size_t offset = 0;   // the text's length when ok, else where reading stopped
};

// Parses the byte range [text, text + length) (no terminator needed): one
// value, optionally surrounded by whitespace (space, tab, line feed, carriage
// return). The root may be any value.
ParseResult parse(const char* text, size_t length);
ParseResult parse(std::string_view text);

// The reader's working state for one parse() call. Each step returns true on
// success and false after recording an error; only the first error is kept.
// parseValue and parseNumber start at the value's first byte, parseString at
// the opening quote (its result replaces out), parseHex4 at the first of the
// four digits. The position only moves forward.
struct Parser {
    const char* text = nullptr;
    size_t length = 0;
    size_t position = 0;
    std::string error;

    Parser(const char* text, size_t length);

    bool fail(std::string_view message);
    void skipWhitespace();
    bool matchLiteral(std::string_view literal);
    bool parseValue(Value& out, int depth);
    bool parseNumber(Value& out);
    bool parseString(std::string& out);
    bool parseHex4(uint32_t& out);

private:
    bool parseArray(Value& out, int depth);
    bool parseObject(Value& out, int depth);
    // Reads a value onto the end of the pending list.
    bool parsePendingValue(int depth);

    // Open containers gather their elements, member names and member values
    // here and move them into exactly sized lists when they close (long ones
    // move to their own lists early).
    std::vector<Value> pendingValues_;
    std::vector<std::string> pendingKeys_;
};

} // namespace qv::json
