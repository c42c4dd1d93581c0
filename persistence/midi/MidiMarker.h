#pragma once
// A marker of a MIDI file: a text at a position in beats. The file writer puts
// markers into the conductor track; the file reader collects them from every
// track.

#include <string>

namespace qv::io {

struct MidiMarker {
    double beat = 0.0;
    std::string text;

    bool operator==(const MidiMarker&) const = default;
};

} // namespace qv::io
