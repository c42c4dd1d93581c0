#pragma once
// Progression fit to kept notes: when a loop is composed around anchor notes
// and the Chords layer is free, every built-in progression template that fits
// the scale and tiles the loop is scored against the anchors in the song's key:
// upper-layer anchors should be chord tones (scale tones will do on weak
// positions), bass anchors the chord's root or bass, and few anchors should
// rub a semitone against a chord tone. A template under which a locked note
// clearly cannot sound has a conflict.

#include "compose/ComposeRecords.h"
#include "generators/ProgressionTemplates.h"
#include "theory/Scales.h"

#include <cstdint>
#include <span>
#include <vector>

namespace qv::engine {

// One chord of a template on a key, in beats from the template's start.
struct TemplateChordSpan {
    int32_t rootPc = 0;
    int32_t bassPc = 0;    // the slash bass, or the root when there is none
    uint16_t toneMask = 0; // bit p for each chord-tone pitch class p
    double start = 0.0;
    double end = 0.0;

    bool operator==(const TemplateChordSpan&) const = default;
};

struct ProgressionFitOptions {
    double barBeats = 4.0;       // 0 or less: 4.0
    int32_t maxResults = 0;      // 0 or less: no limit
    bool keepConflicting = false;
};

struct ProgressionFit {
    int32_t templateIndex = -1;
    double fit = 0.0;            // 0..1
    double upperScore = 0.0;
    double bassScore = 0.0;
    int32_t clashCount = 0;       // non-chord anchors a semitone from a chord tone
    int32_t lockedClashCount = 0; // those of them that are locked
    bool conflict = false;

    bool operator==(const ProgressionFit&) const = default;
};

std::vector<TemplateChordSpan> templateChordSpans(const gen::ProgressionTemplate& progression, int32_t keyRoot);

// The templates of the built-in table scored against the snapshot's anchors,
// best first: without conflict before with, higher fit, lower index.
std::vector<ProgressionFit> fitProgressions(const AnchorSnapshot& snapshot, int32_t keyRoot, theory::ScaleId scale,
                                            int32_t bars, const ProgressionFitOptions& options);
// The same over any table of templates (indices into it).
std::vector<ProgressionFit> fitProgressionsFrom(std::span<const gen::ProgressionTemplate> table,
                                                const AnchorSnapshot& snapshot, int32_t keyRoot,
                                                theory::ScaleId scale, int32_t bars,
                                                const ProgressionFitOptions& options);

} // namespace qv::engine
