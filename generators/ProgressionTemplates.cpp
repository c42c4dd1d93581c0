/*
 * Holds the built-in chord-progression templates and a list of Roman-numeral progression texts,
 * and picks a template at random by weight for a progression query. Each template's chord roots,
 * taken modulo 12, are compared in order with the roots parsed from every library text. A match
 * sets that template's library flag, which is computed once per process and multiplies a positive
 * weight by 1.3. TemplateWeights scores every row of a table with theory::scoreProgression and
 * turns a number in 0..1 into a row index by walking the running sum of the weights.
 * pickProgressionTemplateFrom repeats that draw up to eight times, looking for a template whose
 * bar count divides the loop length. For the built-in table and flags it reuses weights kept per
 * thread for the last query asked.
 */
#include "generators/ProgressionTemplates.h"

#include "theory/Harmony.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>
#include <string>

namespace qv::gen {

// Chord types: 0 Major, 1 Minor, 8 Major 7th, 9 Dominant 7th, 10 Minor 7th,
// 11 Minor-major 7th, 20 Add 9, 25 Major 9th, 26 Dominant 9th, 27 Minor 9th,
// 31 Dominant 13th. Each chord is {root offset, type, beats, bass offset}.
// Fields: name, scale, chords, chord count, darkness, richness, weight, pedal.
const std::array<ProgressionTemplate, kProgressionTemplateCount> progressionTemplates{{
    {"I-V-vi-IV", 0, {{0, 0, 4.0, -1}, {7, 0, 4.0, -1}, {9, 1, 4.0, -1}, {5, 0, 4.0, -1}}, 4, 0.2, 0.1, 1.5, 0}, // 0
    {"vi-IV-I-V", 0, {{9, 1, 4.0, -1}, {5, 0, 4.0, -1}, {0, 0, 4.0, -1}, {7, 0, 4.0, -1}}, 4, 0.4, 0.1, 1.3, 0}, // 1
    {"I-vi-IV-V", 0, {{0, 0, 4.0, -1}, {9, 1, 4.0, -1}, {5, 0, 4.0, -1}, {7, 0, 4.0, -1}}, 4, 0.2, 0.1, 1.0, 0}, // 2
    {"IV-I-V-vi", 0, {{5, 0, 4.0, -1}, {0, 0, 4.0, -1}, {7, 0, 4.0, -1}, {9, 1, 4.0, -1}}, 4, 0.35, 0.1, 1.0, 0}, // 3
    {"vi-IV-I-V", 0, {{9, 1, 4.0, -1}, {5, 0, 4.0, -1}, {0, 0, 4.0, -1}, {7, 0, 4.0, -1}}, 4, 0.4, 0.1, 1.4, 0}, // 4
    {"i-VI-III-VII", 5, {{0, 1, 4.0, -1}, {8, 0, 4.0, -1}, {3, 0, 4.0, -1}, {10, 0, 4.0, -1}}, 4, 0.65, 0.1, 1.5, 0}, // 5
    {"i-VII-VI-VII", 5, {{0, 1, 4.0, -1}, {10, 0, 4.0, -1}, {8, 0, 4.0, -1}, {10, 0, 4.0, -1}}, 4, 0.75, 0.1, 1.0, 0}, // 6
    {"I-V-vi-IV", 0, {{0, 0, 4.0, -1}, {7, 0, 4.0, -1}, {9, 1, 4.0, -1}, {5, 0, 4.0, -1}}, 4, 0.2, 0.1, 1.0, 0}, // 7
    {"i-VI-III-VII", 5, {{0, 1, 4.0, -1}, {8, 0, 4.0, -1}, {3, 0, 4.0, -1}, {10, 0, 4.0, -1}}, 4, 0.65, 0.1, 1.5, 0}, // 8
    {"i-iv-VII-III", 5, {{0, 1, 4.0, -1}, {5, 1, 4.0, -1}, {10, 0, 4.0, -1}, {3, 0, 4.0, -1}}, 4, 0.75, 0.1, 1.0, 0}, // 9
    {"i-VII-VI-V (harmonic minor)", 6, {{0, 1, 4.0, -1}, {10, 0, 4.0, -1}, {8, 0, 4.0, -1}, {7, 0, 4.0, -1}}, 4, 0.8, 0.1, 0.8, 0}, // 10
    {"i-VI-VII-i", 5, {{0, 1, 8.0, -1}, {8, 0, 8.0, -1}, {10, 0, 8.0, -1}, {0, 1, 8.0, -1}}, 4, 0.7, 0.1, 1.4, 0}, // 11
    {"i-iv-i-v", 5, {{0, 1, 8.0, -1}, {5, 1, 8.0, -1}, {0, 1, 8.0, -1}, {7, 1, 8.0, -1}}, 4, 0.85, 0.1, 1.0, 0}, // 12
    {"i-bII-i", 2, {{0, 1, 8.0, -1}, {1, 0, 4.0, -1}, {0, 1, 4.0, -1}}, 3, 0.9, 0.1, 0.8, 0}, // 13
    {"i (pedal)", 5, {{0, 1, 16.0, -1}}, 1, 0.9, 0.0, 1.5, 1}, // 14
    {"i-bII", 2, {{0, 1, 8.0, -1}, {1, 0, 8.0, -1}}, 2, 0.95, 0.0, 1.0, 0}, // 15
    {"i-bVII", 5, {{0, 1, 8.0, -1}, {10, 0, 8.0, -1}}, 2, 0.85, 0.0, 1.0, 0}, // 16
    {"ii7-V7-Imaj7-vi7", 0, {{2, 10, 4.0, -1}, {7, 9, 4.0, -1}, {0, 8, 4.0, -1}, {9, 10, 4.0, -1}}, 4, 0.3, 0.65, 1.3, 0}, // 17
    {"i9-iv9-VII9-III", 5, {{0, 27, 4.0, -1}, {5, 27, 4.0, -1}, {10, 26, 4.0, -1}, {3, 8, 4.0, -1}}, 4, 0.65, 0.8, 1.0, 0}, // 18
    {"Imaj9-vi9-ii9-V13", 0, {{0, 25, 4.0, -1}, {9, 27, 4.0, -1}, {2, 27, 4.0, -1}, {7, 31, 4.0, -1}}, 4, 0.3, 0.9, 1.0, 0}, // 19
    {"I-V-vi-IV (maj7/add9)", 0, {{0, 8, 4.0, -1}, {7, 20, 4.0, -1}, {9, 10, 4.0, -1}, {5, 8, 4.0, -1}}, 4, 0.25, 0.45, 1.5, 0}, // 20
    {"IVmaj7-iii7-vi-Imaj7", 0, {{5, 8, 4.0, -1}, {4, 10, 4.0, -1}, {9, 10, 4.0, -1}, {0, 8, 4.0, -1}}, 4, 0.35, 0.5, 1.2, 0}, // 21
    {"vi-V-IV-V", 0, {{9, 10, 4.0, -1}, {7, 20, 4.0, -1}, {5, 8, 4.0, -1}, {7, 20, 4.0, -1}}, 4, 0.4, 0.45, 1.0, 0}, // 22
    {"i-VI-VII", 5, {{0, 1, 4.0, -1}, {8, 0, 4.0, -1}, {10, 0, 8.0, -1}}, 3, 0.8, 0.1, 1.4, 0}, // 23
    {"i-iv-v", 5, {{0, 1, 4.0, -1}, {5, 1, 4.0, -1}, {7, 1, 8.0, -1}}, 3, 0.9, 0.1, 1.0, 0}, // 24
    {"i-bII (Phrygian)", 2, {{0, 1, 8.0, -1}, {1, 0, 8.0, -1}}, 2, 0.95, 0.1, 1.0, 0}, // 25
    {"i-VII-VI-VII", 5, {{0, 1, 4.0, -1}, {10, 0, 4.0, -1}, {8, 0, 4.0, -1}, {10, 0, 4.0, -1}}, 4, 0.8, 0.1, 1.2, 0}, // 26
    {"i-VI-VII (afro)", 5, {{0, 1, 4.0, -1}, {8, 0, 4.0, -1}, {10, 0, 8.0, -1}}, 3, 0.65, 0.1, 1.2, 0}, // 27
    {"ii7-V7", 0, {{2, 10, 8.0, -1}, {7, 9, 8.0, -1}}, 2, 0.3, 0.5, 1.2, 0}, // 28
    {"I-IV (modal)", 4, {{0, 0, 8.0, -1}, {5, 0, 8.0, -1}}, 2, 0.15, 0.1, 1.0, 0}, // 29
    {"I-V/3-vi-I/5-IV-I/3-IV-V", 0, {{0, 0, 4.0, -1}, {7, 0, 4.0, 11}, {9, 1, 4.0, -1}, {0, 0, 4.0, 7}, {5, 0, 4.0, -1}, {0, 0, 4.0, 4}, {5, 0, 4.0, -1}, {7, 0, 4.0, -1}}, 8, 0.2, 0.25, 1.2, 0}, // 30
    {"vi-IV-I-V (ballad)", 0, {{9, 1, 4.0, -1}, {5, 0, 4.0, -1}, {0, 0, 4.0, -1}, {7, 0, 4.0, -1}}, 4, 0.45, 0.1, 1.2, 0}, // 31
    {"ii7-V7-Imaj7", 0, {{2, 10, 4.0, -1}, {7, 9, 4.0, -1}, {0, 8, 8.0, -1}}, 3, 0.3, 0.6, 1.3, 0}, // 32
    {"Imaj9-vi9-IVmaj9", 0, {{0, 25, 4.0, -1}, {9, 27, 4.0, -1}, {5, 25, 8.0, -1}}, 3, 0.25, 0.85, 1.0, 0}, // 33
    {"i-VI-III-VII (bass)", 5, {{0, 1, 4.0, -1}, {8, 0, 4.0, -1}, {3, 0, 4.0, -1}, {10, 0, 4.0, -1}}, 4, 0.8, 0.0, 1.2, 0}, // 34
    {"i (drone)", 5, {{0, 1, 16.0, -1}}, 1, 0.95, 0.0, 1.5, 1}, // 35
    {"i-IV-bVII-IV (Dorian)", 1, {{0, 1, 4.0, -1}, {5, 0, 4.0, -1}, {10, 0, 4.0, -1}, {5, 0, 4.0, -1}}, 4, 0.5, 0.1, 1.0, 0}, // 36
    {"i-bIII-bII-i (Phrygian)", 2, {{0, 1, 4.0, -1}, {3, 0, 4.0, -1}, {1, 0, 4.0, -1}, {0, 1, 4.0, -1}}, 4, 0.9, 0.1, 1.0, 0}, // 37
    {"I-II-vi-V (Lydian)", 3, {{0, 0, 4.0, -1}, {2, 0, 4.0, -1}, {9, 1, 4.0, -1}, {7, 0, 4.0, -1}}, 4, 0.15, 0.1, 1.0, 0}, // 38
    {"I-bVII-IV-I (Mixolydian)", 4, {{0, 0, 4.0, -1}, {10, 0, 4.0, -1}, {5, 0, 4.0, -1}, {0, 0, 4.0, -1}}, 4, 0.25, 0.1, 1.0, 0}, // 39
    {"i-bVI-bIII-bVII (Aeolian)", 5, {{0, 1, 4.0, -1}, {8, 0, 4.0, -1}, {3, 0, 4.0, -1}, {10, 0, 4.0, -1}}, 4, 0.7, 0.1, 1.0, 0}, // 40
    {"i-bVI-V-i (Harmonic minor)", 6, {{0, 1, 4.0, -1}, {8, 0, 4.0, -1}, {7, 0, 4.0, -1}, {0, 1, 4.0, -1}}, 4, 0.8, 0.1, 1.0, 0}, // 41
    {"I-bII-I-bvii (Phrygian dominant)", 7, {{0, 0, 4.0, -1}, {1, 0, 4.0, -1}, {0, 0, 4.0, -1}, {10, 1, 4.0, -1}}, 4, 0.75, 0.1, 1.0, 0}, // 42
    {"i-IV-V-i (Melodic minor)", 8, {{0, 1, 4.0, -1}, {5, 0, 4.0, -1}, {7, 0, 4.0, -1}, {0, 1, 4.0, -1}}, 4, 0.5, 0.1, 1.0, 0}, // 43
    {"i-bVII-IV-bVII (Dorian)", 1, {{0, 1, 4.0, -1}, {10, 0, 4.0, -1}, {5, 0, 4.0, -1}, {10, 0, 4.0, -1}}, 4, 0.5, 0.1, 1.0, 0}, // 44
    {"i-bII-bIII-bII (Phrygian)", 2, {{0, 1, 4.0, -1}, {1, 0, 4.0, -1}, {3, 0, 4.0, -1}, {1, 0, 4.0, -1}}, 4, 0.9, 0.1, 1.0, 0}, // 45
    {"I-II-I-V (Lydian)", 3, {{0, 0, 4.0, -1}, {2, 0, 4.0, -1}, {0, 0, 4.0, -1}, {7, 0, 4.0, -1}}, 4, 0.15, 0.1, 1.0, 0}, // 46
    {"I-IV-bVII-IV (Mixolydian)", 4, {{0, 0, 4.0, -1}, {5, 0, 4.0, -1}, {10, 0, 4.0, -1}, {5, 0, 4.0, -1}}, 4, 0.25, 0.1, 1.0, 0}, // 47
    {"i-iv-bVI-V (Harmonic minor)", 6, {{0, 1, 4.0, -1}, {5, 1, 4.0, -1}, {8, 0, 4.0, -1}, {7, 0, 4.0, -1}}, 4, 0.8, 0.1, 1.0, 0}, // 48
    {"I-bII-iv-I (Phrygian dominant)", 7, {{0, 0, 4.0, -1}, {1, 0, 4.0, -1}, {5, 1, 4.0, -1}, {0, 0, 4.0, -1}}, 4, 0.75, 0.1, 1.0, 0}, // 49
    {"i-ii-IV-V (Melodic minor)", 8, {{0, 1, 4.0, -1}, {2, 1, 4.0, -1}, {5, 0, 4.0, -1}, {7, 0, 4.0, -1}}, 4, 0.5, 0.1, 1.0, 0}, // 50
    {"vi-IV-I-V (Ionian)", 0, {{9, 1, 4.0, -1}, {5, 0, 4.0, -1}, {0, 0, 4.0, -1}, {7, 0, 4.0, -1}}, 4, 0.2, 0.1, 1.0, 0}, // 51
    {"i-bVII-bIII-IV (Dorian)", 1, {{0, 1, 4.0, -1}, {10, 0, 4.0, -1}, {3, 0, 4.0, -1}, {5, 0, 4.0, -1}}, 4, 0.5, 0.1, 1.0, 0}, // 52
    {"i-iv-bVI-V (Harmonic minor)", 6, {{0, 1, 4.0, -1}, {5, 1, 4.0, -1}, {8, 0, 4.0, -1}, {7, 0, 4.0, -1}}, 4, 0.8, 0.1, 1.0, 0}, // 53
    {"i-bII-i-bIII (Phrygian)", 2, {{0, 1, 4.0, -1}, {1, 0, 4.0, -1}, {0, 1, 4.0, -1}, {3, 0, 4.0, -1}}, 4, 0.9, 0.1, 1.0, 0}, // 54
    {"I-V-II-vi (Lydian)", 3, {{0, 0, 4.0, -1}, {7, 0, 4.0, -1}, {2, 0, 4.0, -1}, {9, 1, 4.0, -1}}, 4, 0.15, 0.1, 1.0, 0}, // 55
    {"I-bVII-IV-bVII (Mixolydian)", 4, {{0, 0, 4.0, -1}, {10, 0, 4.0, -1}, {5, 0, 4.0, -1}, {10, 0, 4.0, -1}}, 4, 0.25, 0.1, 1.0, 0}, // 56
    {"I-bII-bvii-iv (Phrygian dominant)", 7, {{0, 0, 4.0, -1}, {1, 0, 4.0, -1}, {10, 1, 4.0, -1}, {5, 1, 4.0, -1}}, 4, 0.75, 0.1, 1.0, 0}, // 57
    {"i-IV-ii-V (Melodic minor)", 8, {{0, 1, 4.0, -1}, {5, 0, 4.0, -1}, {2, 1, 4.0, -1}, {7, 0, 4.0, -1}}, 4, 0.5, 0.1, 1.0, 0}, // 58
    {"I-iii-vi-IV (Ionian)", 0, {{0, 0, 8.0, -1}, {4, 1, 8.0, -1}, {9, 1, 8.0, -1}, {5, 0, 8.0, -1}}, 4, 0.2, 0.1, 1.0, 0}, // 59
    {"i-IV-i-bVII (Dorian)", 1, {{0, 1, 8.0, -1}, {5, 0, 8.0, -1}, {0, 1, 8.0, -1}, {10, 0, 8.0, -1}}, 4, 0.5, 0.1, 1.0, 0}, // 60
    {"I-II-I-vii (Lydian)", 3, {{0, 0, 8.0, -1}, {2, 0, 8.0, -1}, {0, 0, 8.0, -1}, {11, 1, 8.0, -1}}, 4, 0.15, 0.1, 1.0, 0}, // 61
    {"I-bVII-IV-bVII (Mixolydian)", 4, {{0, 0, 8.0, -1}, {10, 0, 8.0, -1}, {5, 0, 8.0, -1}, {10, 0, 8.0, -1}}, 4, 0.25, 0.1, 1.0, 0}, // 62
    {"i-bVI-V-i (Harmonic minor)", 6, {{0, 1, 8.0, -1}, {8, 0, 8.0, -1}, {7, 0, 8.0, -1}, {0, 1, 8.0, -1}}, 4, 0.8, 0.1, 1.0, 0}, // 63
    {"I-bII-I-iv (Phrygian dominant)", 7, {{0, 0, 8.0, -1}, {1, 0, 8.0, -1}, {0, 0, 8.0, -1}, {5, 1, 8.0, -1}}, 4, 0.75, 0.1, 1.0, 0}, // 64
    {"i-IV-i-V (Melodic minor)", 8, {{0, 1, 8.0, -1}, {5, 0, 8.0, -1}, {0, 1, 8.0, -1}, {7, 0, 8.0, -1}}, 4, 0.5, 0.1, 1.0, 0}, // 65
    {"I (pedal)", 0, {{0, 0, 16.0, -1}}, 1, 0.2, 0.0, 1.0, 1}, // 66
    {"i-IV (Dorian)", 1, {{0, 1, 8.0, -1}, {5, 0, 8.0, -1}}, 2, 0.5, 0.0, 1.0, 0}, // 67
    {"I-II (Lydian)", 3, {{0, 0, 8.0, -1}, {2, 0, 8.0, -1}}, 2, 0.15, 0.0, 1.0, 0}, // 68
    {"I-bVII (Mixolydian)", 4, {{0, 0, 8.0, -1}, {10, 0, 8.0, -1}}, 2, 0.25, 0.0, 1.0, 0}, // 69
    {"i-V (Harmonic minor)", 6, {{0, 1, 8.0, -1}, {7, 0, 8.0, -1}}, 2, 0.8, 0.0, 1.0, 0}, // 70
    {"I-bII (Phrygian dominant)", 7, {{0, 0, 8.0, -1}, {1, 0, 8.0, -1}}, 2, 0.75, 0.0, 1.0, 0}, // 71
    {"i-IV (Melodic minor)", 8, {{0, 1, 8.0, -1}, {5, 0, 8.0, -1}}, 2, 0.5, 0.0, 1.0, 0}, // 72
    {"i7-IV7-bVIImaj7-i7 (Dorian)", 1, {{0, 10, 4.0, -1}, {5, 9, 4.0, -1}, {10, 8, 4.0, -1}, {0, 10, 4.0, -1}}, 4, 0.5, 0.65, 1.0, 0}, // 73
    {"i7-bIImaj7-i7-iv7 (Phrygian)", 2, {{0, 10, 4.0, -1}, {1, 8, 4.0, -1}, {0, 10, 4.0, -1}, {5, 10, 4.0, -1}}, 4, 0.9, 0.65, 1.0, 0}, // 74
    {"Imaj7-II7-iii7-Imaj7 (Lydian)", 3, {{0, 8, 4.0, -1}, {2, 9, 4.0, -1}, {4, 10, 4.0, -1}, {0, 8, 4.0, -1}}, 4, 0.15, 0.65, 1.0, 0}, // 75
    {"I7-IVmaj7-bVIImaj7-I7 (Mixolydian)", 4, {{0, 9, 4.0, -1}, {5, 8, 4.0, -1}, {10, 8, 4.0, -1}, {0, 9, 4.0, -1}}, 4, 0.25, 0.65, 1.0, 0}, // 76
    {"i(maj7)-iv7-V7-i(maj7) (Harmonic minor)", 6, {{0, 11, 4.0, -1}, {5, 10, 4.0, -1}, {7, 9, 4.0, -1}, {0, 11, 4.0, -1}}, 4, 0.8, 0.7, 1.0, 0}, // 77
    {"I7-bIImaj7-I7-bvii7 (Phrygian dominant)", 7, {{0, 9, 4.0, -1}, {1, 8, 4.0, -1}, {0, 9, 4.0, -1}, {10, 10, 4.0, -1}}, 4, 0.75, 0.7, 1.0, 0}, // 78
    {"i(maj7)-IV7-i(maj7)-V7 (Melodic minor)", 8, {{0, 11, 4.0, -1}, {5, 9, 4.0, -1}, {0, 11, 4.0, -1}, {7, 9, 4.0, -1}}, 4, 0.5, 0.75, 1.0, 0}, // 79
    {"i7-IV-bVIImaj7-IV (Dorian)", 1, {{0, 10, 4.0, -1}, {5, 0, 4.0, -1}, {10, 8, 4.0, -1}, {5, 0, 4.0, -1}}, 4, 0.5, 0.45, 1.0, 0}, // 80
    {"i7-bIImaj7-bIII-bIImaj7 (Phrygian)", 2, {{0, 10, 4.0, -1}, {1, 8, 4.0, -1}, {3, 0, 4.0, -1}, {1, 8, 4.0, -1}}, 4, 0.9, 0.45, 1.0, 0}, // 81
    {"Imaj7-II-vi7-Vadd9 (Lydian)", 3, {{0, 8, 4.0, -1}, {2, 0, 4.0, -1}, {9, 10, 4.0, -1}, {7, 20, 4.0, -1}}, 4, 0.15, 0.45, 1.0, 0}, // 82
    {"Iadd9-bVIImaj7-IVmaj7-v7 (Mixolydian)", 4, {{0, 20, 4.0, -1}, {10, 8, 4.0, -1}, {5, 8, 4.0, -1}, {7, 10, 4.0, -1}}, 4, 0.25, 0.5, 1.0, 0}, // 83
    {"i7-bVImaj7-bIIImaj7-bVII (Aeolian)", 5, {{0, 10, 4.0, -1}, {8, 8, 4.0, -1}, {3, 8, 4.0, -1}, {10, 0, 4.0, -1}}, 4, 0.7, 0.5, 1.0, 0}, // 84
    {"i-bVImaj7-V-iv7 (Harmonic minor)", 6, {{0, 1, 4.0, -1}, {8, 8, 4.0, -1}, {7, 0, 4.0, -1}, {5, 10, 4.0, -1}}, 4, 0.8, 0.45, 1.0, 0}, // 85
    {"I-bIImaj7-I-bvii7 (Phrygian dominant)", 7, {{0, 0, 4.0, -1}, {1, 8, 4.0, -1}, {0, 0, 4.0, -1}, {10, 10, 4.0, -1}}, 4, 0.75, 0.45, 1.0, 0}, // 86
    {"i(maj7)-IV7-ii7-V (Melodic minor)", 8, {{0, 11, 4.0, -1}, {5, 9, 4.0, -1}, {2, 10, 4.0, -1}, {7, 0, 4.0, -1}}, 4, 0.5, 0.55, 1.0, 0}, // 87
    {"vi-IV-I (Ionian)", 0, {{9, 1, 4.0, -1}, {5, 0, 4.0, -1}, {0, 0, 8.0, -1}}, 3, 0.2, 0.1, 1.0, 0}, // 88
    {"i-IV-bVII (Dorian)", 1, {{0, 1, 4.0, -1}, {5, 0, 4.0, -1}, {10, 0, 8.0, -1}}, 3, 0.5, 0.1, 1.0, 0}, // 89
    {"I-II-vii (Lydian)", 3, {{0, 0, 4.0, -1}, {2, 0, 4.0, -1}, {11, 1, 8.0, -1}}, 3, 0.15, 0.1, 1.0, 0}, // 90
    {"I-bVII-IV (Mixolydian)", 4, {{0, 0, 4.0, -1}, {10, 0, 4.0, -1}, {5, 0, 8.0, -1}}, 3, 0.25, 0.1, 1.0, 0}, // 91
    {"i-bVI-V (Harmonic minor)", 6, {{0, 1, 4.0, -1}, {8, 0, 4.0, -1}, {7, 0, 8.0, -1}}, 3, 0.8, 0.1, 1.0, 0}, // 92
    {"I-bII-bvii (Phrygian dominant)", 7, {{0, 0, 4.0, -1}, {1, 0, 4.0, -1}, {10, 1, 8.0, -1}}, 3, 0.75, 0.1, 1.0, 0}, // 93
    {"i-IV-V (Melodic minor)", 8, {{0, 1, 4.0, -1}, {5, 0, 4.0, -1}, {7, 0, 8.0, -1}}, 3, 0.5, 0.1, 1.0, 0}, // 94
    {"i7-IV7 (Dorian)", 1, {{0, 10, 8.0, -1}, {5, 9, 8.0, -1}}, 2, 0.5, 0.5, 1.0, 0}, // 95
    {"i-bII (Phrygian)", 2, {{0, 1, 8.0, -1}, {1, 0, 8.0, -1}}, 2, 0.9, 0.1, 1.0, 0}, // 96
    {"I-II (Lydian)", 3, {{0, 0, 8.0, -1}, {2, 0, 8.0, -1}}, 2, 0.15, 0.1, 1.0, 0}, // 97
    {"i-bVI-V (Harmonic minor)", 6, {{0, 1, 4.0, -1}, {8, 0, 4.0, -1}, {7, 0, 8.0, -1}}, 3, 0.8, 0.1, 1.0, 0}, // 98
    {"I-bII (Phrygian dominant)", 7, {{0, 0, 8.0, -1}, {1, 0, 8.0, -1}}, 2, 0.75, 0.1, 1.0, 0}, // 99
    {"i(maj7)-IV7 (Melodic minor)", 8, {{0, 11, 8.0, -1}, {5, 9, 8.0, -1}}, 2, 0.5, 0.55, 1.0, 0}, // 100
    {"i-bIII-bVII-IV (Dorian)", 1, {{0, 1, 4.0, -1}, {3, 0, 4.0, -1}, {10, 0, 4.0, -1}, {5, 0, 4.0, -1}}, 4, 0.5, 0.15, 1.0, 0}, // 101
    {"i-bVI-bIII-bII (Phrygian)", 2, {{0, 1, 4.0, -1}, {8, 0, 4.0, -1}, {3, 0, 4.0, -1}, {1, 0, 4.0, -1}}, 4, 0.9, 0.15, 1.0, 0}, // 102
    {"I-iii-II-V (Lydian)", 3, {{0, 0, 4.0, -1}, {4, 1, 4.0, -1}, {2, 0, 4.0, -1}, {7, 0, 4.0, -1}}, 4, 0.15, 0.15, 1.0, 0}, // 103
    {"I-v-IV-bVII (Mixolydian)", 4, {{0, 0, 4.0, -1}, {7, 1, 4.0, -1}, {5, 0, 4.0, -1}, {10, 0, 4.0, -1}}, 4, 0.25, 0.15, 1.0, 0}, // 104
    {"i-bIII-bVII-bVI (Aeolian)", 5, {{0, 1, 4.0, -1}, {3, 0, 4.0, -1}, {10, 0, 4.0, -1}, {8, 0, 4.0, -1}}, 4, 0.7, 0.15, 1.0, 0}, // 105
    {"i-iv-bVI-V (Harmonic minor)", 6, {{0, 1, 4.0, -1}, {5, 1, 4.0, -1}, {8, 0, 4.0, -1}, {7, 0, 4.0, -1}}, 4, 0.8, 0.15, 1.0, 0}, // 106
    {"I-iv-bII-I (Phrygian dominant)", 7, {{0, 0, 4.0, -1}, {5, 1, 4.0, -1}, {1, 0, 4.0, -1}, {0, 0, 4.0, -1}}, 4, 0.75, 0.15, 1.0, 0}, // 107
    {"i-IV-ii-V (Melodic minor)", 8, {{0, 1, 4.0, -1}, {5, 0, 4.0, -1}, {2, 1, 4.0, -1}, {7, 0, 4.0, -1}}, 4, 0.5, 0.15, 1.0, 0}, // 108
    {"i7-IV7-bVIImaj7 (Dorian)", 1, {{0, 10, 4.0, -1}, {5, 9, 4.0, -1}, {10, 8, 8.0, -1}}, 3, 0.5, 0.6, 1.0, 0}, // 109
    {"i7-iv7-bIImaj7 (Phrygian)", 2, {{0, 10, 4.0, -1}, {5, 10, 4.0, -1}, {1, 8, 8.0, -1}}, 3, 0.9, 0.6, 1.0, 0}, // 110
    {"Imaj7-II7-Imaj7 (Lydian)", 3, {{0, 8, 4.0, -1}, {2, 9, 4.0, -1}, {0, 8, 8.0, -1}}, 3, 0.15, 0.6, 1.0, 0}, // 111
    {"I7-IVmaj7-bVIImaj7 (Mixolydian)", 4, {{0, 9, 4.0, -1}, {5, 8, 4.0, -1}, {10, 8, 8.0, -1}}, 3, 0.25, 0.6, 1.0, 0}, // 112
    {"i7-iv7-VII7 (Aeolian)", 5, {{0, 10, 4.0, -1}, {5, 10, 4.0, -1}, {10, 9, 8.0, -1}}, 3, 0.7, 0.6, 1.0, 0}, // 113
    {"i(maj7)-iv7-V7 (Harmonic minor)", 6, {{0, 11, 4.0, -1}, {5, 10, 4.0, -1}, {7, 9, 8.0, -1}}, 3, 0.8, 0.65, 1.0, 0}, // 114
    {"I7-bIImaj7-bvii7 (Phrygian dominant)", 7, {{0, 9, 4.0, -1}, {1, 8, 4.0, -1}, {10, 10, 8.0, -1}}, 3, 0.75, 0.65, 1.0, 0}, // 115
    {"i(maj7)-IV7-V7 (Melodic minor)", 8, {{0, 11, 4.0, -1}, {5, 9, 4.0, -1}, {7, 9, 8.0, -1}}, 3, 0.5, 0.65, 1.0, 0}, // 116
    {"I-vi-IV-V (bass, Ionian)", 0, {{0, 0, 4.0, -1}, {9, 1, 4.0, -1}, {5, 0, 4.0, -1}, {7, 0, 4.0, -1}}, 4, 0.2, 0.0, 1.0, 0}, // 117
    {"i-bVII-IV-bVII (bass, Dorian)", 1, {{0, 1, 4.0, -1}, {10, 0, 4.0, -1}, {5, 0, 4.0, -1}, {10, 0, 4.0, -1}}, 4, 0.5, 0.0, 1.0, 0}, // 118
    {"i-bII (bass, Phrygian)", 2, {{0, 1, 8.0, -1}, {1, 0, 8.0, -1}}, 2, 0.9, 0.0, 1.0, 0}, // 119
    {"I-II (bass, Lydian)", 3, {{0, 0, 8.0, -1}, {2, 0, 8.0, -1}}, 2, 0.15, 0.0, 1.0, 0}, // 120
    {"I-bVII (bass, Mixolydian)", 4, {{0, 0, 8.0, -1}, {10, 0, 8.0, -1}}, 2, 0.25, 0.0, 1.0, 0}, // 121
    {"i-bVI-V (bass, Harmonic minor)", 6, {{0, 1, 4.0, -1}, {8, 0, 4.0, -1}, {7, 0, 8.0, -1}}, 3, 0.8, 0.0, 1.0, 0}, // 122
    {"I-bII (bass, Phrygian dominant)", 7, {{0, 0, 8.0, -1}, {1, 0, 8.0, -1}}, 2, 0.75, 0.0, 1.0, 0}, // 123
    {"i-IV (bass, Melodic minor)", 8, {{0, 1, 8.0, -1}, {5, 0, 8.0, -1}}, 2, 0.5, 0.0, 1.0, 0}, // 124
}};

// Dash-separated Roman-numeral texts, one progression each. Numerals count from the major scale
// whatever their case, so "vi-IV-I-V" parses to roots {9, 5, 0, 7} and matches template 1. An
// unflatted numeral such as "VI" always gives 9, and only the flat form "bVI" gives 8. A text with
// any token that tokenRoot rejects adds no sequence.
const std::array<std::string_view, kProgressionLibraryTextCount> progressionLibrary{{
    "I-V-vi-IV",
    "vi-IV-I-V",
    "I-vi-IV-V",
    "I-IV-V-IV",
    "I-IV-vi-V",
    "IV-I-V-vi",
    "I-iii-IV-V",
    "I-V-IV-V",
    "I-IV-I-V",
    "IV-V-iii-vi",
    "I-vi-ii-V",
    "I-ii-IV-V",
    "I-V-vi-iii-IV-I-IV-V",
    "I-IV-ii-V",
    "vi-V-IV-V",
    "I-iii-vi-IV",
    "IV-V-vi-I",
    "I-V-ii-IV",
    "vi-ii-V-I",
    "I-bVII-IV-I",
    "I-IV-bVII-IV",
    "I-V-vi-IV-I-V-IV-V",
    "I-IV-V-I",
    "I-iii-IV-iv",
    "I-V/7-vi-I/5-IV",
    "vi-V-IV-iii",
    "I-V-vi-IV-iii-IV",
    "I-iii-vi-V",
    "IV-iv-I-V",
    "I-I7-IV-iv",
    "vi-IV-I-iii",
    "I-IV-vi-IV",
    "ii-V-I-vi",
    "I-vi-iii-IV",
    "I-V-IV-I",
    "IVmaj7-iii7-ii7-Imaj7",
    "Imaj7-IVmaj7",
    "I-IV",
    "vi7-IVmaj7",
    "ii7-V7-Imaj7-vi7",
    "Imaj7-vi7-ii7-V7",
    "IVmaj7-V7-iii7-vi7",
    "ii7-IVmaj7",
    "Imaj7-iii7-IVmaj7-V7",
    "IV-V-I-vi",
    "ii9-V13-Imaj9",
    "IVmaj9-iii7-vi9-ii9",
    "I-ii-iii-IV",
    "ii7-V7-Imaj7-IVmaj7",
    "Imaj7-vi7-IVmaj7-V7",
    "vi7-ii7-V7-Imaj7",
    "ii7-V7-I-vi",
    "I-bVII-IV-V",
    "vi-IV-V-I",
    "IV-I-vi-V",
    "IV-V-vi-V",
    "IVmaj7-V-iii7-vi",
    "ii7-V7-Imaj7",
    "IVmaj7-iii7-ii7-V7",
    "Imaj9-IVmaj9",
    "ii7-iii7-IVmaj7-V7",
    "Imaj7-iii7-vi7-ii7",
    "IV-V-I-I",
    "I7-IV7",
    "I7-IV7-I7-V7",
    "ii7-V7",
    "IV7-I7",
    "I7-bVII7-IV7-I7",
    "ii7-V7-I7-IV7",
    "Imaj7-ii7",
    "I-bIII-IV-V",
    "I7-I7-IV7-IV7",
    "ii7-IV7-I7-V7",
    "I-bIII-IV-I",
    "I-bVII-bVI-bVII",
    "I-IV-bVII-I",
    "IV-I-V-I",
    "I-bVI-bVII-I",
    "Imaj7-vi7-IVmaj7-V",
    "vi-IV-V-iii",
    "Imaj9-V-vi7-IV",
    "i-VI-III-VII",
    "i-VII-VI-VII",
    "i-iv-VII-III",
    "i-III-VII-VI",
    "VI-VII-i-i",
    "i-VI-VII-i",
    "i-iv-v-i",
    "i-VII-VI-V",
    "i-v-VI-iv",
    "i-iv-VI-V",
    "i-III-iv-VI",
    "i-VI-iv-V",
    "VI-III-VII-i",
    "i-VII-III-VI",
    "i-iv-i-V",
    "i-iio-V-i",
    "VI-VII-i-v",
    "i-v-VI-III",
    "i-VII-VI-v",
    "i-iv-VI-VII",
    "i-III-VII-iv",
    "i-VI-iv-v",
    "i-VII-iv-i",
    "VI-iv-i-V",
    "i-iv-v-VI",
    "i-III-VI-VII",
    "i7-iv7",
    "i7-VII-VI-VII",
    "i9-iv9",
    "i7-bVImaj7",
    "iv7-bIIImaj7-bVImaj7-V7",
    "i7-VII7",
    "iim7b5-V7-i7",
    "i7-VImaj7-IIImaj7-VII7",
    "i-v-VI-VII",
    "i",
    "i-i-VII-VII",
    "i-bII",
    "i-VII",
    "i-VI",
    "i-iv",
    "i-v",
    "i-bII-i-VII",
    "i-i-bII-bII",
    "i-i-iv-iv",
    "i-bVI-VII-i",
    "i-bII-VII-i",
    "i-i-VI-VII",
    "ii7-V7-i7",
    "i9-iv9-VII-III",
    "i7-iv7-bVII7-bIIImaj7",
    "i7-VII-VI-V",
    "iv7-bVII7-bIIImaj7-bVImaj7",
    "i-v-iv-i",
    "i-bVI-bVII-i",
    "i-bIII-bVII-IV",
    "i-iv-VII-VI",
    "i-bVI-bIII-bVII",
}};

namespace {

// Degree of an upper-cased numeral in semitones above the key root, -1 when
// the text is not one of I..VII.
int numeralSemitones(std::string_view upper)
{
    // Paired index by index with kSemitones, the major-scale degrees, so "IV" gives 5 and "VII"
    // gives 11.
    static constexpr std::string_view kNumerals[] = {"I", "II", "III", "IV", "V", "VI", "VII"};
    static constexpr int kSemitones[] = {0, 2, 4, 5, 7, 9, 11};
    // Exact whole-text match over the seven numerals, so "IIII" finds nothing.
    for (int i = 0; i < 7; ++i)
        if (upper == kNumerals[i])
            return kSemitones[i];
    // Also reached with the empty text left by a token that has no leading numeral letter, such as
    // "maj7" or "".
    return -1;
}

// Only these four letters make up a numeral. The first other letter ends the numeral and starts
// the suffix, so in "iim7b5" the numeral is "ii" and the suffix is "m7b5".
bool isNumeralLetter(char c) { return c == 'I' || c == 'V' || c == 'i' || c == 'v'; }

// Root of one token, -1 when the token is not valid.
int tokenRoot(std::string_view token)
{
    // A slash bass is dropped, so "V/7" and "I/5" are read as "V" and "I" and the bass note never
    // affects the root. With no '/', find gives npos and substr keeps the whole token.
    token = token.substr(0, token.find('/'));
    int accidental = 0;
    // At most one leading 'b' or '#' is taken. In "bbVI" the second 'b' is not a numeral letter,
    // so the numeral comes out empty and the token is rejected.
    if (!token.empty() && (token.front() == 'b' || token.front() == '#')) {
        accidental = token.front() == 'b' ? -1 : 1;
        token.remove_prefix(1);
    }
    std::string upper;
    size_t n = 0;
    while (n < token.size() && isNumeralLetter(token[n])) {
        // Lower-case letters are upper-cased, so minor and major numerals give the same root: "vi"
        // and "VI" both give 9.
        upper += token[n] == 'i' ? 'I' : token[n] == 'v' ? 'V' : token[n];
        ++n;
    }
    const int degree = numeralSemitones(upper);
    if (degree < 0)
        return -1;
    // The rest of the token must equal one of these exactly; "m7", "add9" or "sus2" make it
    // invalid. The suffix only validates the token and never changes the root.
    static constexpr std::string_view kSuffixes[] = {
        "", "7", "o", "O", "dim", "maj7", "sus4", "9", "13", "maj9", "m7b5", "b5"};
    const std::string_view suffix = token.substr(n);
    if (std::find(std::begin(kSuffixes), std::end(kSuffixes), suffix) == std::end(kSuffixes))
        return -1;
    // Wraps the accidental into 0..11, with the double modulo keeping the result non-negative.
    // "bI" gives (-1 % 12 + 12) % 12 = 11, and "#VII" gives 12 % 12 = 0.
    return ((accidental + degree) % 12 + 12) % 12;
}

// Flag i is 1 when template i's chord roots equal the roots of some parsed library text, in the
// same order and with the same count. Chord type, length and bass offset play no part. For
// example, template 0 has roots 0, 7, 9, 5 and matches "I-V-vi-IV".
std::array<uint8_t, kProgressionTemplateCount> computeLibraryFlags()
{
    std::vector<std::vector<int32_t>> sequences;
    for (std::string_view text : progressionLibrary) {
        std::vector<int32_t> roots = parseRomanProgression(text);
        // Texts that fail to parse are left out.
        if (!roots.empty())
            sequences.push_back(std::move(roots));
    }
    std::array<uint8_t, kProgressionTemplateCount> flags{};
    for (int i = 0; i < kProgressionTemplateCount; ++i) {
        const ProgressionTemplate& t = progressionTemplates[size_t(i)];
        std::vector<int32_t> roots;
        for (int c = 0; c < t.chordCount; ++c)
            roots.push_back(((t.chords[c].rootOffset % 12) + 12) % 12);
        // Vector equality needs the same length and the same roots in the same order. A rotation
        // such as 9, 5, 0, 7 does not match 0, 7, 9, 5.
        flags[size_t(i)] = std::find(sequences.begin(), sequences.end(), roots) != sequences.end() ? 1 : 0;
    }
    return flags;
}

} // namespace

// Splits on '-' and parses each token with tokenRoot. The result is every root in order, or empty
// when the text is empty or any token is invalid, so one bad token discards the whole progression.
std::vector<int32_t> parseRomanProgression(std::string_view text)
{
    std::vector<int32_t> roots;
    if (text.empty())
        return roots;
    for (;;) {
        // When no dash is left, find gives npos and substr(0, npos) is the whole remaining text,
        // the last token.
        const size_t dash = text.find('-');
        const int root = tokenRoot(text.substr(0, dash));
        // Empty tokens also fail here, so "I--V" or a trailing "I-" yields {}.
        if (root < 0)
            return {};
        roots.push_back(root);
        if (dash == std::string_view::npos)
            return roots;
        text.remove_prefix(dash + 1);
    }
}

const std::array<uint8_t, kProgressionTemplateCount>& markLibraryTemplates()
{
    // A function-local static is initialised exactly once, even across threads, on the first call.
    // Every later call returns the same array, and pickProgressionTemplateFrom recognises the
    // built-in flags by its address.
    static const std::array<uint8_t, kProgressionTemplateCount> flags = computeLibraryFlags();
    return flags;
}

bool isLibraryTemplate(int32_t index)
{
    // An index outside 0..kProgressionTemplateCount-1 gives false instead of reading past the
    // array.
    return index >= 0 && index < kProgressionTemplateCount && markLibraryTemplates()[size_t(index)] != 0;
}

int32_t templateBars(const ProgressionTemplate& progression)
{
    double beats = 0.0;
    for (int c = 0; c < progression.chordCount; ++c)
        beats += progression.chords[c].beats;
    // Counts four beats per bar and rounds up: 8+4+4 = 16 beats gives 4 bars, and 6 beats would
    // give 2. The 1e-9 keeps a sum lying a hair above a whole bar from adding a bar. A template
    // with no chords gives 0.
    return static_cast<int32_t>(std::ceil(beats / 4.0 - 1e-9));
}

namespace {

// The draw weight of every template of a table for a query, and their total.
class TemplateWeights {
public:
    TemplateWeights(std::span<const ProgressionTemplate> table, std::span<const uint8_t> libraryFlags,
                    const ProgressionQuery& query)
    {
        // The table of the plan has 125 entries.
        weights_ = stored_.data();
        // Up to kProgressionTemplateCount rows fit in the inline array. A larger table moves the
        // weights to spill_, and weights_ points at whichever buffer holds them, indexed like
        // table.
        if (table.size() > stored_.size()) {
            spill_.resize(table.size());
            weights_ = spill_.data();
        }
        size_ = table.size();
        for (size_t i = 0; i < table.size(); ++i) {
            double w = theory::scoreProgression(table[i], query);
            // Only positive weights get the 1.3 library boost, so a template scored 0 or below can
            // never be drawn. Rows past the end of libraryFlags count as unflagged.
            if (w > 0.0 && i < libraryFlags.size() && libraryFlags[i])
                w *= 1.3;
            weights_[i] = w;
            total_ += w;
        }
    }

    // Copying is deleted because weights_ may point into the object's own stored_, and a copy
    // would keep pointing at the source. Callers therefore build the object in place, in an
    // optional or as a temporary.
    TemplateWeights(const TemplateWeights&) = delete;
    TemplateWeights& operator=(const TemplateWeights&) = delete;

    // The template that u (0..1) falls on, -1 when no weight is positive.
    int32_t choose(double u) const
    {
        // A total of zero or less means there is nothing to draw, and callers see -1.
        if (total_ <= 0.0)
            return -1;
        // u is clamped to 0..1 and scaled to the total. With weights {0, 2, 1} and total 3, u =
        // 0.5 gives threshold 1.5 and picks index 1 (running sum 2). u = 0.9 gives threshold 2.7
        // and picks index 2 (running sum 3).
        const double threshold = std::clamp(u, 0.0, 1.0) * total_;
        double running = 0.0;
        int32_t lastPositive = -1;
        for (size_t i = 0; i < size_; ++i) {
            if (weights_[i] <= 0.0)
                continue;
            lastPositive = static_cast<int32_t>(i);
            running += weights_[i];
            // The comparison is strictly greater, so u = 0 picks the first positive weight, and a
            // weight of zero or less is never returned.
            if (running > threshold)
                return static_cast<int32_t>(i);
        }
        // Reached when the threshold equals the sum, as with u = 1, or when rounding leaves the
        // sum just under it. The last positive weight is then taken.
        return lastPositive;
    }

private:
    // Inline storage sized for the built-in table, so the usual case allocates nothing on the
    // heap.
    std::array<double, kProgressionTemplateCount> stored_{};
    std::vector<double> spill_;
    // Set by the constructor to stored_ or spill_; choose reads only through it.
    double* weights_ = nullptr;
    size_t size_ = 0;
    // Sum of every stored weight, taken after the library boost.
    double total_ = 0.0;
};

} // namespace

int32_t chooseProgressionTemplateFrom(std::span<const ProgressionTemplate> table,
                                      std::span<const uint8_t> libraryFlags,
                                      const ProgressionQuery& query, double u)
{
    // Builds the weights for this one call and drops them afterwards, keeping nothing between
    // calls.
    return TemplateWeights(table, libraryFlags, query).choose(u);
}

namespace {

bool sameQuery(const ProgressionQuery& a, const ProgressionQuery& b)
{
    // Compares the doubles by bit pattern instead of with ==. A NaN matches an identical NaN,
    // while 0.0 and -0.0 count as different, which only costs a rebuild. bit_cast compiles only
    // when each of these fields is eight bytes wide.
    return std::bit_cast<uint64_t>(a.emotion) == std::bit_cast<uint64_t>(b.emotion)
           && std::bit_cast<uint64_t>(a.tension) == std::bit_cast<uint64_t>(b.tension)
           && std::bit_cast<uint64_t>(a.simplicity) == std::bit_cast<uint64_t>(b.simplicity) && a.scale == b.scale;
}

// The weights of the plan's own table and flags (fixed for the life of the
// process) for the query last asked, kept per thread: presses on unchanged
// song settings ask with the same query.
const TemplateWeights& libraryWeights(const ProgressionQuery& query)
{
    struct Kept {
        std::optional<TemplateWeights> weights;
        ProgressionQuery query;
    };
    // Each thread gets its own cache, so no lock is needed. The returned reference stays valid
    // until the same thread asks with a different query, which rebuilds the weights in place.
    thread_local Kept kept;
    if (!kept.weights || !sameQuery(kept.query, query)) {
        kept.weights.reset();
        // Built from the built-in table and flags only, so this cache must serve only callers
        // drawing from them.
        kept.weights.emplace(progressionTemplates, markLibraryTemplates(), query);
        kept.query = query;
    }
    return *kept.weights;
}

} // namespace

int32_t pickProgressionTemplateFrom(std::span<const ProgressionTemplate> table,
                                    std::span<const uint8_t> libraryFlags,
                                    const ProgressionQuery& query, Rng& rng, int32_t loopBars)
{
    // The weights do not change between the draws: worked out once.
    const bool library = table.data() == progressionTemplates.data() && table.size() == progressionTemplates.size()
                         && libraryFlags.data() == markLibraryTemplates().data()
                         && libraryFlags.size() == markLibraryTemplates().size();
    std::optional<TemplateWeights> own;
    if (!library)
        own.emplace(table, libraryFlags, query);
    const TemplateWeights& weights = library ? libraryWeights(query) : *own;
    int32_t first = -1;
    // Up to eight draws, each consuming one rng.uniform(). The number consumed depends on what is
    // drawn, so it shapes every later use of rng.
    for (int draw = 0; draw < 8; ++draw) {
        const int32_t t = weights.choose(rng.uniform());
        // The weights are fixed, so -1 can only come on the first draw, and every other draw would
        // give it too; -1 is returned at once.
        if (t < 0)
            return first;
        // The first draw is kept as the fallback for when none of the eight fits the loop.
        if (first < 0)
            first = t;
        const int32_t bars = templateBars(table[size_t(t)]);
        // A template fits when its bar count divides loopBars. With loopBars = 8, templates of 1,
        // 2, 4 or 8 bars fit and a 3-bar one does not. A loopBars of 0 or below never fits, so the
        // first draw is returned after eight draws.
        if (bars >= 1 && bars <= loopBars && loopBars % bars == 0)
            return t;
    }
    return first;
}

int32_t chooseProgressionTemplate(const ProgressionQuery& query, double u)
{
    // Draws from the built-in table and flags, building fresh weights on every call.
    return chooseProgressionTemplateFrom(progressionTemplates, markLibraryTemplates(), query, u);
}

int32_t pickProgressionTemplate(const ProgressionQuery& query, Rng& rng, int32_t loopBars)
{
    // The built-in table and flags make this call use the per-thread weight cache.
    return pickProgressionTemplateFrom(progressionTemplates, markLibraryTemplates(), query, rng, loopBars);
}

} // namespace qv::gen
