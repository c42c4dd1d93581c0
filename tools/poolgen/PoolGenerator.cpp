// Pattern-pool generator: makes the 200,000 stored rhythms that ship with the
// plug-in, 50,000 per layer, from one fixed seed.
//
// How a record is made. It belongs to one of the 13 genres and starts from a
// one-bar cell written in that genre's idiom for its layer (bass lines, chord
// comps, arpeggios, melodies), then bends it towards a drawn density with
// moves a player would make: pushing a hit ahead of the beat, adding ghost
// notes between hits, dropping weak notes, turning a hit into a double.
// Longer records follow a phrase form (AAAa, ABAb, AAAB...) so that motifs
// repeat and the last bar of a phrase carries a fill or a pickup. Pitch
// material follows the layer: bass lines sit on root, fifth and octave with
// approach notes before the bar line, arpeggios run up, down, up-down, broken
// or pedal orders, melodies move mostly by step with recovered leaps and end
// on a chord tone, chord lists follow common progressions with genre colours
// that stay in the progression's mode.
// A record that repeats an earlier one (same rhythm and degrees) is drawn
// again. Density is steered slightly so that the block lands on its size.
// The draws use integer arithmetic only, so the bytes never depend on the
// platform.

#include "tools/poolgen/PoolGenerator.h"

#include "theory/ChordTypes.h"
#include "theory/Scales.h"
#include "theory/pool/PoolWriter.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string_view>
#include <unordered_set>
#include <utility>

namespace qv::poolgen {
namespace {

using gen::PoolBarMasks;
using pool::PoolEntry;

constexpr uint64_t kSeed = 0x51564C31'706F6F6Cull;

// ---------------------------------------------------------------------------
// Random numbers: xoshiro256** seeded through splitmix64.

uint64_t splitmix(uint64_t& x)
{
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint64_t mix(uint64_t a, uint64_t b)
{
    uint64_t x = a ^ (b * 0x9E3779B97F4A7C15ull);
    return splitmix(x);
}

class Random {
public:
    explicit Random(uint64_t seed)
    {
        for (auto& s : s_)
            s = splitmix(seed);
    }

    uint64_t next()
    {
        const uint64_t result = rotl(s_[1] * 5, 7) * 9;
        const uint64_t t = s_[1] << 17;
        s_[2] ^= s_[0];
        s_[3] ^= s_[1];
        s_[1] ^= s_[2];
        s_[0] ^= s_[3];
        s_[2] ^= t;
        s_[3] = rotl(s_[3], 45);
        return result;
    }

    // 0 .. n-1 (0 when n is 0).
    int below(int n) { return n <= 0 ? 0 : int(((next() >> 32) * uint64_t(n)) >> 32); }
    int range(int lo, int hi) { return lo + below(hi - lo + 1); }
    bool percent(int p) { return below(100) < p; }

    // An index drawn with the given integer weights (all zero: index 0).
    template <typename Weights>
    int weighted(const Weights& w)
    {
        int total = 0;
        for (int x : w)
            total += std::max(x, 0);
        int r = below(total);
        int i = 0;
        for (int x : w) {
            if (r < std::max(x, 0))
                return i;
            r -= std::max(x, 0);
            ++i;
        }
        return 0;
    }

private:
    static uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    uint64_t s_[4];
};

// ---------------------------------------------------------------------------
// Genres and their feel.

enum Genre : int {
    Basic,
    DancePop,
    Edm,
    Trance,
    MelodicTechno,
    Techno,
    DeepHouse,
    FutureBass,
    Trap,
    AfroHouse,
    Ballad,
    UkGarage,
    Dubstep,
    kGenres
};

enum Layer : int { Bass = 0, Chords = 1, Arp = 2, Melody = 3 };

struct Feel {
    int offbeat;   // weight of the off-beat eighths when a note is added (x10)
    int sixteenth; // weight of the odd sixteenths when a note is added (x10)
    int ghost;     // percent of records that get ghost notes
    int doubles;   // percent of records that get a doubled hit
    int push;      // percent of added moves that push a hit ahead of the beat
};

constexpr Feel kFeel[kGenres] = {
    {10, 4, 10, 2, 15},  // Basic
    {14, 5, 20, 5, 30},  // Dance-pop
    {20, 5, 10, 10, 25}, // EDM
    {14, 12, 15, 12, 15}, // Trance
    {14, 12, 30, 5, 20}, // Melodic Techno
    {16, 12, 35, 5, 20}, // Techno
    {20, 14, 45, 3, 45}, // Deep / Tech House
    {15, 10, 15, 20, 40}, // Future Bass
    {12, 14, 10, 40, 30}, // Trap
    {20, 16, 35, 5, 45}, // Afro House
    {8, 2, 5, 1, 20},    // Ballad
    {20, 18, 45, 8, 50}, // UK Garage
    {10, 10, 10, 35, 25}, // Dubstep
};

// One-bar cells per layer and genre. 'X' accented hit, 'x' hit, 'o' ghost
// hit, 'd' doubled hit, '-' the previous hit sounds on, '.' rest.
using Cells = std::array<std::vector<std::string_view>, kGenres>;

const Cells kBassCells = {{
    {"X---x---X---x---", "X-------x-------", "X-x-X-x-X-x-X-x-", "X--x--x-X--x--x-", "X-----x-X-------",
     "X---x-x-X---x-x-", "X-------x-----x-", "X--x--x---x-x---", "X---X---X---x-x-"},
    {"X-x-X-x-X-x-X-x-", "X.x.X.x.X.x.X.x.", "X--x--x-X--x-x--", "X-----x-X--x-x--", "x.X.x.X.x.X.x.X.",
     "X-xxX-x.X-xxX-x.", "X---x-x-X-x-x-x-", "X-x-..x-X-x-..x-"},
    {"..X...X...X...X.", "..x-..x-..x-..x-", "X.x.X.x.X.x.X.x.", "..XX..XX..XX..XX", "X-x-..x-X-x-..x-",
     "..X.x.X...X.x.X.", "X...X...X...X.x."},
    {".xxx.xxx.xxx.xxx", "..x...x...x...x.", ".xx..xx..xx..xx.", "..xx..xx..xx..xx", ".Xxx.xxx.Xxx.xxx",
     "X.xxx.xxX.xxx.xx", "x.xx.xx.x.xx.xx."},
    {".xxx.xxx.xxx.xxx", "X.xx.xxxX.xx.xxx", "..x.x.x...x.x.x.", ".oxx.oxx.oxx.oxx", "X..x..x.X..x..x.",
     "..xx.x..xx..x.x.", "x.ox.ox.x.ox.oxx"},
    {"..x...x...x...x.", ".xx..xx..xx..xx.", "x.xxx.xxx.xxx.xx", "..X.o.X.o.X.o.X.", "x..x..x.x..x..x.",
     ".x.x.x.x.x.x.x.x", "..xo..xo..xo..xx"},
    {"X..x..x...x.x...", "..X-.x..x.X-.x..", "X-.o..x-..x.o.x.", "x..X..x.....x.x.", "X.o.x..xo.X..x..",
     "..x..xx...x..xx.", "X--o--x-..X-.o.x", "X-..o.x-..xo.x.."},
    {"X-----x-----x---", "X--X--X---X--X--", "X-------X--x--x-", "X-----X-----X-x-", "X-.x-.x-..X-.x-.",
     "X---------x-x---", "X--x--x---------"},
    {"X---------x--x--", "X-----X-------x-", "X--X----x-------", "X-------x--d----", "X------x-x------",
     "X---d-----X--x--", "X-------------x-"},
    {"X--x--x---x--x--", "X..x..x.X..x..x.", "..x-..xx..x-.x.x", "X-.x..x.x-.x..x.", "X..x.x..X..x.x..",
     ".xx..x.x.xx..x.x", "X--x--x-x--x--x-"},
    {"X---------------", "X-------x-------", "X-------x---x---", "X-----x-x-------", "X---x---x-------",
     "X-----------x---", "X-------x-----x-"},
    {"X--x-.x...x.x...", "X..x.x..X...x.x.", "X-..x.x...x.x...", "..x.x..xX...x..x", "X..xx..x.x..x...",
     "X-.o..x.X-.o..x.", "X-..o.x.-.x..x.."},
    {"X-------x-x-----", "X-----d-X-------", "X---x-x-----d-d-", "X-------------x-", "X-d-x---X-----d-",
     "X--x--x-X-------", "X---------x-----"},
}};

const Cells kChordCells = {{
    {"X---------------", "X-------x-------", "X---x---x---x---", "X-----x-----x---", "X-x-x-x-x-x-x-x-",
     "..X-..X-..X-..X-", "X--x--x-X--x--x-", "X-----x-X-----x-"},
    {"X-----x-----x-x-", "X--x-x--X--x-x--", "X---x---X---x-x-", "X-o-x-o-X-o-x-o-", "..X-..x-..X-..x-",
     "X-------x-x-----", "X-x--x--X-x--x--", "X---X---X---X-x-"},
    {"X-------X-------", "..X...X...X...X.", "X--x--x-X--x----", "X-----x-X-----x-", "X---------------",
     "X-x-X-x-X-x-X-x-"},
    {"X---------------", "X-------X-------", "X-xxX-xxX-xxX-xx", "XxxxXxxxXxxxXxxx", "..X-..X-..X-..X-",
     "X--x--x-X--x--x-"},
    {"X---------------", "X-------------x-", "X-----x---------", "X-----------x---", "X---------x-----",
     "X---....X-------"},
    {"X.........X.....", "X.....x.....x...", "X.x...x.....x...", "X-------------x.", "X..x..x....x..x."},
    {"X..x..x...x..x..", "X.x.x..x..x.x..x", "X..X..X....X..x.", "X..X..X.....X...", "Xx..x..x.x..x...",
     "X-.x-.x-..X-.x-."},
    {"X-.X-.X-..X-.X-.", "X--x--x-X--x--x-", "X-x-X-x-x-X-x-X-", "X---------------", "X-------x-x-x-x-",
     "X-.x-.x-..x-.x-."},
    {"X---------------", "X-------X-------", "X-----x---------", "X-------x-----x-"},
    {"X..x..x...x..x..", "X.x..x..x..x..x.", "X.x..x.x..x.x...", "Xx.x..x..x.x..x.", "X--x--x-..x-.x-."},
    {"X---------------", "X-------x-------", "X---x---x---x---", "X-x-x-x-x-x-x-x-", "X-----x-x-------",
     "X-----x-----x---"},
    {"X..x..x.....x...", "Xx..x..x..x..x..", "X-.x..x.X-.x..x.", "X.X-.X..x...x.x.", "X..X..X....X..X."},
    {"X---------------", "X-------X-------", "X-------x-------", "X-----x-----x---", "X---------x-----"},
}};

const Cells kArpCells = {{
    {"x.x.x.x.x.x.x.x.", "xxxxxxxxxxxxxxxx", "x..x..x.x..x..x.", "x.xxx.xxx.xxx.xx", "x...x...x...x...",
     "X.x.x.x.X.x.x.x."},
    {"x.x.x.x.x.x.x.x.", "xxxxxxxxxxxxxxxx", "x.xxx.xxx.xxx.xx", "x.x.xx.xx.x.xx.x", "X.x.X.x.X.x.X.x."},
    {"xxxxxxxxxxxxxxxx", "x.x.x.x.x.x.x.x.", "X.xxX.xxX.xxX.xx", "x.xx.xx.x.xx.xx.", "XxxxXxxxXxxxXxxx"},
    {"XxxxXxxxXxxxXxxx", "xxxxxxxxxxxxxxxx", "x.xxx.xxx.xxx.xx", "X.x.X.x.X.x.X.x.", ".xxx.xxx.xxx.xxx"},
    {"x.xxx.xxx.xxx.xx", "xxxxxxxxxxxxxxxx", "x..x..x.x..x..x.", "x.x.x.x.x.x.x.x.", "XoxoXoxoXoxoXoxo"},
    {"x.x.x.x.x.x.x.x.", ".x.x.x.x.x.x.x.x", "x..x..x..x..x..x", "xxoxxoxxoxxoxxox", "x.xx.xx.x.xx.xx."},
    {"x..x..x...x..x..", "..x...x...x...x.", "x.x..x.x..x.x...", "x...x.x...x.x.x.", "x.xo.x.xo.x.xo.x"},
    {"x.x.x.x.x.x.x.x.", "xxxxxxxxxxxxxxxx", "x..x..x.x..x..x.", "x.xx.x.xx.x.xx.x", "X.xxX.xxX.x.X.x."},
    {"x...x...x...x...", "x..x..x...x..x..", "x.x.x.x.x.x.x.x.", "x.....x.x.....x."},
    {"x..x..x.x..x..x.", "x.xx.x.xx.xx.x.x", ".xx.x.xx.xx.x.xx", "x.x..x.x..x.x..x", "xoxx.xoxxoxx.xox"},
    {"x.x.x.x.x.x.x.x.", "x...x...x...x...", "x-x-x-x-x-x-x-x-", "x--x--x-x--x--x-", "x-x.x-x.x-x.x-x."},
    {"x..x..x...x..x..", "x.x..x.x.x..x.x.", ".x.x..x..x.x..x.", "x.xo.x.x.xo.x.x."},
    {"x.......x.......", "x..x..x.x..x..x.", "xxxxxxxxxxxxxxxx", "x...x...x...x..."},
}};

const Cells kMelodyCells = {{
    {"X---x---x---x---", "X-x-x---x-x-x---", "x-x-x-x-X-------", "X-----x-x---x---", "..x-x-x-X---x---",
     "X---x-x-X-------"},
    {"x.x.x-x.x.x-x---", "X--x--x-x-x-x---", "..x-x-x-X--x-x--", "x-x-x--xX-------", "..x.x.x.X---..x."},
    {"X--x--x-x--x--x-", "X-x-x-x-X-------", "x.x.x.x.X--x----", "X--x--x---x-x---"},
    {"X--x--x-X-x-x---", "X-------x-x-x-x-", "X--x--x-x--x--x-", "x-x-x-x-X-------", "X-xxX-x-X-------"},
    {"X-------x-------", "X-----x-------x-", "x---x-----x-----", "X-----------x-x-"},
    {"x..x..x.........", "X-------x--x----", "x...x...x..x....", ".x...x...x......"},
    {"..x.x..x..x.....", "X--x--x...x.x...", ".x..x..x.x......", "x..x....x.x..x.."},
    {"X--x--x-x-x-x---", "x.x.x.x.X--x--x-", "X-.x-.x-..x-.x-.", "X-x-x-x-X-x-x---"},
    {"x-x-x-x-x-------", "X--x--x-.x-x----", "x.x.x..xx.......", "X-----x-x-x-----"},
    {"X--x--x-..x-x---", "x.x..x.x..x.....", "..x..x..x.x.x...", "X-.x-.x-.x-.x---"},
    {"X-------x---x---", "X-----x-x-------", "x-x-X-------x-x-", "X---x---x-x-x---", "X-----------x-x-"},
    {"x..x..x...x..x..", ".x.x..x.x..x....", "X--x--x-..x.x...", "..x.x..x.x..x..."},
    {"X-------x-------", "X-----x-----x---", "x..x..x.X-------", "X---------x-x-x-"},
}};

const Cells& cellsFor(int layer)
{
    switch (layer) {
    case Bass: return kBassCells;
    case Chords: return kChordCells;
    case Arp: return kArpCells;
    default: return kMelodyCells;
    }
}

// ---------------------------------------------------------------------------
// Bars of step masks.

constexpr uint16_t bit(int s)
{
    return static_cast<uint16_t>(1u << s);
}

bool has(uint16_t m, int s)
{
    return (m >> s) & 1u;
}

PoolBarMasks parseCell(std::string_view cell)
{
    PoolBarMasks m;
    for (int s = 0; s < 16; ++s) {
        switch (cell[s]) {
        case 'X': m.onsets |= bit(s); m.accents |= bit(s); break;
        case 'x': m.onsets |= bit(s); break;
        case 'o': m.onsets |= bit(s); m.ghosts |= bit(s); break;
        case 'd': m.onsets |= bit(s); m.doubles |= bit(s); break;
        default: break;
        }
    }
    // A hit followed by '-' sounds on until the next hit; a run of '-' that
    // ends in a rest means the note simply ends there (no hold flag).
    for (int s = 0; s < 15; ++s) {
        if (!has(m.onsets, s) || cell[s + 1] != '-')
            continue;
        int j = s + 1;
        while (j < 16 && cell[j] == '-')
            ++j;
        if (j == 16 || cell[j] != '.')
            m.holds |= bit(s);
    }
    return m;
}

int count(const PoolBarMasks& m)
{
    return pool::popcount16(m.onsets);
}

void clearStep(PoolBarMasks& m, int s)
{
    const uint16_t keep = static_cast<uint16_t>(~bit(s));
    m.onsets &= keep;
    m.accents &= keep;
    m.holds &= keep;
    m.ghosts &= keep;
    m.doubles &= keep;
}

void addOnset(PoolBarMasks& m, int s, bool ghost)
{
    m.onsets |= bit(s);
    if (ghost) {
        m.ghosts |= bit(s);
        m.accents &= static_cast<uint16_t>(~bit(s));
    }
}

// Metric weight of a step when a note is added (x10): downbeat, half bar,
// beats, off-beat eighths, then sixteenths, shaped by the genre's feel.
int addWeight(int s, const Feel& f)
{
    if (s == 0)
        return 60;
    if (s == 8)
        return 40;
    if (s % 4 == 0)
        return 30;
    if (s % 2 == 0)
        return 2 * f.offbeat;
    return f.sixteenth + (s == 15 || s == 7 ? 6 : 0); // pickups into a beat
}

// Adds one note at a free step, by metric weight.
bool addNote(Random& rng, PoolBarMasks& m, const Feel& f, bool ghostsAllowed)
{
    std::array<int, 16> w{};
    for (int s = 0; s < 16; ++s)
        w[s] = has(m.onsets, s) ? 0 : addWeight(s, f);
    int total = 0;
    for (int x : w)
        total += x;
    if (total == 0)
        return false;
    const int s = rng.weighted(w);
    addOnset(m, s, ghostsAllowed && s % 2 == 1 && rng.percent(50));
    return true;
}

// Removes the weakest-placed note (never the only one, and the downbeat only
// when nothing else is left to remove).
bool removeNote(Random& rng, PoolBarMasks& m, const Feel& f)
{
    if (count(m) <= 1)
        return false;
    std::array<int, 16> w{};
    for (int s = 1; s < 16; ++s)
        if (has(m.onsets, s))
            w[s] = 1200 / addWeight(s, f) + (has(m.ghosts, s) ? 20 : 0) - (has(m.accents, s) ? 10 : 0);
    int total = 0;
    for (int x : w)
        total += std::max(x, 0);
    if (total == 0)
        return false;
    clearStep(m, rng.weighted(w));
    return true;
}

// Pushes a hit on a beat one or two sixteenths ahead (anticipation).
bool pushNote(Random& rng, PoolBarMasks& m)
{
    std::array<int, 16> w{};
    for (int s = 4; s < 16; s += 2)
        if (has(m.onsets, s) && !has(m.onsets, s - 1) && !has(m.onsets, s - 2))
            w[s] = s % 4 == 0 ? 3 : 1;
    int total = 0;
    for (int x : w)
        total += x;
    if (total == 0)
        return false;
    const int s = rng.weighted(w);
    const int to = s - (rng.percent(50) ? 1 : 2);
    const bool accent = has(m.accents, s), hold = has(m.holds, s);
    clearStep(m, s);
    m.onsets |= bit(to);
    if (accent || rng.percent(40))
        m.accents |= bit(to);
    if (hold)
        m.holds |= bit(to);
    return true;
}

// A fill in the last beat of a bar: one to three extra hits on steps 12..15.
void fillEnd(Random& rng, PoolBarMasks& m, bool doublesAllowed)
{
    const int n = rng.range(1, 3);
    for (int k = 0; k < n; ++k) {
        const int s = 12 + rng.below(4);
        m.onsets |= bit(s);
        m.holds &= static_cast<uint16_t>(~bit(s));
        m.ghosts &= static_cast<uint16_t>(~bit(s));
    }
    if (doublesAllowed && rng.percent(35)) {
        const int s = 12 + rng.below(4);
        if (has(m.onsets, s))
            m.doubles |= bit(s);
    }
}

// Adds ghost notes on free sixteenths next to existing hits.
void addGhosts(Random& rng, PoolBarMasks& m)
{
    const int n = rng.range(1, 2);
    for (int k = 0; k < n; ++k) {
        std::array<int, 16> w{};
        for (int s = 1; s < 16; s += 2)
            if (!has(m.onsets, s) && (has(m.onsets, s - 1) || (s < 15 && has(m.onsets, s + 1))))
                w[s] = 1;
        int total = 0;
        for (int x : w)
            total += x;
        if (total == 0)
            return;
        addOnset(m, rng.weighted(w), true);
    }
}

// Turns one hit into a double (two quick hits in one step).
void addDouble(Random& rng, PoolBarMasks& m)
{
    std::array<int, 16> w{};
    for (int s = 0; s < 16; ++s)
        if (has(m.onsets, s) && !has(m.ghosts, s))
            w[s] = s >= 8 ? 3 : 1;
    int total = 0;
    for (int x : w)
        total += x;
    if (total > 0)
        m.doubles |= bit(rng.weighted(w));
}

// ---------------------------------------------------------------------------
// Phrase forms. 'A' repeats the first bar, 'a' is the first bar varied,
// 'B' a second idea, 'b' that idea varied.

struct Form {
    std::string_view letters;
    int weight;
};

std::string_view pickForm(Random& rng, int bars, bool plain)
{
    static const Form k2[] = {{"AA", 20}, {"Aa", 50}, {"AB", 30}};
    static const Form k4[] = {{"AAAa", 30}, {"AaAB", 12}, {"ABAb", 18}, {"AAAB", 15}, {"ABAB", 8}, {"AAAA", 7},
                              {"AaAa", 10}};
    static const Form k8[] = {{"AAAaAAAB", 20}, {"ABAbABAa", 12}, {"AaAbAaAB", 12}, {"AAAaBBBb", 12},
                              {"ABABABAb", 10}, {"AAAAAAAa", 8}, {"AaAaAaAB", 14}, {"AAABAAAb", 12}};
    auto pick = [&](const auto& forms) {
        std::array<int, 8> w{};
        int i = 0;
        for (const Form& f : forms)
            w[i++] = f.weight;
        return forms[rng.weighted(w)].letters;
    };
    if (bars == 1)
        return "A";
    if (plain)
        return bars == 2 ? "Aa" : bars == 4 ? "AAAa" : "AAAaAAAa";
    return bars == 2 ? pick(k2) : bars == 4 ? pick(k4) : pick(k8);
}

// ---------------------------------------------------------------------------
// Rhythms.

struct Rhythm {
    std::array<PoolBarMasks, 8> bars{};
    std::string_view form;
};

struct RecordSpec {
    int layer = 0;
    int genre = 0;
    int bars = 1;
    bool library = false; // source 0: a plain genre pattern with its style
    int bias = 0;         // density steering: notes added (+) or dropped (-) per bar
};

PoolBarMasks pickCell(Random& rng, const RecordSpec& spec)
{
    const auto& list = cellsFor(spec.layer)[spec.genre];
    return parseCell(list[rng.below(int(list.size()))]);
}

// Weights of dropping two or one notes, none, adding one or two, per layer:
// arps and melodies lean sparser than their busiest cells.
constexpr std::array<int, 5> kDensityMoves[4] = {
    {15, 20, 30, 20, 15}, {15, 20, 30, 20, 15}, {20, 24, 30, 16, 10}, {26, 32, 24, 10, 8}};

// Bends a cell towards the record's density and the genre's feel.
void shapeBar(Random& rng, PoolBarMasks& m, const RecordSpec& spec, int moves)
{
    const Feel& f = kFeel[spec.genre];
    // Ghost notes belong to bass lines and arpeggios; chords and melodies
    // only have those their cells were written with.
    const bool ghosts = spec.layer == Bass || spec.layer == Arp;
    int delta = spec.bias;
    if (!spec.library)
        delta += rng.weighted(kDensityMoves[spec.layer]) - 2;
    for (int k = 0; k < moves; ++k) {
        if (rng.percent(f.push))
            pushNote(rng, m);
    }
    for (; delta > 0; --delta)
        addNote(rng, m, f, ghosts);
    for (; delta < 0; ++delta)
        removeNote(rng, m, f);
    if (!spec.library && ghosts && rng.percent(f.ghost))
        addGhosts(rng, m);
}

void varyBar(Random& rng, PoolBarMasks& m, const RecordSpec& spec)
{
    const Feel& f = kFeel[spec.genre];
    const bool doubles = spec.layer != Chords && rng.percent(f.doubles + 20);
    switch (rng.below(4)) {
    case 0:
    case 1: fillEnd(rng, m, doubles); break;
    case 2:
        if (!pushNote(rng, m))
            fillEnd(rng, m, doubles);
        break;
    default:
        removeNote(rng, m, f);
        addNote(rng, m, f, spec.layer == Bass || spec.layer == Arp);
        break;
    }
}

Rhythm makeRhythm(Random& rng, const RecordSpec& spec)
{
    Rhythm r;
    r.form = pickForm(rng, spec.bars, spec.library);
    const int moves = spec.library ? 0 : rng.range(0, 2);
    PoolBarMasks a = pickCell(rng, spec);
    shapeBar(rng, a, spec, moves);
    PoolBarMasks b = pickCell(rng, spec);
    shapeBar(rng, b, spec, moves + 1);
    for (int i = 0; i < spec.bars; ++i) {
        const char letter = r.form[i];
        PoolBarMasks m = (letter == 'A' || letter == 'a') ? a : b;
        if (letter == 'a' || letter == 'b')
            varyBar(rng, m, spec);
        r.bars[i] = m;
    }
    // Doubles where the genre uses them (rolls, stutters), never in chords.
    if (spec.layer != Chords && !spec.library && rng.percent(kFeel[spec.genre].doubles)) {
        const int i = spec.bars - 1 - rng.below(std::min(spec.bars, 2));
        addDouble(rng, r.bars[i]);
    }
    return r;
}

void tidyFlags(std::array<PoolBarMasks, 8>& bars, int n, int layer)
{
    for (int i = 0; i < 8; ++i) {
        PoolBarMasks& m = bars[i];
        if (i >= n) {
            m = {};
            continue;
        }
        m.accents &= m.onsets;
        m.holds &= m.onsets;
        m.ghosts &= m.onsets;
        m.doubles &= m.onsets;
        m.accents &= static_cast<uint16_t>(~m.ghosts);
        if (layer == Chords)
            m.doubles = 0;
    }
}

int totalOnsets(const std::array<PoolBarMasks, 8>& bars, int n)
{
    int total = 0;
    for (int i = 0; i < n; ++i)
        total += count(bars[i]);
    return total;
}

// One degree per onset can hold at most 124 values: thin the weakest notes
// of the last bars until it fits.
void capOnsets(Random& rng, std::array<PoolBarMasks, 8>& bars, int n, int limit, const Feel& f)
{
    int i = n - 1;
    while (totalOnsets(bars, n) > limit) {
        removeNote(rng, bars[i], f);
        i = i == 0 ? n - 1 : i - 1;
    }
}

// ---------------------------------------------------------------------------
// Bass degrees: scale steps from the root of the sounding chord.

// Degree choices and their weights by position; genres pick a family.
enum BassFamily { RootFifth, Octaves, Pedal, Funk, Sub, kBassFamilies };

constexpr BassFamily kBassFamily[kGenres] = {RootFifth, Octaves, Pedal, Pedal, Pedal, Pedal, Funk,
                                              Sub,       Sub,     Funk,  RootFifth, Funk, Sub};

struct DegreeWeights {
    std::array<int8_t, 8> degree;
    std::array<int, 8> weight;
};

// [family][position]: 0 downbeat, 1 other beats, 2 off-beat eighths, 3 sixteenths.
constexpr DegreeWeights kBassWeights[kBassFamilies][4] = {
    // Root and fifth: the fifth and the third on the weaker beats.
    {{{0, 4, 7, -3, 0, 0, 0, 0}, {90, 4, 4, 2}},
     {{0, 4, 7, 2, -3, 5, 0, 0}, {40, 30, 10, 8, 8, 4}},
     {{0, 4, 7, 2, 1, -1, 0, 0}, {40, 20, 12, 10, 8, 10}},
     {{0, 1, -1, 2, 4, 0, 0, 0}, {40, 15, 15, 15, 15}}},
    // Octaves: the disco and pop bounce between root and octave.
    {{{0, -7, 0, 0, 0, 0, 0, 0}, {92, 8}},
     {{0, 7, 4, 0, 0, 0, 0, 0}, {70, 20, 10}},
     {{7, 0, 4, 0, 0, 0, 0, 0}, {60, 30, 10}},
     {{7, 0, 4, 6, 0, 0, 0, 0}, {40, 40, 10, 10}}},
    // Pedal: a driving root with the odd octave or fifth.
    {{{0, 0, 0, 0, 0, 0, 0, 0}, {100}},
     {{0, 7, 4, 0, 0, 0, 0, 0}, {85, 10, 5}},
     {{0, 7, 4, 0, 0, 0, 0, 0}, {80, 14, 6}},
     {{0, 7, 4, -1, 0, 0, 0, 0}, {78, 12, 6, 4}}},
    // Funk: roots with ghosted octaves, sevenths and fourths in between.
    {{{0, 0, 0, 0, 0, 0, 0, 0}, {100}},
     {{0, 7, 4, 6, 3, -3, 0, 0}, {50, 14, 12, 10, 6, 8}},
     {{0, 7, 6, 4, 3, 2, 0, 0}, {40, 20, 12, 12, 8, 8}},
     {{7, 0, 6, 4, -1, 2, 0, 0}, {28, 30, 12, 10, 10, 10}}},
    // Sub: long roots that jump an octave or drop to the fifth.
    {{{0, -7, 0, 0, 0, 0, 0, 0}, {88, 12}},
     {{0, 7, -7, 4, -3, 0, 0, 0}, {60, 14, 10, 10, 6}},
     {{0, 7, 4, -3, 2, 0, 0, 0}, {54, 18, 12, 8, 8}},
     {{0, 7, -1, 1, 4, 0, 0, 0}, {50, 20, 10, 10, 10}}},
};

int positionClass(int step)
{
    return step == 0 ? 0 : step % 4 == 0 ? 1 : step % 2 == 0 ? 2 : 3;
}

int8_t drawDegree(Random& rng, const DegreeWeights& w)
{
    return w.degree[rng.weighted(w.weight)];
}

std::vector<int8_t> bassDegrees(Random& rng, const Rhythm& r, const RecordSpec& spec)
{
    const BassFamily family = kBassFamily[spec.genre];
    const int n = spec.bars;
    std::array<std::vector<int8_t>, 8> perBar;
    std::vector<int8_t> a, b;
    for (int i = 0; i < n; ++i) {
        const char letter = r.form[i];
        std::vector<int8_t>& motif = (letter == 'A' || letter == 'a') ? a : b;
        std::vector<int8_t> line;
        const int notes = count(r.bars[i]);
        int k = 0;
        for (int s = 0; s < 16; ++s) {
            if (!has(r.bars[i].onsets, s))
                continue;
            int8_t d;
            // A repeated bar keeps its motif where the rhythm allows.
            if (letter != 'a' && letter != 'b' && k < int(motif.size()) && !rng.percent(8))
                d = motif[k];
            else if (has(r.bars[i].ghosts, s) && family != Pedal)
                d = rng.percent(60) ? 7 : 0;
            else
                d = drawDegree(rng, kBassWeights[family][positionClass(s)]);
            // The last note of a bar that ends late leads into the next bar.
            if (k == notes - 1 && s >= 12 && notes > 1 && rng.percent(family == Pedal ? 15 : 45)) {
                static constexpr int8_t approach[] = {-1, 1, 6, 4, -2, 2};
                d = approach[rng.below(6)];
            }
            line.push_back(d);
            ++k;
        }
        if (motif.empty())
            motif = line;
        perBar[i] = line;
    }
    std::vector<int8_t> out;
    for (int i = 0; i < n; ++i)
        out.insert(out.end(), perBar[i].begin(), perBar[i].end());
    return out;
}

// ---------------------------------------------------------------------------
// Arp degrees: chord-tone indices, 0 the lowest tone.

enum ArpOrder { Up, Down, UpDown, DownUp, Broken, PedalTone, Converge, Walk, kArpOrders };

constexpr std::array<int, kArpOrders> kArpOrderWeights[kGenres] = {
    {30, 15, 20, 8, 15, 4, 4, 4},  {28, 14, 20, 8, 12, 8, 5, 5},  {32, 18, 20, 10, 6, 6, 4, 4},
    {34, 14, 26, 10, 4, 6, 3, 3},  {18, 10, 18, 8, 10, 16, 6, 14}, {12, 8, 12, 6, 8, 32, 4, 18},
    {14, 10, 14, 8, 14, 14, 6, 20}, {22, 14, 24, 12, 10, 4, 6, 8}, {18, 18, 14, 10, 10, 10, 6, 14},
    {14, 10, 14, 8, 18, 12, 6, 18}, {20, 10, 18, 6, 34, 4, 4, 4},  {14, 10, 14, 8, 14, 14, 6, 20},
    {16, 16, 14, 10, 8, 18, 6, 12},
};

// The order's index at position k of a cycle over tones base .. base + span - 1.
int arpIndex(ArpOrder order, int k, int span, Random& rng, int& walk)
{
    switch (order) {
    case Up: return k % span;
    case Down: return span - 1 - k % span;
    case UpDown: {
        const int period = std::max(2 * span - 2, 1);
        const int p = k % period;
        return p < span ? p : period - p;
    }
    case DownUp: {
        const int period = std::max(2 * span - 2, 1);
        const int p = k % period;
        return span - 1 - (p < span ? p : period - p);
    }
    case Broken: {
        // 0 2 1 2, then the same a tone higher: the broken-chord figure.
        static constexpr int figure[] = {0, 2, 1, 2};
        return std::min(figure[k % 4] + (k / 4) % std::max(span - 2, 1), span - 1);
    }
    case PedalTone: return k % 2 == 0 ? 0 : 1 + (k / 2) % std::max(span - 1, 1);
    case Converge: {
        const int p = k % span;
        return p % 2 == 0 ? p / 2 : span - 1 - p / 2;
    }
    default: {
        const int move = rng.weighted(std::array<int, 5>{10, 30, 10, 30, 10}) - 2;
        walk = std::clamp(walk + (move == 0 ? 1 : move), 0, span - 1);
        return walk;
    }
    }
}

std::vector<int8_t> arpDegrees(Random& rng, const Rhythm& r, const RecordSpec& spec)
{
    const ArpOrder order = ArpOrder(rng.weighted(kArpOrderWeights[spec.genre]));
    const int span = rng.weighted(std::array<int, 8>{0, 0, 4, 30, 26, 14, 14, 12}) + 1; // 3..8 tones
    int base = rng.weighted(std::array<int, 4>{60, 20, 14, 6});
    base = std::min(base, 12 - span);
    const bool restartEachBar = rng.percent(65);
    std::vector<int8_t> out;
    int k = 0, walk = 0;
    for (int i = 0; i < spec.bars; ++i) {
        if (restartEachBar) {
            k = 0;
            walk = 0;
        }
        // A second idea or a varied bar moves the figure to another inversion.
        const char letter = r.form[i];
        const int shift = (letter == 'B' || letter == 'b') ? 1 : 0;
        for (int s = 0; s < 16; ++s) {
            if (!has(r.bars[i].onsets, s))
                continue;
            const int idx = base + shift + arpIndex(order, k++, span, rng, walk);
            out.push_back(static_cast<int8_t>(std::clamp(idx, 0, 11)));
        }
    }
    return out;
}

// ---------------------------------------------------------------------------
// Melody degrees: scale degrees from the tonic, -5..12.

struct MelodyStyle {
    int repeat; // percent of repeated notes
    int leap;   // percent of leaps (a third or more)
    int low, high;
};

constexpr MelodyStyle kMelodyStyle[kGenres] = {
    {12, 18, -3, 9}, {14, 22, -3, 10}, {12, 28, -3, 11}, {10, 26, -2, 12}, {20, 18, -3, 9},
    {34, 14, -3, 7}, {22, 20, -3, 9},  {14, 28, -3, 11}, {30, 18, -5, 7}, {20, 22, -3, 9},
    {8, 16, -5, 12}, {20, 24, -3, 9},  {26, 20, -5, 7},
};

bool stable(int d)
{
    const int m = ((d % 7) + 7) % 7;
    return m == 0 || m == 2 || m == 4;
}

int nearestStable(int d, int lo, int hi)
{
    for (int k = 0; k < 4; ++k) {
        if (d - k >= lo && stable(d - k))
            return d - k;
        if (d + k <= hi && stable(d + k))
            return d + k;
    }
    return 0;
}

// One melodic line over `notes` onsets from `start`, shaped by a contour:
// 0 arch, 1 rising, 2 falling, 3 wave.
std::vector<int8_t> melodyLine(Random& rng, int notes, int start, int contour, const MelodyStyle& st)
{
    std::vector<int8_t> line;
    int d = start, lastMove = 0;
    for (int k = 0; k < notes; ++k) {
        if (k > 0) {
            // Direction from the contour's plan for this point of the line.
            int up;
            const int pos = notes > 1 ? 100 * k / (notes - 1) : 0;
            switch (contour) {
            case 0: up = pos < 55 ? 70 : 30; break;
            case 1: up = 68; break;
            case 2: up = 32; break;
            default: up = (pos / 25) % 2 == 0 ? 66 : 34; break;
            }
            int move;
            if (std::abs(lastMove) >= 3) {
                move = lastMove > 0 ? -1 : 1; // a leap is answered by a step back
            } else if (rng.percent(st.repeat)) {
                move = 0;
            } else {
                const int size = rng.percent(st.leap) ? rng.weighted(std::array<int, 6>{0, 0, 40, 26, 22, 12}) : 1;
                move = rng.percent(up) ? size : -size;
            }
            if (d + move > st.high || d + move < st.low)
                move = -move;
            d = std::clamp(d + move, st.low, st.high);
            lastMove = move;
        }
        line.push_back(static_cast<int8_t>(d));
    }
    return line;
}

std::vector<int8_t> melodyDegrees(Random& rng, const Rhythm& r, const RecordSpec& spec)
{
    const MelodyStyle& st = kMelodyStyle[spec.genre];
    static constexpr int kStarts[] = {0, 2, 4, 7, -3, 1, 5};
    int start = kStarts[rng.weighted(std::array<int, 7>{30, 20, 24, 10, 6, 5, 5})];
    start = std::clamp(start, st.low, st.high);
    const int contour = rng.below(4);

    std::vector<int8_t> a, b, out;
    int sequence = 0; // a repeated motif may move up or down the scale
    if (rng.percent(30))
        sequence = rng.percent(50) ? 1 : -1;
    int repeats = 0;
    for (int i = 0; i < spec.bars; ++i) {
        const char letter = r.form[i];
        const int notes = count(r.bars[i]);
        std::vector<int8_t> line;
        if (letter == 'A' && !a.empty() && int(a.size()) == notes) {
            ++repeats;
            const int t = sequence * (repeats % 3);
            for (int8_t d : a)
                line.push_back(static_cast<int8_t>(std::clamp(d + t, st.low, st.high)));
        } else if ((letter == 'a' || letter == 'b') && !(letter == 'a' ? a : b).empty()) {
            // The varied bar answers its model: same opening, new ending.
            const std::vector<int8_t>& model = letter == 'a' ? a : b;
            const int keep = std::min<int>(int(model.size()) / 2, notes);
            line.assign(model.begin(), model.begin() + keep);
            const int from = line.empty() ? start : line.back();
            std::vector<int8_t> rest = melodyLine(rng, notes - keep + 1, from, rng.below(4), st);
            line.insert(line.end(), rest.begin() + 1, rest.end());
        } else {
            const int from = out.empty() ? start : out.back();
            line = melodyLine(rng, notes, from, letter == 'B' ? (contour + 2) % 4 : contour, st);
            if (letter == 'B' && b.empty())
                b = line;
        }
        if (i == 0)
            a = line;
        out.insert(out.end(), line.begin(), line.end());
    }
    // The phrase ends on a tone of the tonic chord.
    if (!out.empty())
        out.back() = static_cast<int8_t>(nearestStable(out.back(), st.low, st.high));
    return out;
}

// ---------------------------------------------------------------------------
// Chord lists: (root above the tonic, chord type, length in beats) triples.

enum Quality { Maj, Min, Dom, Dim, Pow };

struct ProgressionChord {
    int root;
    Quality quality;
};

// A progression in the mode its chords are drawn from: every chord's tones,
// whatever its colour, lie in that mode above the tonic.
struct Progression {
    std::array<ProgressionChord, 4> chords;
    int size;
    bool minor;
    theory::ScaleId mode;
};

using theory::kScaleAeolian;
using theory::kScaleDorian;
using theory::kScaleHarmonicMinor;
using theory::kScaleIonian;
using theory::kScaleMixolydian;

constexpr Progression kProgressions[] = {
    // Major keys.
    {{{{0, Maj}, {7, Maj}, {9, Min}, {5, Maj}}}, 4, false, kScaleIonian},       // I V vi IV
    {{{{0, Maj}, {9, Min}, {5, Maj}, {7, Maj}}}, 4, false, kScaleIonian},       // I vi IV V
    {{{{9, Min}, {5, Maj}, {0, Maj}, {7, Maj}}}, 4, false, kScaleIonian},       // vi IV I V
    {{{{0, Maj}, {5, Maj}, {7, Maj}, {5, Maj}}}, 4, false, kScaleIonian},       // I IV V IV
    {{{{2, Min}, {7, Dom}, {0, Maj}, {0, Maj}}}, 4, false, kScaleIonian},       // ii V I I
    {{{{5, Maj}, {7, Maj}, {4, Min}, {9, Min}}}, 4, false, kScaleIonian},       // IV V iii vi
    {{{{0, Maj}, {5, Maj}, {9, Min}, {7, Maj}}}, 4, false, kScaleIonian},       // I IV vi V
    {{{{0, Maj}, {10, Maj}, {5, Maj}, {0, Maj}}}, 4, false, kScaleMixolydian},  // I bVII IV I
    {{{{0, Maj}, {4, Min}, {5, Maj}, {7, Dom}}}, 4, false, kScaleIonian},       // I iii IV V7
    {{{{5, Maj}, {0, Maj}, {7, Maj}, {9, Min}}}, 4, false, kScaleIonian},       // IV I V vi
    {{{{0, Maj}, {5, Maj}}}, 2, false, kScaleIonian},                           // I IV
    {{{{0, Maj}, {7, Maj}}}, 2, false, kScaleIonian},                           // I V
    // Minor keys.
    {{{{0, Min}, {8, Maj}, {3, Maj}, {10, Maj}}}, 4, true, kScaleAeolian},      // i VI III VII
    {{{{0, Min}, {5, Min}, {7, Min}, {0, Min}}}, 4, true, kScaleAeolian},       // i iv v i
    {{{{0, Min}, {10, Maj}, {8, Maj}, {10, Maj}}}, 4, true, kScaleAeolian},     // i VII VI VII
    {{{{0, Min}, {5, Min}, {8, Maj}, {7, Dom}}}, 4, true, kScaleHarmonicMinor}, // i iv VI V7
    {{{{0, Min}, {8, Maj}, {5, Min}, {7, Min}}}, 4, true, kScaleAeolian},       // i VI iv v
    {{{{8, Maj}, {10, Maj}, {0, Min}, {0, Min}}}, 4, true, kScaleAeolian},      // VI VII i i
    {{{{0, Min}, {3, Maj}, {10, Maj}, {8, Maj}}}, 4, true, kScaleAeolian},      // i III VII VI
    {{{{0, Min}, {7, Min}, {8, Maj}, {5, Min}}}, 4, true, kScaleAeolian},       // i v VI iv
    {{{{0, Min}, {5, Maj}}}, 2, true, kScaleDorian},                            // i IV (Dorian)
    {{{{0, Min}, {10, Maj}}}, 2, true, kScaleAeolian},                          // i VII
    {{{{0, Min}, {2, Dim}, {7, Dom}, {0, Min}}}, 4, true, kScaleHarmonicMinor}, // i ii° V7 i
    {{{{0, Min}, {8, Maj}}}, 2, true, kScaleAeolian},                           // i VI
};
constexpr int kNumProgressions = int(sizeof(kProgressions) / sizeof(kProgressions[0]));

// Chord types (indices of the chord-type table) per quality and genre
// colour: plain triads, sevenths, added tones, suspensions, open fifths.
struct Colour {
    std::array<uint8_t, 6> major, minor, dominant;
    std::array<int, 6> weight;
};

constexpr Colour kColours[kGenres] = {
    {{0, 0, 8, 20, 5, 18}, {1, 1, 10, 21, 1, 19}, {0, 9, 9, 14, 0, 0}, {50, 20, 10, 8, 6, 6}},      // Basic
    {{0, 20, 5, 4, 8, 0}, {1, 21, 10, 1, 1, 1}, {0, 9, 14, 0, 0, 0}, {40, 20, 14, 10, 8, 8}},       // Dance-pop
    {{0, 4, 5, 20, 0, 6}, {1, 21, 1, 4, 1, 6}, {0, 5, 14, 0, 0, 0}, {40, 18, 16, 12, 8, 6}},        // EDM
    {{0, 4, 5, 20, 0, 8}, {1, 21, 4, 1, 10, 1}, {0, 5, 9, 0, 0, 0}, {40, 20, 14, 12, 8, 6}},        // Trance
    {{4, 0, 41, 8, 40, 20}, {1, 39, 27, 10, 40, 41}, {14, 5, 0, 0, 0, 0}, {22, 20, 16, 16, 14, 12}}, // Melodic Techno
    {{0, 6, 4, 40, 0, 6}, {1, 6, 10, 39, 1, 40}, {0, 6, 14, 0, 0, 0}, {30, 26, 14, 12, 10, 8}},      // Techno
    {{8, 25, 20, 22, 18, 8}, {10, 27, 29, 21, 10, 39}, {9, 26, 14, 31, 9, 9}, {26, 22, 16, 14, 12, 10}}, // Deep House
    {{8, 20, 25, 22, 4, 0}, {10, 27, 21, 1, 39, 10}, {9, 26, 14, 0, 0, 0}, {26, 22, 18, 14, 10, 10}},  // Future Bass
    {{0, 8, 0, 20, 0, 0}, {1, 10, 1, 21, 1, 1}, {0, 9, 33, 0, 0, 0}, {44, 24, 14, 10, 4, 4}},         // Trap
    {{8, 0, 25, 20, 18, 8}, {10, 1, 27, 21, 10, 24}, {9, 26, 14, 0, 0, 0}, {28, 22, 16, 14, 10, 10}},  // Afro House
    {{0, 20, 8, 5, 22, 0}, {1, 21, 10, 1, 1, 19}, {0, 9, 14, 0, 0, 0}, {40, 20, 14, 10, 8, 8}},       // Ballad
    {{8, 25, 0, 20, 18, 8}, {10, 27, 1, 29, 10, 21}, {9, 26, 33, 14, 9, 9}, {28, 22, 16, 14, 10, 10}}, // UK Garage
    {{6, 0, 6, 5, 0, 6}, {1, 6, 1, 10, 6, 1}, {6, 0, 9, 0, 0, 0}, {36, 24, 14, 10, 8, 8}},            // Dubstep
};

// The chord types a quality may take in a genre, with their weights: the
// genre's colours for major and minor chords, its first three dominant
// colours (the third takes the weight of the rest), both diminished
// sevenths' triad and half-diminished form, the open fifth.
struct Choices {
    std::array<uint8_t, 6> types;
    std::array<int, 6> weight;
};

Choices choicesFor(Quality q, int genre)
{
    const Colour& c = kColours[genre];
    switch (q) {
    case Maj: return {c.major, c.weight};
    case Min: return {c.minor, c.weight};
    case Dom: {
        const uint8_t last = c.dominant[2];
        return {{c.dominant[0], c.dominant[1], last, last, last, last}, c.weight};
    }
    case Dim: return {{theory::kChordDiminished, theory::kChordHalfDiminished, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0}};
    default: return {{theory::kChordPower, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0}};
    }
}

// The plain chord of a quality, which every progression's mode holds.
uint8_t plainType(Quality q)
{
    switch (q) {
    case Maj: return theory::kChordMajor;
    case Min: return theory::kChordMinor;
    case Dom: return theory::kChordDominant7;
    case Dim: return theory::kChordDiminished;
    default: return theory::kChordPower;
    }
}

// True when the chord's tones (root above the tonic) all lie in the mode.
bool fitsMode(int root, uint8_t type, uint16_t mode)
{
    return (theory::chordMask(root, type) & ~mode) == 0;
}

// The record's favourite colour of a quality, whatever the chord.
uint8_t favouriteColour(Random& rng, Quality q, int genre)
{
    const Choices c = choicesFor(q, genre);
    return c.types[rng.weighted(c.weight)];
}

// The colour of one chord: the record's favourite where it fits the mode (70
// percent), else one of the genre's colours that fit, by weight.
uint8_t chordType(Random& rng, Quality q, int genre, int root, uint16_t mode, uint8_t favourite)
{
    if (favourite != 255 && fitsMode(root, favourite, mode) && rng.percent(70))
        return favourite;
    Choices c = choicesFor(q, genre);
    int total = 0;
    for (size_t i = 0; i < c.types.size(); ++i) {
        if (!fitsMode(root, c.types[i], mode))
            c.weight[i] = 0;
        total += c.weight[i];
    }
    return total > 0 ? c.types[rng.weighted(c.weight)] : plainType(q);
}

// Weights of the harmonic rhythm by genre: two chords a bar, one a bar, one
// every two bars, one every four bars.
constexpr std::array<int, 4> kHarmonicRhythm[kGenres] = {
    {20, 60, 20, 0}, {25, 60, 15, 0}, {10, 60, 25, 5}, {5, 50, 35, 10}, {0, 30, 40, 30}, {0, 20, 40, 40},
    {15, 55, 25, 5}, {20, 60, 20, 0}, {5, 55, 30, 10}, {10, 55, 30, 5}, {25, 55, 20, 0}, {15, 60, 25, 0},
    {5, 50, 35, 10},
};

// Lengths in beats of the chords of one record, adding up to bars x 4.
std::vector<int> chordLengths(Random& rng, const RecordSpec& spec)
{
    const int beats = spec.bars * 4;
    const int rate = rng.weighted(kHarmonicRhythm[spec.genre]);
    int span = rate == 0 ? 2 : rate == 1 ? 4 : rate == 2 ? 8 : 16;
    span = std::min(span, beats);
    while (beats / span > 8)
        span *= 2;
    std::vector<int> lengths(beats / span, span);
    if (lengths.size() == 1 && beats >= 4 && spec.genre != Techno && rng.percent(35)) {
        // A lone chord sometimes gives way to a second one late in the record.
        const int first = beats == 4 ? (rng.percent(50) ? 2 : 3) : beats * 3 / 4;
        lengths = {first, beats - first};
    } else if (lengths.size() >= 2 && span >= 4 && rng.percent(12)) {
        // A push: the next chord arrives a beat early.
        const int i = rng.below(int(lengths.size()) - 1);
        lengths[i] -= 1;
        lengths[i + 1] += 1;
    }
    return lengths;
}

std::vector<int8_t> chordList(Random& rng, const RecordSpec& spec, const std::vector<int>& lengths)
{
    // Minor-key progressions suit the darker genres more often.
    const bool darkGenre = spec.genre == Techno || spec.genre == MelodicTechno || spec.genre == Trap
                           || spec.genre == Dubstep || spec.genre == DeepHouse || spec.genre == UkGarage;
    const bool minor = rng.percent(darkGenre ? 75 : 45);
    std::array<int, kNumProgressions> w{};
    for (int i = 0; i < kNumProgressions; ++i)
        w[i] = kProgressions[i].minor == minor ? (kProgressions[i].size == 4 ? 10 : 6) : 0;
    const Progression& p = kProgressions[rng.weighted(w)];
    const uint16_t mode = theory::scaleMask(0, p.mode);
    const uint8_t favouriteMajor = favouriteColour(rng, Maj, spec.genre);
    const uint8_t favouriteMinor = favouriteColour(rng, Min, spec.genre);
    const int offset = rng.percent(15) ? rng.below(p.size) : 0; // start inside the progression
    std::vector<int8_t> out;
    for (size_t i = 0; i < lengths.size(); ++i) {
        const ProgressionChord c = p.chords[(i + offset) % p.size];
        Quality q = c.quality;
        // Open fifths in the hard genres, where the fifth is in the mode.
        if ((spec.genre == Dubstep || spec.genre == Techno) && rng.percent(20)
            && fitsMode(c.root, theory::kChordPower, mode))
            q = Pow;
        const uint8_t favourite = q == Maj ? favouriteMajor : q == Min ? favouriteMinor : 255;
        out.push_back(static_cast<int8_t>(c.root));
        out.push_back(static_cast<int8_t>(chordType(rng, q, spec.genre, c.root, mode, favourite)));
        out.push_back(static_cast<int8_t>(lengths[i]));
    }
    return out;
}

// Every chord begins with a hit: force an accented onset on each chord start.
void markChordStarts(std::array<PoolBarMasks, 8>& bars, const std::vector<int>& lengths)
{
    int beat = 0;
    for (int len : lengths) {
        const int bar = beat / 4, step = (beat % 4) * 4;
        bars[bar].onsets |= bit(step);
        bars[bar].accents |= bit(step);
        bars[bar].ghosts &= static_cast<uint16_t>(~bit(step));
        beat += len;
    }
}

// ---------------------------------------------------------------------------
// Records.

PoolEntry makeRecord(Random& rng, const RecordSpec& spec)
{
    PoolEntry e;
    e.role = static_cast<uint8_t>(spec.layer);
    e.bars = static_cast<uint8_t>(spec.bars);
    e.source = spec.library ? 0 : 1;
    e.style = spec.library ? static_cast<uint8_t>(spec.genre + 1) : 0;

    Rhythm r = makeRhythm(rng, spec);
    std::vector<int> lengths;
    if (spec.layer == Chords) {
        lengths = chordLengths(rng, spec);
        markChordStarts(r.bars, lengths);
    }
    tidyFlags(r.bars, spec.bars, spec.layer);
    if (spec.layer != Chords)
        capOnsets(rng, r.bars, spec.bars, 124, kFeel[spec.genre]);
    e.masks = r.bars;

    switch (spec.layer) {
    case Bass: e.degrees = bassDegrees(rng, r, spec); break;
    case Chords: e.degrees = chordList(rng, spec, lengths); break;
    case Arp: e.degrees = arpDegrees(rng, r, spec); break;
    default: e.degrees = melodyDegrees(rng, r, spec); break;
    }
    pool::finalizeEntry(e);
    return e;
}

uint64_t recordHash(const PoolEntry& e)
{
    uint64_t h = mix(e.role, e.bars);
    for (int i = 0; i < e.bars; ++i) {
        const PoolBarMasks& m = e.masks[i];
        h = mix(h, uint64_t(m.onsets) | uint64_t(m.accents) << 16 | uint64_t(m.holds) << 32
                       | uint64_t(m.ghosts) << 48);
        h = mix(h, m.doubles);
    }
    for (int8_t d : e.degrees)
        h = mix(h, uint8_t(d));
    return mix(h, e.degrees.size());
}

// The record counts of the block: bar lengths per layer, and how many
// records of each layer are plain genre patterns (source 0).
constexpr int kBarSplit[4][4] = {{10319, 13117, 13404, 13160},
                                 {3972, 12084, 18611, 15333},
                                 {12824, 12457, 12366, 12353},
                                 {10870, 13443, 13192, 12495}};
constexpr int kLibraryRecords[4] = {770, 770, 769, 769};
constexpr int kPerLayer = 50'000;

// Bytes of everything but the degrees: header, trailer, record heads, masks.
constexpr uint64_t fixedBytes()
{
    uint64_t total = pool::kPoolHeaderSize + pool::kPoolTrailerSize + 8ull * 4 * kPerLayer;
    for (const auto& split : kBarSplit)
        total += 10ull * (split[0] + 2ull * split[1] + 4ull * split[2] + 8ull * split[3]);
    return total;
}

// The degree total of the block. The Bass, Chords and Arp take what their
// records need; the Melody is steered to take the rest.
constexpr int64_t kDegreeBudget = int64_t(kPoolBlockSize - fixedBytes());

struct LayerPlan {
    std::vector<int> bars;
    std::vector<bool> library;
    std::vector<int> genre;
};

LayerPlan planLayer(Random& rng, int layer)
{
    LayerPlan plan;
    static constexpr int kLengths[4] = {1, 2, 4, 8};
    for (int k = 0; k < 4; ++k)
        plan.bars.insert(plan.bars.end(), kBarSplit[layer][k], kLengths[k]);
    plan.library.assign(kPerLayer, false);
    std::fill(plan.library.begin(), plan.library.begin() + kLibraryRecords[layer], true);
    // Shuffle both so that lengths and plain patterns spread over the list.
    for (int i = kPerLayer - 1; i > 0; --i) {
        std::swap(plan.bars[i], plan.bars[rng.below(i + 1)]);
        const int j = rng.below(i + 1);
        const bool t = plan.library[i];
        plan.library[i] = plan.library[j];
        plan.library[j] = t;
    }
    plan.genre.resize(kPerLayer);
    int libraryGenre = 0;
    for (int i = 0; i < kPerLayer; ++i)
        plan.genre[i] = plan.library[i] ? (libraryGenre++ % kGenres) : rng.below(kGenres);
    return plan;
}

int barsOfLayer(int layer)
{
    return kBarSplit[layer][0] + 2 * kBarSplit[layer][1] + 4 * kBarSplit[layer][2] + 8 * kBarSplit[layer][3];
}

// Changes the onset count of a finished record by one, keeping it musical:
// drops its latest note off the beat, or adds a passing note on a free step
// between two notes.
bool adjustRecord(PoolEntry& e, int direction)
{
    const int total = pool::countOnsets(e);
    // Index into the degrees of the onset at (bar, step), or of the next one.
    auto degreeIndex = [&](int bar, int step) {
        int index = 0;
        for (int b = 0; b < bar; ++b)
            index += count(e.masks[b]);
        for (int t = 0; t < step; ++t)
            index += has(e.masks[bar].onsets, t);
        return index;
    };
    for (int i = e.bars - 1; i >= 0; --i) {
        for (int s = 15; s > 0; --s) {
            const bool onset = has(e.masks[i].onsets, s);
            if (direction < 0) {
                if (!onset || s % 4 == 0 || total <= 2 || count(e.masks[i]) <= 1)
                    continue;
                const int index = degreeIndex(i, s);
                clearStep(e.masks[i], s);
                e.degrees.erase(e.degrees.begin() + index);
                return true;
            }
            if (onset || s % 2 == 0 || total >= 124)
                continue;
            const int index = degreeIndex(i, s);
            if (index == 0 || index >= total)
                continue;
            const int prev = e.degrees[index - 1], next = e.degrees[index];
            e.masks[i].onsets |= bit(s);
            e.degrees.insert(e.degrees.begin() + index, static_cast<int8_t>((prev + next) / 2));
            return true;
        }
    }
    return false;
}

} // namespace

pool::PoolIndex generatePool()
{
    pool::PoolIndex index;
    std::unordered_set<uint64_t> seen;
    seen.reserve(4 * kPerLayer);
    int64_t degreesSoFar = 0;

    for (int layer = 0; layer < 4; ++layer) {
        Random planRng(mix(kSeed, 0x504C414E + layer));
        const LayerPlan plan = planLayer(planRng, layer);
        pool::PoolList& list = index.layers[layer];
        list.reserve(kPerLayer);

        const int64_t target = layer == Melody ? kDegreeBudget - degreesSoFar : 0;
        int64_t layerDegrees = 0;
        int64_t barsDone = 0;
        const int64_t layerBars = barsOfLayer(layer);

        for (int i = 0; i < kPerLayer; ++i) {
            RecordSpec spec;
            spec.layer = layer;
            spec.genre = plan.genre[i];
            spec.bars = plan.bars[i];
            spec.library = plan.library[i];
            if (target > 0 && !spec.library) {
                // Steer: compare the degrees so far with the target's share.
                const int64_t expected = target * barsDone / layerBars;
                const int64_t lead = layerDegrees - expected;
                if (lead > 60)
                    spec.bias = -1;
                else if (lead < -60)
                    spec.bias = 1;
            }
            PoolEntry e;
            for (int attempt = 0;; ++attempt) {
                Random rng(mix(mix(kSeed, uint64_t(layer) << 32 | uint32_t(i)), attempt));
                e = makeRecord(rng, spec);
                if (seen.insert(recordHash(e)).second)
                    break;
            }
            layerDegrees += int64_t(e.degrees.size());
            barsDone += spec.bars;
            list.push_back(std::move(e));
        }
        degreesSoFar += layerDegrees;
    }

    // Land exactly on the block size: the last Melody records give up or
    // take passing notes, one at a time.
    int64_t excess = degreesSoFar - kDegreeBudget;
    pool::PoolList& melody = index.layers[Melody];
    for (int i = kPerLayer - 1; i >= 0 && excess != 0; --i) {
        PoolEntry e = melody[i];
        seen.erase(recordHash(e));
        for (int k = 0; k < 3 && excess != 0; ++k) {
            if (!adjustRecord(e, excess > 0 ? -1 : 1))
                break;
            excess += excess > 0 ? -1 : 1;
        }
        pool::finalizeEntry(e);
        if (seen.insert(recordHash(e)).second) {
            melody[i] = std::move(e);
        } else {
            excess += int64_t(melody[i].degrees.size()) - int64_t(e.degrees.size());
            seen.insert(recordHash(melody[i]));
        }
    }
    return index;
}

std::vector<uint8_t> generatePoolBlock()
{
    std::vector<uint8_t> block = pool::writePool(generatePool());
    if (block.size() != kPoolBlockSize)
        return {};
    return block;
}

} // namespace qv::poolgen
