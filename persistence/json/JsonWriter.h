#pragma once
// JSON text from a Value, in two layouts: compact (no blanks or line feeds
// outside strings) for the host state chunk, and pretty-printed with a fixed
// number of spaces per level, one array element or object member per line,
// for project files.

#include "persistence/json/JsonValue.h"

#include <string>
#include <string_view>

namespace qv::json {

// Appends the text of value to out. indent < 0 selects the compact layout,
// indent >= 0 the pretty layout with indent spaces per level; depth is the
// nesting level of value (0 for a root). No line feed follows the root.
// Doubles are written as the shortest decimal that reads back exactly, in
// fixed or scientific notation, whichever is shorter (2.0 as 2, 1e5 as
// 1e+05); infinities and NaN as null.
void write(const Value& value, std::string& out, int indent, int depth);

// The text of value as a new string (root at depth 0).
std::string write(const Value& value, int indent);

// Appends text as a quoted JSON string: quote, backslash and control bytes
// escaped, every other byte (UTF-8 sequences, 0x7F) copied unchanged.
void writeString(std::string& out, std::string_view text);

// In the pretty layout a line feed and indent x depth spaces; nothing in the
// compact layout.
void writeNewline(std::string& out, int indent, int depth);

} // namespace qv::json
