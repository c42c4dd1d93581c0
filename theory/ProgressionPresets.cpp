/*
 * Holds a table of roman-numeral progressions, each flagged as counted in a minor or a major key,
 * and turns them into chord roots and types. parseChord splits one chord into accidentals, a
 * numeral and a suffix, and parseRomanPreset applies it to each dash-separated chord.
 * parsedPresets parses the whole table once on first use. progressionChords transposes a parsed
 * row to a key. presetFitsScale, fourChordPresetsForScale and matchProgressionPreset build on it
 * to pick presets for a scale and to recognise a preset in editor chord blocks.
 */
#include "theory/ProgressionPresets.h"

#include "theory/Harmony.h"

#include <algorithm>
#include <string>

namespace qv::theory {

// Rows 0..203 count their numerals in a minor key, rows 204..431 in a major key.
const std::array<ProgressionPreset, kProgressionPresetCount> progressionPresets{{
    {"i", 1}, {"i-VII", 1}, {"i-VI", 1}, {"i-iv", 1}, {"i-v", 1}, {"i-III", 1}, // 0
    {"i-bII", 1}, {"i-VI-VII", 1}, {"i-VII-VI", 1}, {"i-iv-v", 1}, {"i-iv-VII", 1}, {"i-VI-V", 1}, // 6
    {"i-VI-iv", 1}, {"i-VII-i", 1}, {"i-iv-i", 1}, {"i-v-i", 1}, {"VI-VII-i", 1}, {"VI-iv-i", 1}, // 12
    {"VI-i-VII", 1}, {"i-VI-III-VII", 1}, {"i-VII-VI-VII", 1}, {"i-VII-VI-v", 1}, {"i-VII-VI-V", 1}, {"i-VII-VI-iv", 1}, // 18
    {"i-VI-VII-v", 1}, {"i-VI-VII-i", 1}, {"i-VI-VII-III", 1}, {"i-VI-iv-v", 1}, {"i-VI-iv-V", 1}, {"i-VI-III-v", 1}, // 24
    {"i-iv-VII-III", 1}, {"i-iv-VII-VI", 1}, {"i-iv-v-i", 1}, {"i-iv-VI-V", 1}, {"i-iv-V-i", 1}, {"i-III-VII-VI", 1}, // 30
    {"i-III-VII-iv", 1}, {"i-III-iv-VI", 1}, {"i-III-VI-VII", 1}, {"i-VII-III-VI", 1}, {"i-v-VI-iv", 1}, {"i-v-VI-VII", 1}, // 36
    {"i-v-iv-i", 1}, {"i-VII-iv-i", 1}, {"i-bII-i-VII", 1}, {"i-ii°-v-i", 1}, {"i-ii°-V-i", 1}, {"i-VI-ii°-V", 1}, // 42
    {"VI-VII-i-VII", 1}, {"VI-III-i-VII", 1}, {"VI-VII-v-i", 1}, {"III-VII-i-VI", 1}, {"III-VII-VI-iv", 1}, {"iv-i-VII-VI", 1}, // 48
    {"iv-VI-i-v", 1}, {"iv-VII-III-VI", 1}, {"v-VI-VII-i", 1}, {"VII-VI-VII-i", 1}, {"i-VI-III-VII-i-iv-VII-III", 1}, {"i-VII-VI-v-iv-III-iv-v", 1}, // 54
    {"i7-iv7-VII7-IIIM7", 1}, {"i7-VI-IIIM7-VII7", 1}, {"iim7b5-V7-i", 1}, {"i-IV", 1}, {"i-ii", 1}, {"IV-i", 1}, // 60
    {"ii-IV", 1}, {"VII-IV", 1}, {"ii-i", 1}, {"i-IV7", 1}, {"i-IV-VII", 1}, {"i-VII-IV", 1}, // 66
    {"i-ii-IV", 1}, {"i-IV-ii", 1}, {"ii-IV-i", 1}, {"i-III-IV", 1}, {"i-IV-v", 1}, {"i-v-IV", 1}, // 72
    {"IV-VII-i", 1}, {"i-ii-VII", 1}, {"i-VII-III", 1}, {"i-IV-i", 1}, {"i-IV-VII-IV", 1}, {"i-IV-i-VII", 1}, // 78
    {"i-VII-IV-i", 1}, {"i-ii-IV-i", 1}, {"i-III-IV-VII", 1}, {"i-v-IV-VII", 1}, {"ii-IV-i-VII", 1}, {"i-IV-III-VII", 1}, // 84
    {"i-VII-III-IV", 1}, {"i-ii-VII-IV", 1}, {"IV-ii-i-VII", 1}, {"i-v-ii-IV", 1}, {"i-III-VII-IV", 1}, {"VII-IV-i-ii", 1}, // 90
    {"i-ii-III-IV", 1}, {"i-IV-ii-VII", 1}, {"i-VII-IV-v", 1}, {"ii-VII-IV-i", 1}, {"i-ii-v-IV", 1}, {"i7-IV7", 1}, // 96
    {"i7-IV7-i7-VII", 1}, {"ii7-IV-i7-IV", 1}, {"i7-ii7-IIIM7-IV7", 1}, {"i7-v7-IV7-VIIM7", 1}, {"ii7-v7-i7", 1}, {"i7-VIIM7-IV7-i7", 1}, // 102
    {"IIIM7-VIIM7-IV7-i7", 1}, {"i7-ii7-IV7-i7", 1}, {"iadd9-IVadd9", 1}, {"iadd9-IVadd9-VII-IV", 1}, {"bII-i", 1}, {"i-vii", 1}, // 108
    {"bII-VI", 1}, {"VI-bII", 1}, {"i-bII-i", 1}, {"i-bII-III", 1}, {"i-bII-VI", 1}, {"i-bII-iv", 1}, // 114
    {"i-bII-vii", 1}, {"i-VI-bII", 1}, {"i-iv-bII", 1}, {"i-III-bII", 1}, {"i-vii-bII", 1}, {"i-VI-vii", 1}, // 120
    {"i-iv-VI", 1}, {"i-bII-i-bII", 1}, {"i-bII-i-vii", 1}, {"i-bII-III-bII", 1}, {"i-bII-VI-vii", 1}, {"i-bII-iv-i", 1}, // 126
    {"i-bII-vii-i", 1}, {"i-bII-III-VI", 1}, {"i-VI-bII-i", 1}, {"i-vii-bII-i", 1}, {"i-iv-bII-i", 1}, {"i-III-bII-i", 1}, // 132
    {"i-iv-VI-bII", 1}, {"i-VI-III-bII", 1}, {"i-bII-i-iv", 1}, {"i-bII-i-VI", 1}, {"i-bII-v°-i", 1}, {"i-iv-v°-i", 1}, // 138
    {"bII-i-vii-i", 1}, {"VI-bII-i-vii", 1}, {"i-VI-iv-bII", 1}, {"i-vii-VI-bII", 1}, {"i-bII-vii-VI", 1}, {"i-III-VI-bII", 1}, // 144
    {"i-iv-vii-bII", 1}, {"i7-bIIM7", 1}, {"i7-bIIM7-i7-bIIM7", 1}, {"i7-iv7-bIIM7-i7", 1}, {"i7-VIM7-bIIM7-i7", 1}, {"i7-bIIM7-VIM7-vii7", 1}, // 150
    {"vm7b5-i7", 1}, {"i7-bIIM7-vii7-i7", 1}, {"bIIM7-i7", 1}, {"i-V", 1}, {"V-i", 1}, {"iv-V", 1}, // 156
    {"VI-V", 1}, {"i-ii°", 1}, {"ii°-V", 1}, {"i-#vii°", 1}, {"#vii°-i", 1}, {"V-VI", 1}, // 162
    {"i-iv-V", 1}, {"i-ii°-V", 1}, {"VI-iv-V", 1}, {"VI-V-i", 1}, {"iv-V-i", 1}, {"ii°-V-i", 1}, // 168
    {"i-V-VI", 1}, {"V-VI-iv", 1}, {"i-#vii°-i", 1}, {"i-iv-#vii°", 1}, {"i-VI-V-i", 1}, {"i-iv-ii°-V", 1}, // 174
    {"VI-iv-V-i", 1}, {"i-iv-#vii°-i", 1}, {"i-V-VI-iv", 1}, {"i-VI-iv-i", 1}, {"iv-V-i-VI", 1}, {"i-V-iv-V", 1}, // 180
    {"i-iv-V-VI", 1}, {"i-VI-V-VI", 1}, {"VI-V-i-iv", 1}, {"i-iv-V-iv", 1}, {"VI-iv-i-V", 1}, {"i-#vii°-VI-V", 1}, // 186
    {"i-VI-#vii°-i", 1}, {"i-iv-VI-#vii°", 1}, {"i-iv7-V7-i", 1}, {"i-VIM7-V7-i", 1}, {"i-iv7-VIM7-V7", 1}, {"VIM7-iv7-V7-i", 1}, // 192
    {"i-VIM7-iim7b5-V7", 1}, {"iv7-V7-i", 1}, {"iim7b5-V7-VIM7", 1}, {"i-VIM7-iv7-V7", 1}, {"V7-i-iv7-V7", 1}, {"#vii°7-i-iv-V7", 1}, // 198
    {"I", 0}, {"I-IV", 0}, {"I-V", 0}, {"I-vi", 0}, {"I-ii", 0}, {"I-iii", 0}, // 204
    {"I-IV-V", 0}, {"I-V-IV", 0}, {"I-IV-I-V", 0}, {"I-IV-V-IV", 0}, {"IV-V-I", 0}, {"IV-I-V", 0}, // 210
    {"V-IV-I", 0}, {"vi-IV-V", 0}, {"IV-V-vi", 0}, {"V-IV-vi", 0}, {"I-V-vi-IV", 0}, {"I-vi-IV-V", 0}, // 216
    {"I-IV-vi-V", 0}, {"I-vi-ii-V", 0}, {"I-iii-IV-V", 0}, {"I-iii-vi-IV", 0}, {"I-iii-vi-V", 0}, {"I-vi-iii-IV", 0}, // 222
    {"I-IV-ii-V", 0}, {"I-V-vi-iii", 0}, {"vi-IV-I-V", 0}, {"vi-V-IV-V", 0}, {"vi-ii-V-I", 0}, {"vi-IV-V-I", 0}, // 228
    {"IV-I-V-vi", 0}, {"IV-vi-I-V", 0}, {"IV-V-iii-vi", 0}, {"V-vi-IV-I", 0}, {"ii-V-I", 0}, {"ii-V-I-vi", 0}, // 234
    {"iii-vi-ii-V", 0}, {"I-IV-iv-I", 0}, {"I-bVII-IV", 0}, {"I-bVII-IV-I", 0}, {"I-IV-bVII-IV", 0}, {"I-bVII-bVI-bVII", 0}, // 240
    {"bVI-bVII-I", 0}, {"I-bIII-IV", 0}, {"I-V-vi-iii-IV-I-IV-V", 0}, {"I-vi-IV-V-I-vi-IV-V", 0}, {"ii7-V7-IM7", 0}, {"IM7-vi7-ii7-V7", 0}, // 246
    {"IM7-IV7-iii7-vi7", 0}, {"IM7-iii7-vi7-ii7", 0}, {"I-II", 0}, {"II-I", 0}, {"I-vii", 0}, {"V-I", 0}, // 252
    {"II-V", 0}, {"vi-II", 0}, {"iii-II", 0}, {"I-#iv°", 0}, {"I-II-V", 0}, {"I-II-vi", 0}, // 258
    {"I-V-II", 0}, {"I-II-iii", 0}, {"I-vi-II", 0}, {"I-iii-II", 0}, {"I-V-vi", 0}, {"I-vii-II", 0}, // 264
    {"II-V-I", 0}, {"V-II-I", 0}, {"vi-II-I", 0}, {"iii-vi-II", 0}, {"I-vi-V", 0}, {"I-II-I", 0}, // 270
    {"I-II-I-V", 0}, {"I-II-V-I", 0}, {"I-II-vi-V", 0}, {"I-V-II-I", 0}, {"I-V-vi-II", 0}, {"I-vi-II-V", 0}, // 276
    {"I-iii-II-V", 0}, {"I-II-iii-vi", 0}, {"I-II-vii-I", 0}, {"I-vii-II-V", 0}, {"vi-II-V-I", 0}, {"V-II-I-vi", 0}, // 282
    {"I-iii-vi-II", 0}, {"iii-II-I-V", 0}, {"II-I-V-vi", 0}, {"I-II-V-II", 0}, {"I-V-II-vi", 0}, {"IM7-II", 0}, // 288
    {"IM7-II7", 0}, {"IM7-II7-VM7-IM7", 0}, {"IM7-VM7-vi7-II7", 0}, {"IM7-vi7-II7-VM7", 0}, {"IM7-iii7-II7-IM7", 0}, {"IM7-II-VM7-vi7", 0}, // 294
    {"IM7-VM7-IM7-II7", 0}, {"I-bVII", 0}, {"bVII-I", 0}, {"I-v", 0}, {"v-I", 0}, {"IV-bVII", 0}, // 300
    {"ii-bVII", 0}, {"I-IV-bVII", 0}, {"IV-bVII-I", 0}, {"bVII-IV-I", 0}, {"I-v-IV", 0}, {"I-v-bVII", 0}, // 306
    {"I-ii-IV", 0}, {"I-ii-bVII", 0}, {"bVII-IV-v", 0}, {"I-vi-IV", 0}, {"I-vi-bVII", 0}, {"I-bVII-IV-bVII", 0}, // 312
    {"I-IV-bVII-I", 0}, {"I-IV-I-bVII", 0}, {"I-bVII-v-IV", 0}, {"I-v-bVII-IV", 0}, {"bVII-IV-I-v", 0}, {"I-vi-IV-bVII", 0}, // 318
    {"I-bVII-vi-IV", 0}, {"vi-bVII-IV-I", 0}, {"I-ii-bVII-IV", 0}, {"ii-bVII-IV-I", 0}, {"I-IV-v-bVII", 0}, {"IV-bVII-I-v", 0}, // 324
    {"I-bVII-IV-v", 0}, {"vi-IV-bVII-I", 0}, {"I-iii°-IV-bVII", 0}, {"I-IV-vi-bVII", 0}, {"I7-bVII", 0}, {"I7-IV", 0}, // 330
    {"I7-bVIIM7", 0}, {"I7-IVM7", 0}, {"I7-IVM7-bVIIM7-I7", 0}, {"I7-v7-IVM7-bVIIM7", 0}, {"IVM7-I7", 0}, {"bVIIM7-IVM7-I7", 0}, // 336
    {"ii7-bVIIM7-I7", 0}, {"I7-vi7-IVM7-bVII", 0}, {"ii7-v7-I7", 0}, {"I-bII", 0}, {"bII-I", 0}, {"I-iv", 0}, // 342
    {"iv-I", 0}, {"I-bvii", 0}, {"bvii-I", 0}, {"I-v°", 0}, {"bII-bvii", 0}, {"I-iii°", 0}, // 348
    {"I-bII-I", 0}, {"I-bII-iv", 0}, {"I-bII-bvii", 0}, {"I-iv-bII", 0}, {"I-bvii-bII", 0}, {"I-iv-I", 0}, // 354
    {"I-bvii-I", 0}, {"I-bII-v°", 0}, {"I-iv-bvii", 0}, {"bII-I-iv", 0}, {"bII-I-bvii", 0}, {"I-bII-I-bII", 0}, // 360
    {"I-bII-iv-I", 0}, {"I-bII-bvii-I", 0}, {"I-bII-I-iv", 0}, {"I-bII-I-bvii", 0}, {"I-iv-bII-I", 0}, {"I-bvii-bII-I", 0}, // 366
    {"I-bII-iv-bvii", 0}, {"I-bvii-iv-bII", 0}, {"I-iv-bvii-bII", 0}, {"I-bII-bvii-iv", 0}, {"bII-I-bvii-I", 0}, {"I-iii°-bII-I", 0}, // 372
    {"I-v°-bII-I", 0}, {"I-iv-bII-bvii", 0}, {"bvii-bII-I-iv", 0}, {"I-bII-v°-I", 0}, {"iv-bII-I-bvii", 0}, {"I-bvii-I-bII", 0}, // 378
    {"I-iv-I-bII", 0}, {"bII-I-iv-I", 0}, {"I7-bIIM7", 0}, {"I7-bIIM7-I7-bIIM7", 0}, {"I7-bIIM7-bvii7-I7", 0}, {"I7-bvii7-bIIM7-I7", 0}, // 384
    {"bIIM7-I7", 0}, {"I7-bIIM7-vm7b5-I7", 0}, {"IV-V", 0}, {"ii-V", 0}, {"i-vi°", 0}, {"V-IV", 0}, // 390
    {"i-IV-V", 0}, {"i-ii-V", 0}, {"ii-V-i", 0}, {"IV-V-i", 0}, {"i-V-IV", 0}, {"ii-IV-V", 0}, // 396
    {"i-vi°-ii", 0}, {"V-IV-i", 0}, {"i-vi°-V", 0}, {"i-IV-V-i", 0}, {"i-ii-V-i", 0}, {"i-ii-IV-V", 0}, // 402
    {"i-IV-ii-V", 0}, {"i-V-IV-i", 0}, {"ii-V-i-IV", 0}, {"i-IV-i-V", 0}, {"IV-V-i-ii", 0}, {"i-vi°-IV-V", 0}, // 408
    {"i-vii°-i-V", 0}, {"i-ii-vi°-V", 0}, {"i-IV-vii°-i", 0}, {"V-IV-ii-i", 0}, {"i-V-ii-IV", 0}, {"i-ii-i-V", 0}, // 414
    {"ii-IV-V-i", 0}, {"i-IV-ii-i", 0}, {"ii7-V7-i", 0}, {"i-ii7-V7-i", 0}, {"i-IV7-V7-i", 0}, {"viim7b5-i-IV7-V7", 0}, // 420
    {"ii7-IV7-V7-i", 0}, {"i-vim7b5-ii7-V7", 0}, {"i-ii7-IV7-V7", 0}, {"IV7-V7-i-ii7", 0}, {"ii7-V7-i-IV7", 0}, {"i-IV7-ii7-V7", 0}, // 426
}};

namespace {

// Semitone offsets of the seven numerals in a major key; the minor row below lowers the third,
// sixth and seventh. A root is the offset plus the accidentals, so "bVII" in a major key is 11 - 1
// = 10.
constexpr int kMajorDegrees[7] = {0, 2, 4, 5, 7, 9, 11};
constexpr int kMinorDegrees[7] = {0, 2, 3, 5, 7, 8, 10};

// "°" and "ø" as UTF-8.
constexpr std::string_view kDegreeSign = "\xC2\xB0";
constexpr std::string_view kSlashedO = "\xC3\xB8";

// Only the seven exact spellings match, so "VIII" or "IIII" return -1 and the chord is rejected.
int numeralDegree(std::string_view upper)
{
    static constexpr std::string_view kNumerals[] = {"I", "II", "III", "IV", "V", "VI", "VII"};
    for (int i = 0; i < 7; ++i)
        if (upper == kNumerals[i])
            return i;
    return -1;
}

// Chord type of a suffix for an upper- or lower-case numeral; -1 when unknown.
int suffixType(std::string_view suffix, bool upper)
{
    // Suffixes must match exactly. The numeral's case matters only for an empty suffix, "7" and
    // "add9": "V7" is a dominant seventh while "i7" is a minor seventh. "M7" and "maj7" give a
    // major seventh on either case, "°7" a diminished seventh and "m7b5" half-diminished.
    if (suffix.empty())
        return upper ? kChordMajor : kChordMinor;
    if (suffix == kDegreeSign || suffix == "dim")
        return kChordDiminished;
    if (suffix == kSlashedO || suffix == "m7b5")
        return kChordHalfDiminished;
    if (suffix == std::string(kDegreeSign) + "7")
        return kChordDiminished7;
    if (suffix == "7")
        return upper ? kChordDominant7 : kChordMinor7;
    if (suffix == "M7" || suffix == "maj7")
        return kChordMajor7;
    if (suffix == "sus4")
        return kChordSus4;
    if (suffix == "sus2")
        return kChordSus2;
    if (suffix == "add9")
        return upper ? kChordAdd9 : kChordMinorAdd9;
    return -1;
}

// Parses one chord; false when it is not valid.
bool parseChord(std::string_view chord, bool minor, ParsedChord& out)
{
    int accidentals = 0;
    size_t i = 0;
    // Any number of leading flats and sharps are summed, each flat -1 and each sharp +1.
    for (; i < chord.size() && (chord[i] == 'b' || chord[i] == '#'); ++i)
        accidentals += chord[i] == 'b' ? -1 : 1;
    const size_t numeralStart = i;
    bool hasUpper = false, hasLower = false;
    std::string upper;
    // The numeral is the run of I, V, i and v letters; the first other character starts the
    // suffix, so "iv7" reads as numeral "iv" with suffix "7".
    for (; i < chord.size(); ++i) {
        const char c = chord[i];
        if (c == 'I' || c == 'V')
            hasUpper = true;
        else if (c == 'i' || c == 'v')
            hasLower = true;
        else
            break;
        // An upper-case copy lets both cases look up the same numeral table.
        upper += c == 'i' ? 'I' : c == 'v' ? 'V' : c;
    }
    // A chord with no numeral letter, or one mixing cases such as "Iv", is invalid.
    if (i == numeralStart || (hasUpper && hasLower))
        return false;
    const int degree = numeralDegree(upper);
    if (degree < 0)
        return false;
    const int type = suffixType(chord.substr(i), hasUpper);
    if (type < 0)
        return false;
    // The root is counted from the numeral's offset in the key the row is written for.
    const int interval = minor ? kMinorDegrees[degree] : kMajorDegrees[degree];
    // Adding 12 after the first modulo keeps negative sums in 0..11: "bI" gives (-1 % 12 + 12) %
    // 12 = 11.
    out.rootOffset = ((accidentals + interval) % 12 + 12) % 12;
    out.type = static_cast<ChordType>(type);
    // Preset text carries no bass note, so the bass is always -1.
    out.bass = -1;
    return true;
}

// A count of -1 marks a row whose text failed to parse; loops over its chords then run zero times.
struct ParsedPreset {
    int count = -1;
    ParsedProgression chords;
};

// Every preset parsed once, for the scans below.
const std::array<ParsedPreset, kProgressionPresetCount>& parsedPresets()
{
    // The lambda runs only on the first call and the table is reused afterwards; each row stores
    // parseRomanPreset's count, or -1 on failure.
    static const auto table = [] {
        std::array<ParsedPreset, kProgressionPresetCount> t{};
        for (int i = 0; i < kProgressionPresetCount; ++i) {
            const ProgressionPreset& p = progressionPresets[size_t(i)];
            t[size_t(i)].count = parseRomanPreset(p.text, p.minor != 0, t[size_t(i)].chords);
        }
        return t;
    }();
    return table;
}

} // namespace

int parseRomanPreset(std::string_view text, bool minor, ParsedProgression& out)
{
    // Empty text is rejected outright; otherwise the text is split at each '-' and every piece
    // must parse.
    if (text.empty())
        return -1;
    ParsedProgression parsed;
    int count = 0;
    for (;;) {
        const size_t dash = text.find('-');
        // The check comes before parsing, so exactly kParsedProgressionMaxChords chords are
        // allowed and one more fails the whole text.
        if (count == kParsedProgressionMaxChords)
            return -1;
        // An empty piece from a leading, trailing or doubled dash has no numeral and fails.
        if (!parseChord(text.substr(0, dash), minor, parsed.chords[size_t(count)]))
            return -1;
        ++count;
        if (dash == std::string_view::npos)
            break;
        text.remove_prefix(dash + 1);
    }
    // Chords are collected in a local copy, so out is left untouched when any chord fails.
    out = parsed;
    return count;
}

std::vector<ChordSpec> progressionChords(int index, int keyRoot)
{
    std::vector<ChordSpec> chords;
    // Out-of-range indices, like rows that failed to parse, yield an empty list.
    if (index < 0 || index >= kProgressionPresetCount)
        return chords;
    const ParsedPreset& p = parsedPresets()[size_t(index)];
    for (int i = 0; i < p.count; ++i) {
        const ParsedChord& c = p.chords.chords[size_t(i)];
        // Each stored offset is added to the key root and folded by pitchClass, so one parsed row
        // serves every key.
        chords.push_back(ChordSpec{pitchClass(keyRoot + c.rootOffset), c.type, -1});
    }
    return chords;
}

bool presetFitsScale(int index, int keyRoot, ScaleId scale)
{
    const std::vector<ChordSpec> chords = progressionChords(index, keyRoot);
    // An empty result means an unknown index or an unparsable row, which never fits.
    if (chords.empty())
        return false;
    // Only chord tones are tested; a scale of fewer than seven tones is replaced by Ionian or
    // Aeolian on the key root.
    const uint16_t mask = scaleMask(keyRoot, sevenToneStandIn(scale));
    return std::all_of(chords.begin(), chords.end(),
                       [&](const ChordSpec& c) { return (chordMask(c.root, c.type) & ~mask) == 0; });
}

std::vector<int> fourChordPresetsForScale(int keyRoot, ScaleId scale)
{
    const auto& parsed = parsedPresets();
    // scan keeps, in index order, the four-chord rows that pass a test; three tests are tried in
    // turn and the first non-empty result is returned.
    auto scan = [&](auto&& keep) {
        std::vector<int> result;
        for (int i = 0; i < kProgressionPresetCount; ++i)
            if (parsed[size_t(i)].count == 4 && keep(i))
                result.push_back(i);
        return result;
    };
    std::vector<int> result = scan([&](int i) { return presetFitsScale(i, keyRoot, scale); });
    if (!result.empty())
        return result;
    const uint16_t mask = scaleMask(keyRoot, scale);
    // Second pass: uses the actual scale mask but checks only the roots, so chords with other
    // tones outside the scale still pass.
    result = scan([&](int i) {
        const auto chords = progressionChords(i, keyRoot);
        return std::all_of(chords.begin(), chords.end(),
                           [&](const ChordSpec& c) { return (mask >> c.root) & 1u; });
    });
    if (!result.empty())
        return result;
    // Third pass: the scale's own thirds choose the key flavour; bit 3 is the minor and bit 4 the
    // major third above root 0.
    const uint16_t own = scaleMask(0, scale);
    const bool minorThird = (own >> 3) & 1u;
    const bool majorThird = (own >> 4) & 1u;
    return scan([&](int i) {
        const bool presetMinor = progressionPresets[size_t(i)].minor != 0;
        // A scale with both thirds or neither accepts every four-chord row; otherwise only rows
        // written in the matching key pass.
        return minorThird == majorThird || (minorThird && presetMinor) || (majorThird && !presetMinor);
    });
}

int matchProgressionPreset(const std::vector<editor::ChordBlock>& blocks, int keyRoot, ScaleId scale)
{
    if (blocks.empty())
        return -1;
    // One block without a known chord stops the match.
    for (const editor::ChordBlock& b : blocks)
        if (!b.known)
            return -1;
    // Candidates are this scale's four-chord rows in index order, and the first that matches is
    // returned.
    for (int index : fourChordPresetsForScale(keyRoot, scale)) {
        const std::vector<ChordSpec> chords = progressionChords(index, keyRoot);
        const size_t n = chords.size();
        // Fewer blocks than the preset's chords never match.
        if (n == 0 || blocks.size() < n)
            continue;
        bool match = true;
        // Blocks must repeat the preset cyclically: block i is compared with chord i mod n by root
        // and type only, ignoring the bass. Eight blocks that play the four chords twice match,
        // and six blocks match when their last two repeat the first two.
        for (size_t i = 0; i < blocks.size() && match; ++i)
            match = blocks[i].root == chords[i % n].root && blocks[i].type == chords[i % n].type;
        if (match)
            return index;
    }
    return -1;
}

} // namespace qv::theory
