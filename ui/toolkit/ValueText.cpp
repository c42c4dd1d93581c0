#include "ui/toolkit/ValueText.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>

namespace qv::ui {

namespace {

// Fixed item texts and their short forms, matched exactly.
constexpr std::array<std::pair<std::string_view, std::string_view>, 15> shortForms{{
    {"Default", "0"},
    {"Full scale", "Full"},
    {"Pentatonic", "Penta"},
    {"Chord + passing", "Chord+"},
    {"Call and response", "Call"},
    {"Duck velocity", "Duck"},
    {"Shorten note", "Short"},
    {"Duck + shorten", "Both"},
    {"Snare roll", "Snare"},
    {"Kick drop", "Kick"},
    {"Library fill", "Lib"},
    {"Reverse arch", "Rev"},
    {"Ascending", "Up"},
    {"Descending", "Down"},
    {"Plateau", "Flat"},
}};

// Units dropped after a number ("4 bars" -> "4").
constexpr std::array<std::string_view, 10> droppedUnits{
    "notes", "note", "octave", "octaves", "bars", "bar", "beats", "beat", "cents", "ms"};

// Word suffixes dropped after a word ("Eighth notes" -> "Eighth"), first match only.
constexpr std::array<std::string_view, 2> droppedSuffixes{" kicks", " notes"};

// ASCII tests on bytes: the texts are UTF-8, and a byte of a multi-byte
// character must never count as a letter or digit whatever the C locale says.
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char toUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

} // namespace

std::string shortAutoText(std::string_view text)
{
    if (text.size() >= 6 && text.substr(0, 6) == "Auto (")
        return "Auto";
    return std::string(text);
}

std::string shortValueText(std::string_view text)
{
    std::string t = shortAutoText(text);

    for (const auto& [item, shortForm] : shortForms)
        if (t == item)
            return std::string(shortForm);

    // A parenthesised tail: a number inside replaces the whole text, anything
    // else is dropped with the blank before it.
    if (t.size() > 1 && t.back() == ')') {
        if (const auto p = t.find(" ("); p != std::string::npos) {
            const auto inside = p + 2;
            if (inside < t.size() - 1 && isDigit(t[inside]))
                return t.substr(inside, t.size() - p - 3);
            t.resize(p);
        }
    }

    if (t.size() > 5 && t.compare(0, 6, "Every ") == 0) {
        t.erase(0, 6);
        if (!t.empty())
            t[0] = toUpper(t[0]);
    }

    for (const auto suffix : droppedSuffixes) {
        if (t.size() > suffix.size() && isLetter(t.front()) && std::string_view(t).ends_with(suffix)) {
            t.resize(t.size() - suffix.size());
            break;
        }
    }

    // A number and its unit: "50 % of the notes" -> "50 %", "+12 cents" -> "+12".
    if (const auto p = t.find(' '); !t.empty() && p != std::string::npos && p >= 1) {
        const bool signedNumber = (t[0] == '+' || t[0] == '-') && p >= 2;
        if (isDigit(t[0]) || signedNumber) {
            const std::string_view number = std::string_view(t).substr(0, p);
            const std::string_view unit = std::string_view(t).substr(p + 1);
            if (!unit.empty() && unit.front() == '%')
                return std::string(number) + " %";
            if (std::find(droppedUnits.begin(), droppedUnits.end(), unit) != droppedUnits.end())
                return std::string(number);
        }
    }

    return t;
}

long long roundedWhole(double value)
{
    if (!std::isfinite(value))
        return 0;
    double rounded = std::round(value); // halves away from zero
    if (std::abs(value - std::trunc(value)) == 0.5 && std::fmod(rounded, 2.0) != 0.0)
        rounded -= std::copysign(1.0, value);
    return static_cast<long long>(std::clamp(rounded, -1.0e15, 1.0e15));
}

long long roundedPercent(double fraction)
{
    return roundedWhole(fraction * 100.0);
}

std::string percentText(double fraction)
{
    return std::to_string(roundedPercent(fraction)) + " %";
}

std::string replaceAll(std::string text, std::string_view find, std::string_view replacement)
{
    if (find.empty())
        return text;
    for (auto pos = text.find(find); pos != std::string::npos; pos = text.find(find, pos)) {
        text.replace(pos, find.size(), replacement);
        pos += replacement.size();
    }
    return text;
}

} // namespace qv::ui
