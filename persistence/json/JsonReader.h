#pragma once
// Strict JSON text to a Value, with a fixed set of error messages (the
// project open shows them to the user) and the byte offset where reading
// stopped.
//
// Safe on any input: one forward pass, recursion bounded by the nesting
// limit, objects with many members checked for repeated names through a hash
// index (linear time), and memory proportional to the input. A caller may
// also hold the tree to a budget of bytes ("document too large" past it).
// Running out of memory is a failure like any other ("out of memory"), never
// an exception.

#include "persistence/json/JsonValue.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv::json {

// Deepest nesting level of a value; the root is level 0.
inline constexpr int kMaxDepth = 64;

// No budget: the tree may take what the text needs (at most some 70 bytes of
// tree per byte of text, for a text of tiny values such as [0,0,...]).
inline constexpr size_t kNoTreeBudget = SIZE_MAX;

// What one value of the tree costs against a budget: the value itself, plus
// the heap bytes of its text or member name when they do not fit in the
// string's own buffer.
size_t treeBytes(const std::string& text);

struct ParseResult {
    Value value;         // Null unless ok
    bool ok = false;
    std::string error;   // empty when ok
    size_t offset = 0;   // the text's length when ok, else where reading stopped
};

// Parses the byte range [text, text + length) (no terminator needed): one
// value, optionally surrounded by whitespace (space, tab, line feed, carriage
// return). The root may be any value. The tree's values, texts and member
// names may take at most treeBudget bytes at any time (see treeBytes; a long
// array is briefly held twice when it closes, a large object's lists are
// counted again as they grow); a text that needs more fails with "document
// too large" as soon as it does, so the memory a refused text costs stays
// within the budget.
ParseResult parse(const char* text, size_t length, size_t treeBudget = kNoTreeBudget);
ParseResult parse(std::string_view text, size_t treeBudget = kNoTreeBudget);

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

    // Bytes of tree the text may still take, and what it has taken.
    size_t treeBudget = kNoTreeBudget;
    size_t treeUsed = 0;

    Parser(const char* text, size_t length, size_t treeBudget = kNoTreeBudget);

    bool fail(std::string_view message);
    void skipWhitespace();
    bool matchLiteral(std::string_view literal);
    bool parseValue(Value& out, int depth);
    bool parseNumber(Value& out);
    bool parseString(std::string& out);
    bool parseHex4(uint32_t& out);
    // Takes bytes of tree from the budget; false after recording an error
    // when the budget cannot give them.
    bool charge(size_t bytes);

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
