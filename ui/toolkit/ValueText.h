#pragma once

// Short display forms of item texts, for choice controls shown in little space
// (a choice knob's step labels, the inspector's chips, a choice button's face).
// Byte strings (UTF-8); every rule compares bytes exactly.

#include <string>
#include <string_view>

namespace qv::ui {

// "Auto" for a text of at least 6 bytes that begins with "Auto (", otherwise
// the text unchanged.
std::string shortAutoText(std::string_view text);

// The short display form of an item text: "Auto (style contour)" -> "Auto",
// "Fill (50 %)" -> "50 %", "Every bar" -> "Bar", "Eighth notes" -> "Eighth",
// "4 bars" -> "4", "Duck + shorten" -> "Both" and so on.
std::string shortValueText(std::string_view text);

// The percent text of a fraction: 100 x the value rounded to the nearest
// integer, ties to the even one, then " %" (0.13 -> "13 %", 0.125 -> "12 %").
// A value that is not finite reads "0 %".
std::string percentText(double fraction);

// The number behind the percent texts: 100 x the value rounded to the nearest
// integer, ties to the even one, held to +-1e15; 0 when not finite.
long long roundedPercent(double fraction);

// A value rounded to the nearest integer, ties to the even one, held to
// +-1e15; 0 when not finite. Scores and percentages in status texts use it.
long long roundedWhole(double value);

// The text with every occurrence of `find` replaced, searching on after each
// inserted replacement (so a replacement that contains `find` is not replaced
// again). An empty `find` leaves the text unchanged.
std::string replaceAll(std::string text, std::string_view find, std::string_view replacement);

} // namespace qv::ui
