#pragma once
// The tempo the user types into the BPM box.

#include <optional>
#include <string_view>

namespace qv {

// A plain decimal number with an optional trailing "bpm" (any case) and
// surrounding white space; a comma counts as the decimal point. Anything else,
// or a value that is not a finite positive number, gives no tempo. The result
// is clamped to 20..300.
std::optional<double> parseTempoText(std::string_view text);

} // namespace qv
