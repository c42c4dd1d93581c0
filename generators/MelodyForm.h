#pragma once
// Melody phrase forms and pitch shapes.
//
// A form names the phrase letter (A, B or C) of each section of a melody, with
// an apostrophe marking a varied repeat ("AA'BA"). Here: the form text parser
// and printer, the preset forms, the expansion of a form over the bars of a
// loop with optional phrase endings, and the preset shape curves that a
// letter's pitch shape follows (ShapeCurve::valueAt and LetterShape::valueAt
// are defined here too). All pure and deterministic.

#include "plugin/MelodyParams.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::gen {

inline constexpr int32_t kLetterA = 0;
inline constexpr int32_t kLetterB = 1;
inline constexpr int32_t kLetterC = 2;
inline constexpr int32_t kMinFormLetters = 2;
inline constexpr int32_t kMaxFormLetters = 8;

struct FormEntry {
    int32_t letter = kLetterA; // 0 A, 1 B, 2 C
    bool varied = false;       // written with an apostrophe

    bool operator==(const FormEntry&) const = default;
};

// A parsed form; only the first count entries are meaningful.
struct FormLetters {
    std::array<FormEntry, kMaxFormLetters> entries{};
    int32_t count = 0; // 2..8 once parsed

    bool operator==(const FormLetters&) const = default;
};

// Sections of ending bars carry this base plus the number of their block.
inline constexpr int32_t kEndingSectionBase = 1000;

// Roles of a bar within its section.
inline constexpr uint8_t kRoleFirst = 0;   // first statement of a letter
inline constexpr uint8_t kRoleRepeat = 1;  // plain repeat
inline constexpr uint8_t kRoleDevelop = 2; // development
inline constexpr uint8_t kRoleVaried = 3;  // varied repeat or further development

// One bar of an expanded form.
struct FormBar {
    int32_t section = 0; // form entry that owns the bar; endings 1000 + block
    int32_t letter = kLetterA;
    int32_t barInSection = 0;
    int32_t occurrence = 0; // earlier sections with the same letter
    int32_t sectionStart = 0;
    int32_t sectionLength = 1;
    uint8_t varied = 0;
    uint8_t role = kRoleFirst;

    bool operator==(const FormBar&) const = default;
};

// Letters of each FormPreset, in preset order; "Custom" has none (the typed
// text is used).
inline constexpr std::array<std::string_view, 12> kFormPresetLetters{
    "AAAB", "AABA", "ABAB", "ABAC", "AA'AA'", "AABB", "ABBA", "ABAA", "ABCB", "AAB", "AB", "",
};

// The form used when neither the typed text nor the preset parses.
inline constexpr std::string_view kFallbackForm = "AABA";

// Parses form text: white space is skipped, letters are case-free, an
// apostrophe marks the letter before it as varied. Empty when a character is
// not A, B, C or an apostrophe, an apostrophe has no letter before it or
// repeats, or fewer than 2 or more than 8 letters are given.
std::optional<FormLetters> parseFormLetters(std::string_view text);

// The letters with their apostrophes and no spaces ("AA'BA").
std::string formLettersToText(const FormLetters& letters);

// The typed text when it parses, else the preset's letters (AABA for a preset
// past the table), else AABA.
FormLetters formLettersFor(uint8_t preset, std::string_view text);

// One record per bar (at least one bar): the form's entries spread evenly over
// the bars, each bar's letter, place in its section, occurrence and role.
std::vector<FormBar> planFormBars(const FormLetters& letters, int32_t bars);

// Turns the last bar (or two) of every block of ending.every bars into a C
// ending bar and renumbers the sections around them. The ending is read as
// stored; every other than 4 or 8, or a plan of one bar, changes nothing.
std::vector<FormBar> applyFormEndings(std::vector<FormBar>&& bars, MelodyEnding ending);

// Triangle wave over 0..1 made of n straight segments, rising from 0 first.
double triangleWave(double x, int32_t n);

// The value in 0..1 of a ShapePreset at x in 0..1 (0.65 for an unknown preset).
double presetShapeValue(uint8_t preset, double x);

} // namespace qv::gen
