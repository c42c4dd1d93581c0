#pragma once
// Progression templates: the records of a template and of the mood query, the
// table of 125 templates from which the loop plan takes its progression, the
// library of common roman-numeral progressions that earns a template a bonus,
// and the weighted choice of a template.

#include "plugin/Rng.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace qv::gen {

// One chord of a template, relative to the key root.
struct TemplateChord {
    int32_t rootOffset = 0;  // semitones above the key root, 0..11
    int32_t type = 0;        // index into the chord-type table
    double beats = 4.0;      // length in beats
    int32_t bassOffset = -1; // semitones above the key root, -1 for none
};

inline constexpr int kTemplateMaxChords = 8;

struct ProgressionTemplate {
    std::string_view name;  // roman-numeral label, sometimes with a note in brackets
    uint8_t scale = 0;      // the scale the template was written for
    TemplateChord chords[kTemplateMaxChords]{};
    int32_t chordCount = 0; // the first chordCount chords are used, 1..8
    double darkness = 0.0;  // matched against the emotion macro
    double richness = 0.0;  // matched against 1 - simplicity
    double weight = 1.0;    // factor of the template's score
    uint8_t pedal = 0;      // chords off the tonic without a bass get the key root as bass
};

// What the loop plan asks of a template: the song's macros (0..1) and the
// scale it must fit, or -1 for any scale.
struct ProgressionQuery {
    double emotion = 0.5;
    double tension = 0.5;
    double simplicity = 0.5;
    int32_t scale = -1;
};

inline constexpr int kProgressionTemplateCount = 125;
extern const std::array<ProgressionTemplate, kProgressionTemplateCount> progressionTemplates;

// The distinct roman-numeral texts of the progression library, in table order.
// Only the numeral text takes part in any decision.
inline constexpr int kProgressionLibraryTextCount = 139;
extern const std::array<std::string_view, kProgressionLibraryTextCount> progressionLibrary;

// One flag per template: its root motion equals that of a library progression.
// Computed on the first call (thread-safe) and kept for the life of the process.
const std::array<uint8_t, kProgressionTemplateCount>& markLibraryTemplates();
bool isLibraryTemplate(int32_t index);

// One weighted draw over every template with the uniform value u (clamped to
// 0..1); library templates weigh 1.3 times their score. -1 when no template
// scores above 0.
int32_t chooseProgressionTemplate(const ProgressionQuery& query, double u);

// Up to 8 draws: returns the first template whose length in bars divides
// loopBars, else the first template drawn; -1 when no template scores above 0.
int32_t pickProgressionTemplate(const ProgressionQuery& query, Rng& rng, int32_t loopBars);

// The same choices over any table of templates with one library flag per
// template (the functions above use progressionTemplates and its flags).
int32_t chooseProgressionTemplateFrom(std::span<const ProgressionTemplate> table,
                                      std::span<const uint8_t> libraryFlags,
                                      const ProgressionQuery& query, double u);
int32_t pickProgressionTemplateFrom(std::span<const ProgressionTemplate> table,
                                    std::span<const uint8_t> libraryFlags,
                                    const ProgressionQuery& query, Rng& rng, int32_t loopBars);

// The template's length in whole bars of four beats, rounded up.
int32_t templateBars(const ProgressionTemplate& progression);

// Root pitch classes of a roman-numeral progression ("I-V/7-vi-I/5-IV" gives
// 0 7 9 0 5). Numerals count major-scale degrees, also in minor progressions;
// slash parts are ignored. Empty when any token is not valid.
std::vector<int32_t> parseRomanProgression(std::string_view text);

} // namespace qv::gen
