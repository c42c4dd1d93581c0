/*
 * Builds the chord spans of a Chords clip by sorting a copy of its notes by start and folding each
 * onset group into a pitch-class mask. It also gathers the magnet's snap beats from other layers'
 * note starts and from the span edges. The clip is only read.
 */
#include "editing/ChordToneSpans.h"

#include <algorithm>
#include <cstddef>

namespace qv::editor {

namespace {
constexpr double kSameOnset = 1e-6;
} // namespace

std::vector<ChordToneSpan> chordToneSpans(const ClipData& chords)
{
    std::vector<NoteEvent> notes = chords.notes;
    std::stable_sort(notes.begin(), notes.end(),
                     [](const NoteEvent& a, const NoteEvent& b) { return a.start < b.start; });

    std::vector<ChordToneSpan> spans;
    for (std::size_t i = 0; i < notes.size();) {
        ChordToneSpan span;
        span.start = notes[i].start;
        for (; i < notes.size() && notes[i].start < span.start + kSameOnset; ++i)
            span.mask = static_cast<uint16_t>(span.mask | (1u << ((notes[i].pitch % 12 + 12) % 12)));
        if (!spans.empty())
            spans.back().end = span.start;
        spans.push_back(span);
    }
    if (!spans.empty())
        spans.back().end = chords.length;
    return spans;
}

std::vector<double> magnetTargets(const LayerClips& clips, LayerId openLayer, const std::vector<ChordToneSpan>& spans)
{
    std::vector<double> beats;
    for (std::size_t layer = 0; layer < clips.size(); ++layer) {
        if (layer == static_cast<std::size_t>(layerIndex(openLayer)))
            continue;
        for (const NoteEvent& n : clips[layer]->notes)
            beats.push_back(n.start);
    }
    for (const ChordToneSpan& s : spans) {
        beats.push_back(s.start);
        beats.push_back(s.end);
    }
    std::sort(beats.begin(), beats.end());

    std::vector<double> kept;
    kept.reserve(beats.size());
    // Each value is compared with the last kept value, not the previous raw one: 0, 0.6e-6, 1.2e-6
    // keeps 0 and 1.2e-6.
    for (const double b : beats)
        if (kept.empty() || b - kept.back() >= kSameOnset)
            kept.push_back(b);
    return kept;
}

} // namespace qv::editor
