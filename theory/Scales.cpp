/*
 * Each scale is stored as a 12-bit mask, built at compile time over C and rotated to the key root
 * by scaleMask. isInScale, snapToScale and scaleTonesFrom read that mask. scaleDegreeOf and
 * moveByScaleSteps first snap down so the pitch class is a scale tone. They then split the
 * distance from the root into whole octaves and an index into the scale's intervals, using floor
 * division so that pitches below the root land in negative octaves.
 */
#include "theory/Scales.h"

#include "plugin/MusicalTime.h"

#include <array>

namespace qv::theory {
namespace {

// Rounds the quotient toward negative infinity, where C++ division truncates toward zero: -1 / 12
// gives 0 with a non-zero remainder and mixed signs, so q becomes -1.
int scaleFloorDiv(int a, int b)
{
    int q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// With b > 0 the result lies in 0..b-1; scaleFloorMod(-1, 7) is 6.
int scaleFloorMod(int a, int b) { return a - b * scaleFloorDiv(a, b); }

// Index of an interval class among the scale's intervals, or -1.
int intervalIndex(const ScaleInfo& info, int interval)
{
    for (int i = 0; i < info.count; ++i)
        if (info.intervals[i] == interval)
            return i;
    return -1;
}

// Each scale's pitch classes over the root C.
static_assert([] {
    for (const ScaleInfo& info : kScales)
        for (int i = 0; i < info.count; ++i)
            if (info.intervals[i] >= 12)
                return false;
    return true;
}(), "scale intervals lie inside one octave");
constexpr std::array<uint16_t, kScaleCount> kMasksOverC = [] {
    std::array<uint16_t, kScaleCount> masks{};
    for (size_t s = 0; s < masks.size(); ++s)
        for (int i = 0; i < kScales[s].count; ++i)
            masks[s] |= static_cast<uint16_t>(1u << kScales[s].intervals[i]);
    return masks;
}();

} // namespace

std::vector<int> scaleIntervals(ScaleId scale)
{
    const ScaleInfo& info = kScales[scale];
    return std::vector<int>(info.intervals, info.intervals + info.count);
}

uint16_t scaleMask(int root, ScaleId scale)
{
    // The mask over C turned up to the root's pitch class.
    const auto r = static_cast<unsigned>(pitchClass(root));
    const unsigned overC = kMasksOverC[scale];
    // Rotates left by r inside 12 bits, wrapping bits pushed past bit 11 to the bottom. Ionian
    // over C sets bits 0, 2, 4, 5, 7, 9, 11; with root D (r = 2), bit 11 wraps to bit 1, giving D
    // E F# G A B C#.
    return static_cast<uint16_t>(((overC << r) | (overC >> (12u - r))) & 0x0FFFu);
}

bool isInScale(int pitch, int root, ScaleId scale)
{
    return (scaleMask(root, scale) >> pitchClass(pitch)) & 1u;
}

int snapToScale(int pitch, int root, ScaleId scale, uint8_t mode)
{
    const uint16_t mask = scaleMask(root, scale);
    auto in = [mask](int p) { return ((mask >> pitchClass(p)) & 1u) != 0; };
    if (in(pitch))
        return pitch;
    // Each search covers the other 11 pitch classes, so any scale with a tone finds one in both
    // directions.
    int down = 0;
    for (int d = 1; d <= 11; ++d)
        if (in(pitch - d)) { down = d; break; }
    int up = 0;
    for (int u = 1; u <= 11; ++u)
        if (in(pitch + u)) { up = u; break; }
    if (mode == kSnapDown)
        return pitch - down;
    if (mode == kSnapUp)
        return pitch + up;
    // In nearest mode an equal distance goes down, because up must be strictly smaller to win.
    return up < down ? pitch + up : pitch - down;
}

int scaleDegreeOf(int pitch, int root, ScaleId scale)
{
    const ScaleInfo& info = kScales[scale];
    // Root 60 Ionian, pitch 59: rel is -1 and octave is -1, so the remainder 11 is index 6 and the
    // degree is 6 - 7 = -1.
    const int rel = snapToScale(pitch, root, scale, kSnapDown) - root;
    const int octave = scaleFloorDiv(rel, 12);
    return intervalIndex(info, rel - 12 * octave) + octave * info.count;
}

int moveByScaleSteps(int pitch, int root, ScaleId scale, int steps)
{
    const ScaleInfo& info = kScales[scale];
    const int rel = snapToScale(pitch, root, scale, kSnapDown) - root;
    const int octave = scaleFloorDiv(rel, 12);
    const int index = intervalIndex(info, rel - 12 * octave);
    // Pitch 64 over root 60 in Ionian with steps 2 gives index 2 and n 4, so the result is
    // interval 7, pitch 67. A negative n reaches lower octaves through the floor division.
    const int n = octave * info.count + (index < 0 ? 0 : index) + steps;
    return root + info.intervals[scaleFloorMod(n, info.count)] + 12 * scaleFloorDiv(n, info.count);
}

std::array<int, 12> scaleTonesFrom(int root, ScaleId scale)
{
    const uint16_t mask = scaleMask(root, scale);
    const int start = pitchClass(root);
    std::array<int, 12> out{};
    int k = 0;
    for (int pass = 0; pass < 2; ++pass) {
        const bool wantInScale = pass == 0;
        for (int i = 0; i < 12; ++i) {
            const int pc = (start + i) % 12;
            if ((((mask >> pc) & 1u) != 0) == wantInScale)
                out[k++] = pc;
        }
    }
    return out;
}

} // namespace qv::theory
