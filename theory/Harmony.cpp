/*
 * Builds the chords a scale offers on each degree by stacking every other scale tone and matching
 * the stack against the chord-type table, then names them with roman numerals and judges their
 * harmonic function, dissonance and tension. diatonicChord feeds diatonicChords, which feeds the
 * palette tiles and buildPalette with its fallbacks. progressionTimeline expands a template into
 * timed chords, and templateChordSpecs reuses it at key root 0. scoreProgression multiplies the
 * scale fit, chord tensions and functional flow into one weight. No state is kept between calls,
 * and all data comes from kScales and kChordTypes.
 */
#include "theory/Harmony.h"

#include "theory/Voicing.h"

#include <algorithm>
#include <cmath>

namespace qv::theory {

namespace {

// Floor division for the octave of a stacked degree.
int harmonyFloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Degrees 0..7 map to "I".."VIII"; any other value falls back to its 1-based decimal number, so 9
// gives "10" and -1 gives "0".
std::string numeralOf(int degree)
{
    static constexpr const char* kNumerals[] = {"I", "II", "III", "IV", "V", "VI", "VII", "VIII"};
    return degree >= 0 && degree <= 7 ? std::string(kNumerals[degree]) : std::to_string(degree + 1);
}

// Function of a degree in a seven-tone scale.
HarmonicFunction degreeFunction(int degree)
{
    // Degrees 0, 2 and 5 count as tonic and 1 and 3 as subdominant; 4, 6 and every value outside
    // 0..6 reach the default and count as dominant.
    switch (degree) {
    case 0:
    case 2:
    case 5:
        return HarmonicFunction::Tonic;
    case 1:
    case 3:
        return HarmonicFunction::Subdominant;
    default:
        return HarmonicFunction::Dominant;
    }
}

// Each tile copies one diatonic chord and records chordFitsScale for it against the same key and
// scale.
std::vector<PaletteTile> paletteTiles(int keyRoot, ScaleId scale, uint8_t extensions)
{
    std::vector<PaletteTile> tiles;
    for (const DiatonicChord& d : diatonicChords(keyRoot, scale, extensions))
        tiles.push_back({d.chord, d.degree, d.function, d.label, chordFitsScale(d.chord, keyRoot, scale)});
    return tiles;
}

// Weight of one step between two functions.
double flowWeight(HarmonicFunction from, HarmonicFunction to)
{
    using F = HarmonicFunction;
    // Any step touching Other weighs 0.5. Staying on one function weighs 0.6, or 0.5 for dominant
    // to dominant. Tonic to subdominant, subdominant to dominant and dominant to tonic weigh 1.0.
    // Tonic or subdominant to any other function weighs 0.7, and dominant back to subdominant only
    // 0.15.
    if (from == F::Other || to == F::Other)
        return 0.5;
    if (from == to)
        return from == F::Dominant ? 0.5 : 0.6;
    if (from == F::Tonic)
        return to == F::Subdominant ? 1.0 : 0.7;
    if (from == F::Subdominant)
        return to == F::Dominant ? 1.0 : 0.7;
    return to == F::Tonic ? 1.0 : 0.15; // from dominant
}

// 0.15 for the farthest mismatch up to 1 for an exact match.
double closeness(double distance) { return 0.15 + 0.85 * (1.0 - std::clamp(distance, 0.0, 1.0)); }

} // namespace

// Bit n of a mask built on root 0 stands for the pitch class n semitones up, so bit 4 is the major
// third.
bool scaleHasMajorThird(ScaleId scale) { return (scaleMask(0, scale) >> 4) & 1u; }

ScaleId sevenToneStandIn(ScaleId scale)
{
    if (kScales[scale].count >= 7)
        return scale;
    return scaleHasMajorThird(scale) ? kScaleIonian : kScaleAeolian;
}

std::string qualitySuffix(ChordType type)
{
    switch (type) {
    case kChordDiminished:
        return "\xC2\xB0"; // °
    case kChordAugmented:
        return "+";
    case kChordHalfDiminished:
        return "\xC3\xB8" "7"; // ø7
    case kChordDiminished7:
        return "\xC2\xB0" "7"; // °7
    default:
        break;
    }
    // For minor-category types the leading "m" is dropped because the lower-case numeral from
    // romanLabel already marks the chord as minor; a minor symbol such as "m7" would print as "7".
    std::string_view symbol = kChordTypes[type].symbol;
    if (kChordTypes[type].category == ChordCategory::Minor && !symbol.empty() && symbol.front() == 'm')
        symbol.remove_prefix(1);
    return std::string(symbol);
}

std::string romanLabel(std::string numeral, ChordType type)
{
    const ChordCategory category = kChordTypes[type].category;
    // For example, "VII" with a diminished type becomes "vii°", while major and augmented types
    // keep the upper-case numeral.
    if (category == ChordCategory::Minor || category == ChordCategory::Diminished) {
        // A leading accidental "b" or "#" is already in its final form.
        for (char& c : numeral)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
    }
    return numeral + qualitySuffix(type);
}

std::optional<ChordSpec> diatonicChord(int tonic, ScaleId scale, int degree, uint8_t extensions)
{
    const ScaleInfo& info = kScales[scale];
    const int count = info.count;
    if (degree < 0 || degree >= count)
        return std::nullopt;
    // The stack holds extensions + 3 tones, each two scale steps above the last and measured in
    // semitones from the degree's own tone. With intervals {0,2,4,5,7,9,11}, degree 4 and
    // extensions 0, steps 4, 6 and 8 give 7, 11 and 2 + 12 = 14; subtracting 7 yields {0,4,7}. A
    // fourth tone at step 10 adds 5 + 12 - 7 = 10.
    std::vector<int> stack;
    for (int j = 0; j <= extensions + 2; ++j) {
        const int step = degree + 2 * j;
        // Steps past the scale's end wrap to its start one octave higher per wrap, so step 8 in a
        // seven-tone scale reads interval 1 plus 12.
        stack.push_back(info.intervals[step % count] + 12 * harmonyFloorDiv(step, count) - info.intervals[degree]);
    }
    // The first table entry with the same tone count and identical intervals wins, so table order
    // decides between types sharing a shape; the root is the degree's pitch class above the tonic
    // and the bass is -1.
    for (const ChordTypeInfo& t : kChordTypes) {
        if (t.count != static_cast<int>(stack.size()))
            continue;
        if (std::equal(stack.begin(), stack.end(), t.intervals))
            return ChordSpec{pitchClass(info.intervals[degree] + tonic), static_cast<ChordType>(t.id), -1};
    }
    return std::nullopt;
}

std::vector<DiatonicChord> diatonicChords(int tonic, ScaleId scale, uint8_t extensions)
{
    std::vector<DiatonicChord> chords;
    const int count = kScales[scale].count;
    for (int degree = 0; degree < count; ++degree) {
        const std::optional<ChordSpec> chord = diatonicChord(tonic, scale, degree, extensions);
        // Degrees whose stack matches no type are skipped, so the result can hold fewer chords
        // than the scale has degrees.
        if (!chord)
            continue;
        // Degree-based functions apply only to seven-tone scales; scales of other sizes label
        // every chord Other.
        const HarmonicFunction function = count == 7 ? degreeFunction(degree) : HarmonicFunction::Other;
        chords.push_back({degree, *chord, function, romanLabel(numeralOf(degree), chord->type)});
    }
    return chords;
}

HarmonicFunction harmonicFunction(const ChordSpec& chord, int keyRoot, ScaleId scale)
{
    // The order of tests matters. A type whose flags are exactly kFunctionDominant counts as
    // dominant on any root except the key's. Otherwise a root on a degree of a seven-tone scale
    // takes that degree's function. Only then do the type's flags decide, with subdominant winning
    // only when the tonic flag is clear.
    const uint8_t f = kChordTypes[chord.type].functions;
    const int r = pitchClass(chord.root - keyRoot);
    if (f == kFunctionDominant && r != 0)
        return HarmonicFunction::Dominant;
    const ScaleInfo& info = kScales[scale];
    if (info.count == 7) {
        for (int i = 0; i < 7; ++i)
            if (info.intervals[i] == r)
                return degreeFunction(i);
    }
    if (f == kFunctionDominant)
        return HarmonicFunction::Dominant;
    if ((f & kFunctionSubdominant) && !(f & kFunctionTonic))
        return HarmonicFunction::Subdominant;
    if (f & kFunctionTonic)
        return HarmonicFunction::Tonic;
    return HarmonicFunction::Other;
}

double chordDissonance(ChordType type)
{
    const std::vector<int> classes = intervalClasses(type);
    double sum = 0.0;
    // Every pair of tones is folded to its smaller interval: semitones add 1, tritones 0.5, whole
    // tones 0.25, the rest nothing. For tones {0,4,7,10} the pairs fold to 4, 5, 2, 3, 6 and 3,
    // summing to 0.75 and giving 0.25.
    for (size_t a = 0; a < classes.size(); ++a) {
        for (size_t b = a + 1; b < classes.size(); ++b) {
            const int gap = classes[b] - classes[a];
            const int d = std::min(gap, 12 - gap);
            sum += d == 1 ? 1.0 : d == 6 ? 0.5 : d == 2 ? 0.25 : 0.0;
        }
    }
    // Dividing by 3 and capping at 1 keeps the result in 0..1 however many pairs clash.
    return std::min(1.0, sum / 3.0);
}

std::vector<double> chordTensions(const std::vector<ChordSpec>& chords, ScaleId scale)
{
    std::vector<double> tensions;
    tensions.reserve(chords.size());
    for (const ChordSpec& c : chords) {
        // Key root 0 means each chord's root must already be relative to the key.
        const HarmonicFunction f = harmonicFunction(c, 0, scale);
        const double pull = f == HarmonicFunction::Dominant ? 0.2 : f == HarmonicFunction::Subdominant ? 0.1 : 0.0;
        // For example, dissonance 0.25, table tension 0.5 and a dominant pull give 0.075 + 0.25 +
        // 0.2 = 0.525 before clamping.
        const double value = chordDissonance(c.type) * 0.3 + static_cast<double>(kChordTypes[c.type].tension) * 0.5 + pull;
        tensions.push_back(std::clamp(value, 0.0, 1.0));
    }
    return tensions;
}

bool chordFitsScale(const ChordSpec& chord, int keyRoot, ScaleId scale)
{
    const uint16_t mask = scaleMask(keyRoot, scale);
    // Any chord tone outside the scale's mask rejects the chord; a bass of -1 means there is no
    // separate bass to test.
    if ((chordMask(chord.root, chord.type) & ~mask) != 0)
        return false;
    return chord.bass < 0 || ((mask >> pitchClass(chord.bass)) & 1u);
}

Palette buildPalette(int keyRoot, ScaleId scale, bool sevenths)
{
    // Tries run in this order: the asked extensions; triads if sevenths were asked; Ionian or
    // Aeolian, chosen by the scale's third, with the asked extensions; then that scale's triads.
    // fellBack is set only when the scale is replaced.
    const uint8_t asked = sevenths ? 1 : 0;
    Palette palette{paletteTiles(keyRoot, scale, asked), scale, false};
    if (palette.tiles.size() < 3 && sevenths)
        palette.tiles = paletteTiles(keyRoot, scale, 0);
    // Even after every try the palette can still hold fewer than 3 tiles; nothing further is
    // attempted.
    if (palette.tiles.size() < 3) {
        palette.scaleUsed = scaleHasMajorThird(scale) ? kScaleIonian : kScaleAeolian;
        palette.fellBack = true;
        palette.tiles = paletteTiles(keyRoot, palette.scaleUsed, asked);
        if (palette.tiles.size() < 3)
            palette.tiles = paletteTiles(keyRoot, palette.scaleUsed, 0);
    }
    return palette;
}

bool progressionFitsScale(const gen::ProgressionTemplate& progression, ScaleId scale)
{
    if (progression.chordCount <= 0)
        return false;
    // Template offsets are relative to the key, so the mask is built on root 0.
    const uint16_t mask = scaleMask(0, sevenToneStandIn(scale));
    for (int i = 0; i < progression.chordCount; ++i) {
        const gen::TemplateChord& c = progression.chords[i];
        if ((chordMask(c.rootOffset, static_cast<ChordType>(c.type)) & ~mask) != 0)
            return false;
        if (c.bassOffset >= 0 && !((mask >> pitchClass(c.bassOffset)) & 1u))
            return false;
    }
    return true;
}

std::vector<TimedChord> progressionTimeline(const gen::ProgressionTemplate& progression, int keyRoot)
{
    std::vector<TimedChord> timeline;
    const int key = pitchClass(keyRoot);
    double start = 0.0;
    for (int i = 0; i < progression.chordCount; ++i) {
        const gen::TemplateChord& c = progression.chords[i];
        TimedChord t;
        t.root = pitchClass(keyRoot + c.rootOffset);
        t.type = static_cast<ChordType>(c.type);
        t.bass = c.bassOffset >= 0 ? pitchClass(keyRoot + c.bassOffset) : -1;
        // With a pedal, every chord that has no bass of its own and is not on the key root sounds
        // over the key's pitch class.
        if (progression.pedal && c.bassOffset < 0 && c.rootOffset != 0)
            t.bass = key;
        // Each start is the sum of the beats before it, so lengths 4, 4 and 2 start at 0, 4 and 8.
        t.start = start;
        t.length = c.beats;
        start += c.beats;
        timeline.push_back(t);
    }
    return timeline;
}

std::vector<ChordSpec> templateChordSpecs(const gen::ProgressionTemplate& progression)
{
    std::vector<ChordSpec> specs;
    for (const TimedChord& t : progressionTimeline(progression, 0))
        specs.push_back({t.root, t.type, t.bass});
    return specs;
}

double functionalFlow(const gen::ProgressionTemplate& progression)
{
    const std::vector<ChordSpec> specs = templateChordSpecs(progression);
    const size_t n = specs.size();
    // Fewer than two chords have no steps to judge and count as fully flowing.
    if (n < 2)
        return 1.0;
    std::vector<HarmonicFunction> functions;
    for (const ChordSpec& c : specs)
        functions.push_back(harmonicFunction(c, 0, progression.scale));
    double sum = 0.0;
    // The last chord steps back to the first, so n chords give n steps; a tonic-dominant pair
    // scores (0.7 + 1.0) / 2 = 0.85.
    for (size_t i = 0; i < n; ++i)
        sum += flowWeight(functions[i], functions[(i + 1) % n]);
    return sum / static_cast<double>(n);
}

double scoreProgression(const gen::ProgressionTemplate& progression, const gen::ProgressionQuery& query)
{
    // A query scale outside 0..kScaleCount-1 accepts any scale and skips the fit test.
    const bool anyScale = query.scale < 0 || query.scale >= kScaleCount;
    if (!anyScale && !progressionFitsScale(progression, static_cast<ScaleId>(query.scale)))
        return 0.0;
    // closeness maps a distance of 0.2 to 0.15 + 0.85 × 0.8 = 0.83, so every factor stays between
    // 0.15 and 1.
    double mood = closeness(std::abs(query.emotion - progression.darkness)) * progression.weight;
    const std::vector<double> tensions = chordTensions(templateChordSpecs(progression), progression.scale);
    double tension = 0.0;
    if (!tensions.empty()) {
        for (double t : tensions)
            tension += t;
        tension /= static_cast<double>(tensions.size());
    }
    // Dividing by 0.6 stretches the average so that 0.6 or more counts as full tension; an average
    // of 0.3 becomes 0.5.
    tension = std::clamp(tension / 0.6, 0.0, 1.0);
    mood *= closeness(std::abs(tension - query.tension));
    const double wantedRichness = 1.0 - std::clamp(query.simplicity, 0.0, 1.0);
    mood *= closeness(std::abs(progression.richness - wantedRichness));
    // Flow scales the weight only between 0.4 and 1.0, so poor flow lowers a template's score but
    // never zeroes it.
    mood *= 0.6 * functionalFlow(progression) + 0.4;
    return mood;
}

} // namespace qv::theory
