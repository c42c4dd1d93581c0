/*
 * Turns form text into letter entries and back, picks a form from typed text or a preset, spreads
 * a form's entries over a loop's bars, marks ending bars, and gives the 0..1 pitch-shape values.
 * planFormBars makes one FormBar per bar; applyFormEndings then rewrites the last bars of each
 * block and works out section starts, lengths, occurrences and ending roles again over the new
 * runs, so it takes planFormBars' output. A shape value comes from a drawn curve when there is
 * one, else from a preset formula, and is then bent by direction and pulled toward 0.5 by
 * strength.
 */
#include "generators/MelodyForm.h"

#include "plugin/MusicalTime.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>

namespace qv::gen {

std::optional<FormLetters> parseFormLetters(std::string_view text)
{
    FormLetters out;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (std::isspace(c))
            continue;
        // An apostrophe before any letter, or a second one on the same letter, rejects the whole
        // text.
        if (ch == '\'') {
            if (out.count == 0 || out.entries[static_cast<size_t>(out.count - 1)].varied)
                return std::nullopt;
            out.entries[static_cast<size_t>(out.count - 1)].varied = true;
            continue;
        }
        const int upper = std::toupper(c);
        // The count is checked before the write, so a ninth letter rejects the text instead of
        // writing past the array.
        if (upper < 'A' || upper > 'C' || out.count == kMaxFormLetters)
            return std::nullopt;
        // Lower case folds to upper, so "b" gives letter 1.
        out.entries[static_cast<size_t>(out.count++)] = {upper - 'A', false};
    }
    if (out.count < kMinFormLetters)
        return std::nullopt;
    return out;
}

std::string formLettersToText(const FormLetters& letters)
{
    std::string text;
    // The clamp keeps a stray count from reading past the entries.
    const int32_t count = std::clamp(letters.count, 0, kMaxFormLetters);
    for (int32_t i = 0; i < count; ++i) {
        const FormEntry& e = letters.entries[static_cast<size_t>(i)];
        text += static_cast<char>('A' + e.letter);
        if (e.varied)
            text += '\'';
    }
    return text;
}

FormLetters formLettersFor(uint8_t preset, std::string_view text)
{
    if (!text.empty())
        if (auto typed = parseFormLetters(text))
            return *typed;
    const size_t row = preset < kFormPresetLetters.size() ? preset : static_cast<size_t>(FormPreset::AABA);
    // The Custom row is empty and never parses (fewer than 2 letters), so it falls through to the
    // fallback form.
    if (auto fromPreset = parseFormLetters(kFormPresetLetters[row]))
        return *fromPreset;
    // The fallback form is four letters of A and B, so this parse gives a value.
    return *parseFormLetters(kFallbackForm);
}

namespace {

// Role of a later bar of a section by its place in the section.
uint8_t developmentRole(int32_t barInSection)
{
    // Later bars cycle develop, varied, repeat: bar 1 develops, bar 2 varies, bar 3 repeats, bar 4
    // develops again.
    switch (barInSection % 3) {
    case 1:
        return kRoleDevelop;
    case 2:
        return kRoleVaried;
    default:
        return kRoleRepeat;
    }
}

} // namespace

std::vector<FormBar> planFormBars(const FormLetters& letters, int32_t bars)
{
    // 64-bit so that i * k cannot overflow.
    const int64_t n = std::max(bars, 1);
    // A count past the entry array is read as a full form.
    const int32_t used = std::clamp(letters.count, 0, kMaxFormLetters);
    const int64_t k = std::max(used, 1);
    std::array<int32_t, 3> seen{};
    std::vector<FormBar> out;
    out.reserve(static_cast<size_t>(n));
    FormBar cur;
    for (int64_t i = 0; i < n; ++i) {
        // Entry s owns bar i when s = i*k/n: 8 bars of 4 letters give 0,0,1,1,2,2,3,3; 3 bars of 4
        // letters give 0,1,2, and the fourth entry gets no bar.
        const auto s = static_cast<int32_t>(std::min(i * k / n, k - 1));
        if (i == 0 || s != cur.section) {
            const FormEntry e = used > 0 ? letters.entries[static_cast<size_t>(s)] : FormEntry{};
            cur.section = s;
            cur.letter = std::clamp(e.letter, kLetterA, kLetterC);
            cur.varied = e.varied ? 1 : 0;
            // Counts earlier sections of the same letter; the letter is clamped first so it always
            // indexes the three counters.
            cur.occurrence = seen[static_cast<size_t>(cur.letter)]++;
            cur.barInSection = 0;
            cur.role = cur.occurrence == 0 ? kRoleFirst : cur.varied ? kRoleVaried : kRoleRepeat;
        } else {
            ++cur.barInSection;
            cur.role = developmentRole(cur.barInSection);
        }
        out.push_back(cur);
    }
    // A second pass, because a section's length is known only after its last bar.
    for (size_t start = 0; start < out.size();) {
        size_t end = start + 1;
        while (end < out.size() && out[end].section == out[start].section)
            ++end;
        for (size_t b = start; b < end; ++b) {
            out[b].sectionStart = static_cast<int32_t>(start);
            out[b].sectionLength = static_cast<int32_t>(end - start);
        }
        start = end;
    }
    return out;
}

std::vector<FormBar> applyFormEndings(std::vector<FormBar>&& bars, MelodyEnding ending)
{
    if ((ending.every != 4 && ending.every != 8) || bars.size() < 2)
        return std::move(bars);
    const int64_t len = ending.length >= 2 ? 2 : 1;
    const int64_t m = std::min<int64_t>(static_cast<int64_t>(bars.size()), ending.every);
    // Keeps at least one bar of each block: 8 bars, every 4, length 2 give m 4 and keep 2, so bars
    // 2, 3, 6 and 7 become endings; 2 bars give m 2 and keep 1, so only bar 1 does.
    const int64_t keep = m - std::min(m - 1, len);
    for (size_t i = 0; i < bars.size(); ++i) {
        const auto bar = static_cast<int64_t>(i);
        if (bar % m >= keep) {
            bars[i].letter = kLetterC;
            bars[i].varied = 0;
            // Each block's ending gets its own section number, so endings of neighbouring blocks
            // form separate runs.
            bars[i].section = kEndingSectionBase + static_cast<int32_t>(bar / m);
        }
    }
    int32_t nextEnding = 0;
    for (size_t start = 0; start < bars.size();) {
        size_t end = start + 1;
        while (end < bars.size() && bars[end].section == bars[start].section &&
               bars[end].letter == bars[start].letter)
            ++end;
        const bool isEnding = bars[start].section >= kEndingSectionBase;
        int32_t occurrence = bars[start].occurrence;
        if (isEnding) {
            // Endings are numbered in order, starting after the occurrences of any plain C
            // sections met before them.
            occurrence = nextEnding++;
        } else if (bars[start].letter == kLetterC) {
            nextEnding = std::max(nextEnding, occurrence + 1);
        }
        for (size_t b = start; b < end; ++b) {
            FormBar& fb = bars[b];
            fb.barInSection = static_cast<int32_t>(b - start);
            fb.sectionStart = static_cast<int32_t>(start);
            fb.sectionLength = static_cast<int32_t>(end - start);
            fb.occurrence = occurrence;
            if (isEnding) {
                // Only ending runs get new roles; other runs keep theirs and have just their place
                // and section fields recomputed.
                fb.role = fb.barInSection == 0 ? (occurrence != 0 ? kRoleVaried : kRoleFirst)
                                               : developmentRole(fb.barInSection);
            }
        }
        start = end;
    }
    return std::move(bars);
}

double triangleWave(double x, int32_t n)
{
    // Capped below 1 so x = 1 stays in the last segment; n 4 and x 0.3 give b 1.2 and, with an odd
    // whole part, 1 - 0.2 = 0.8.
    const double b = std::min(clampUnit(x), 0.999999) * static_cast<double>(n);
    const double whole = std::floor(b);
    const double f = b - whole;
    return static_cast<int64_t>(whole) % 2 != 0 ? 1.0 - f : f;
}

double presetShapeValue(uint8_t preset, double x)
{
    x = clampUnit(x);
    const double m = std::min(x, 0.999999);
    // Rises from 0 to a peak of 1 at x 0.65, then falls back to 0 at x 1.
    const double arch = x < 0.65 ? x / 0.65 : (1.0 - x) / 0.35;
    switch (static_cast<ShapePreset>(preset)) {
    case ShapePreset::Up:
        return x;
    case ShapePreset::Down:
        return 1.0 - x;
    case ShapePreset::Flat:
        return 0.65;
    case ShapePreset::Arch:
        return arch;
    case ShapePreset::ReverseArch:
        return 1.0 - arch;
    case ShapePreset::Wave:
        return std::sin(4.0 * std::numbers::pi * x) * 0.5 + 0.5;
    case ShapePreset::Zigzag:
        return triangleWave(x, 4);
    case ShapePreset::StaircaseUp:
        // Four steps, 0, 1/3, 2/3 and 1; the capped m keeps x = 1 on the top step.
        return std::floor(4.0 * m) / 3.0;
    case ShapePreset::StaircaseDown:
        return 1.0 - std::floor(4.0 * m) / 3.0;
    case ShapePreset::RiseThenFall:
        return 1.0 - std::abs(2.0 * x - 1.0);
    case ShapePreset::FallThenRise:
        return std::abs(2.0 * x - 1.0);
    case ShapePreset::ZigzagUp:
        return clampUnit(triangleWave(x, 5) * 0.5 + x * 0.5);
    case ShapePreset::ZigzagDown:
        return clampUnit(1.0 - (triangleWave(x, 5) * 0.5 + x * 0.5));
    case ShapePreset::ZigzagTight:
        return triangleWave(x, 8);
    case ShapePreset::Sawtooth:
        return 3.0 * m - std::floor(3.0 * m);
    }
    return 0.65;
}

double ShapeCurve::valueAt(double x) const
{
    if (!hasCurve())
        return 0.5;
    const double d = static_cast<double>(count - 1) * clampUnit(x);
    // Capped at count - 2 so x = 1 uses the last segment with f 1; count 3 and x 0.75 give d 1.5,
    // i 1, f 0.5, halfway between points 1 and 2.
    const int32_t i = std::min(static_cast<int32_t>(std::floor(d)), count - 2);
    const double f = d - static_cast<double>(i);
    const auto at = static_cast<size_t>(i);
    return clampUnit((1.0 - f) * points[at] + f * points[at + 1]);
}

double LetterShape::valueAt(double x) const
{
    double v = curve.hasCurve() ? curve.valueAt(x) : presetShapeValue(static_cast<uint8_t>(preset), x);
    const double g = clampUnit(x);
    if (dir == ShapeDir::Up)
        v = v * 0.5 + g * 0.5;
    else if (dir == ShapeDir::Down)
        v = v * 0.5 + (1.0 - g) * 0.5;
    // Strength scales the distance from 0.5: strength 0 gives a flat 0.5, and strength 1 leaves
    // the value unchanged.
    const double s = clampUnit(strength);
    return clampUnit((v - 0.5) * s + 0.5);
}

} // namespace qv::gen
