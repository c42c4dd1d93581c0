#pragma once

// Values the note grid's gestures keep while they run and its paint shows:
// where a dragged beat snapped, the runs a glue sweep would join and the cuts
// a knife line would make. Standard C++ only.

#include <cstdint>
#include <vector>

namespace qv::ui {

// A snapped beat: free (0), on the grid (1) or on a magnet target (2).
struct SnapResult {
    static constexpr uint8_t kFree = 0;
    static constexpr uint8_t kGrid = 1;
    static constexpr uint8_t kMagnet = 2;

    double beat = 0.0;
    uint8_t kind = kFree;
    double target = 0.0; // the magnet target, for kind kMagnet
};

// Neighbouring notes of one pitch and channel that a glue joins into one.
struct GlueRun {
    uint32_t firstId = 0; // the run's earliest note, which stays
    double start = 0.0;
    double end = 0.0;
    int32_t pitch = 0;
    int32_t channel = 1;
    int32_t count = 0;
    std::vector<uint32_t> ids; // in run order
};

// One cut of the knife: the note and the beat it is split at.
struct KnifeCut {
    uint32_t id = 0;
    double beat = 0.0;
};

} // namespace qv::ui
