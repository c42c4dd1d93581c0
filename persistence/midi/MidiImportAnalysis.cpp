#include "persistence/midi/MidiImportAnalysis.h"

#include "persistence/forms/JsonRules.h"
#include "plugin/MusicalTime.h"
#include "plugin/SongSettings.h"
#include "theory/Scales.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <string_view>

namespace qv::io {

namespace {

constexpr int32_t kDrumChannel = 10;
constexpr double kSnapSlack = 1e-12;
constexpr double kOnsetSlack = 1e-6;     // how far after an onset other notes must still sound
constexpr double kMinKeyGap = 0.2;       // correlation lead over the runner-up for full confidence
constexpr double kPoorFit = 0.8;

using LayerOrder = std::array<LayerId, kNumLayers>;

// The layers a track's shape prefers, most wanted first.
LayerOrder preferredLayers(const TrackStats& s)
{
    using enum LayerId;
    if (s.medianPitch < 55.0 && s.chordShare < 0.3)
        return {Bass, Chords, Arp, Melody};
    if (s.chordShare >= 0.5)
        return {Chords, Arp, Melody, Bass};
    if (s.notesPerBeat >= 2.0)
        return {Arp, Melody, Chords, Bass};
    return {Melody, Arp, Chords, Bass};
}

// The preference order with the hinted layer moved to the front.
LayerOrder withHintFirst(LayerOrder order, int32_t hint)
{
    if (hint < 0 || hint >= kNumLayers)
        return order;
    const auto it = std::find(order.begin(), order.end(), static_cast<LayerId>(hint));
    std::rotate(order.begin(), it, it + 1);
    return order;
}

// A start, relative to the window, on the sixteenth grid, else on the
// sixteenth-triplet grid, when either lies within the tolerance.
double snapStart(double r, double tolerance)
{
    const double limit = tolerance + kSnapSlack;
    const double q4 = std::round(r * 4.0) / 4.0;
    if (std::abs(q4 - r) <= limit)
        return q4;
    const double q6 = std::round(r * 6.0) / 6.0;
    if (std::abs(q6 - r) <= limit)
        return q6;
    return r;
}

// A length on the sixteenth grid when within the tolerance, never below it.
double snapLength(double length, double tolerance)
{
    double d = std::round(length * 4.0) * 0.25;
    if (!(std::abs(d - length) <= tolerance + kSnapSlack))
        d = length;
    return std::max(d, tolerance);
}

// The smallest loop size that holds the bars; the longest loop when none does.
int32_t loopSizeFor(int64_t bars)
{
    for (int32_t size : {1, 2, 4, 8})
        if (size >= bars)
            return size;
    return kMaxImportLoopBars;
}

// Bars as a count: NaN and anything below one give 1, huge values saturate.
int64_t barCount(double bars)
{
    if (!(bars >= 1.0))
        return 1;
    return static_cast<int64_t>(std::min(bars, 9.0e18));
}

std::vector<ImportTrack> importTracks(const MidiFileData& file, std::vector<std::string>& warnings)
{
    std::vector<ImportTrack> out;
    for (size_t j = 0; j < file.tracks.size(); ++j) {
        const MidiTrack& track = file.tracks[j];
        ImportTrack t;
        t.trackIndex = static_cast<int32_t>(j);
        t.hint = layerForTrackName(track);
        t.maxEnd = std::numeric_limits<double>::lowest();
        t.notes.reserve(track.notes.size());
        for (const NoteEvent& n : track.notes) {
            if (n.channel == kDrumChannel)
                continue;
            t.notes.push_back(n);
            t.maxEnd = std::max(t.maxEnd, n.start + n.length);
        }
        if (!t.notes.empty())
            out.push_back(std::move(t));
        else if (!track.notes.empty())
            warnings.push_back("Track " + std::to_string(j + 1) + " is drums only: ignored");
    }
    return out;
}

// Where the notes come from and where they go in the loop.
struct Window {
    double start = 0.0;   // beats in the file
    double end = 0.0;
    int32_t spanBars = 1;   // one repetition
    double barBeats = 4.0;
    int32_t repeats = 1;
    double loopBeats = 0.0;
};

// The layer's clip, of at most kMaxClipEvents notes: past the limit the
// loop's earliest notes are kept (clip order) and the rest counted in dropped.
Clip layerClip(const std::vector<NoteEvent>& notes, const Window& w, const MidiImportOptions& options,
               size_t& dropped)
{
    ClipData d;
    d.length = w.loopBeats;
    for (const NoteEvent& n : notes) {
        if (!(n.start >= w.start - kBeatEpsilon && n.start < w.end - kBeatEpsilon))
            continue;
        const double q = snapStart(n.start - w.start, options.snapTolerance);
        const double length = snapLength(n.length, options.snapTolerance);
        for (int32_t k = 0; k < w.repeats; ++k) {
            const double start = double(k) * w.spanBars * w.barBeats + q;
            if (!(start < w.loopBeats - kBeatEpsilon))
                break; // later copies start later still
            NoteEvent c;
            c.start = start;
            c.length = std::min(w.loopBeats - start, length);
            c.pitch = n.pitch;
            c.velocity = std::clamp(n.velocity, 1, 127);
            c.channel = 1;
            c.edited = true;
            c.locked = options.locked;
            c.startOffset = n.startOffset;
            c.shift = n.shift;
            c.endOffset = n.endOffset;
            d.notes.push_back(c);
        }
    }
    dropped = 0;
    if (d.notes.size() > kMaxClipEvents) {
        sortClipNotes(d.notes);
        dropped = d.notes.size() - kMaxClipEvents;
        d.notes.resize(kMaxClipEvents);
    }
    return makeClip(std::move(d)); // sorts by start, then pitch
}

void detectLayersKey(MidiImportResult& result)
{
    const LayerClips& clips = result.clips.clips;
    std::vector<WeightedPitch> pitches;
    for (LayerId id : {LayerId::Chords, LayerId::Arp, LayerId::Melody})
        for (const NoteEvent& n : clips[size_t(layerIndex(id))]->notes)
            pitches.push_back({n.pitch, n.velocity * n.length / 127.0});
    if (pitches.empty())
        for (const NoteEvent& n : clips[size_t(layerIndex(LayerId::Bass))]->notes)
            pitches.push_back({n.pitch, n.length});

    const KeyEstimate key = detectKey(pitches);
    if (!key.found)
        return;
    result.keyFound = true;
    result.key = key.best.tonic;
    result.scale = key.best.minor ? theory::kScaleAeolian : theory::kScaleIonian;
    result.confidence = key.confidence;

    const uint16_t mask = theory::scaleMask(result.key, result.scale);
    for (int32_t layer = 0; layer < kNumLayers; ++layer) {
        const std::vector<NoteEvent>& notes = clips[size_t(layer)]->notes;
        if (notes.empty())
            continue;
        const auto inKey = std::count_if(notes.begin(), notes.end(), [mask](const NoteEvent& n) {
            return (mask >> pitchClass(n.pitch) & 1) != 0;
        });
        const double fit = double(inKey) / double(notes.size());
        result.fit[size_t(layer)] = fit;
        if (fit < kPoorFit)
            result.warnings.push_back("Poor fit: only " + std::to_string(std::lround(fit * 100.0))
                                      + " % of the layer " + std::to_string(layer)
                                      + " notes are in the detected key");
    }
}

} // namespace

MidiImportResult analyseMidiFile(const MidiFileData& file, const MidiImportOptions& options)
{
    MidiImportResult result;
    result.tempoBpm = file.tempoBpm;
    std::string signatureWarning;
    if (file.numerator > 0 && file.denominator > 0) {
        if (validTimeSignature(file.numerator, file.denominator)) {
            result.numerator = file.numerator;
            result.denominator = file.denominator;
        } else {
            signatureWarning = "The file's time signature " + std::to_string(file.numerator) + "/"
                               + std::to_string(file.denominator) + " is not supported: 4/4 was used";
        }
    }
    const double barBeats = options.beatsPerBar > 0.0 && std::isfinite(options.beatsPerBar)
                                ? options.beatsPerBar
                                : beatsPerBar({result.numerator, result.denominator});

    std::vector<ImportTrack> tracks = importTracks(file, result.warnings);
    if (tracks.empty()) {
        result.warnings.push_back("The file has no melodic notes");
        return result;
    }
    // Raised only for a file that imports, so a failed import reports why it failed.
    if (!signatureWarning.empty())
        result.warnings.push_back(std::move(signatureWarning));

    // Bars of the file and of the loop.
    double lastEnd = tracks.front().maxEnd;
    for (const ImportTrack& t : tracks)
        lastEnd = std::max(lastEnd, t.maxEnd);
    const int64_t startBar = options.startBar;
    const int64_t fileBars = barCount(std::ceil(lastEnd / barBeats - 1e-9) - std::max<int64_t>(startBar, 0));
    const int32_t loopBars = options.loopBars > 0 ? std::min(options.loopBars, kMaxImportLoopBars)
                                                  : loopSizeFor(fileBars);
    Window window;
    window.spanBars = loopBars;
    window.barBeats = barBeats;
    if (options.loopBars > 0 && fileBars < loopBars && loopBars % fileBars == 0) {
        window.spanBars = static_cast<int32_t>(fileBars);
        window.repeats = static_cast<int32_t>(loopBars / fileBars);
    } else if (fileBars > loopBars) {
        result.warnings.push_back("The file is " + std::to_string(fileBars) + " bars long: bars "
                                  + std::to_string(startBar + 1) + " to " + std::to_string(startBar + loopBars)
                                  + " were imported");
    }
    result.loopBars = loopBars;
    window.start = double(startBar) * barBeats;
    window.end = window.start + window.spanBars * barBeats;
    window.loopBeats = loopBars * barBeats;

    // Layers: the tracks with more notes choose first.
    std::stable_sort(tracks.begin(), tracks.end(), [](const ImportTrack& a, const ImportTrack& b) {
        return a.notes.size() > b.notes.size();
    });
    std::array<const ImportTrack*, kNumLayers> layerTrack{};
    for (const ImportTrack& t : tracks) {
        const TrackStats stats = trackProfile(t.notes, std::max(t.maxEnd, barBeats));
        const LayerOrder order = withHintFirst(preferredLayers(stats), t.hint);
        const auto free = std::find_if(order.begin(), order.end(), [&](LayerId id) {
            return layerTrack[size_t(layerIndex(id))] == nullptr;
        });
        if (free == order.end()) {
            result.warnings.push_back("Track " + std::to_string(int64_t(t.trackIndex) + 1)
                                      + " has no free layer: ignored");
            continue;
        }
        layerTrack[size_t(layerIndex(*free))] = &t;
        result.sourceTrack[size_t(layerIndex(*free))] = t.trackIndex;
    }

    // Notes left out by the clip limit are the loss the user must hear of:
    // their warnings come first, so the summary (which shows the first) says it.
    std::vector<std::string> cutWarnings;
    for (size_t layer = 0; layer < size_t(kNumLayers); ++layer) {
        size_t dropped = 0;
        result.clips.clips[layer] = layerClip(
            layerTrack[layer] ? layerTrack[layer]->notes : std::vector<NoteEvent>{}, window, options, dropped);
        if (dropped > 0)
            cutWarnings.push_back(std::string(kLayerKeys[layer]) + ": only the first "
                                  + std::to_string(kMaxClipEvents) + " of "
                                  + std::to_string(kMaxClipEvents + dropped) + " notes were imported");
    }
    result.warnings.insert(result.warnings.begin(), std::make_move_iterator(cutWarnings.begin()),
                           std::make_move_iterator(cutWarnings.end()));

    detectLayersKey(result);
    result.ok = true;
    return result;
}

int32_t layerForTrackName(const MidiTrack& track)
{
    std::string name = track.name;
    for (char& ch : name)
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
    struct Rule {
        std::string_view word;
        LayerId layer;
    };
    // Tested in order, the first hit deciding: "Synth Pad" is a pad.
    static constexpr Rule kRules[] = {
        {"bass", LayerId::Bass},     {"sub", LayerId::Bass},        {"arp", LayerId::Arp},
        {"pluck", LayerId::Arp},     {"seq", LayerId::Arp},         {"chord", LayerId::Chords},
        {"pad", LayerId::Chords},    {"harm", LayerId::Chords},     {"keys", LayerId::Chords},
        {"piano", LayerId::Chords},  {"organ", LayerId::Chords},    {"stab", LayerId::Chords},
        {"melod", LayerId::Melody},  {"lead", LayerId::Melody},     {"vocal", LayerId::Melody},
        {"topline", LayerId::Melody}, {"hook", LayerId::Melody},    {"synth", LayerId::Melody},
    };
    for (const Rule& rule : kRules)
        if (name.find(rule.word) != std::string::npos)
            return layerIndex(rule.layer);
    return -1;
}

TrackStats trackProfile(const std::vector<NoteEvent>& notes, double spanBeats)
{
    TrackStats stats;
    if (notes.empty())
        return stats;
    const size_t n = notes.size();

    std::vector<int32_t> pitches;
    pitches.reserve(n);
    for (const NoteEvent& note : notes)
        pitches.push_back(note.pitch);
    std::nth_element(pitches.begin(), pitches.begin() + ptrdiff_t(n / 2), pitches.end());
    stats.medianPitch = pitches[n / 2];

    // A note sounds at t when start <= t < start + length. Only notes whose
    // end lies at or after their start can ever sound, and for those "ended by
    // t" implies "started by t", so the sounding count at t is the notes
    // started by t less the notes ended by t: two sorted lists and binary
    // searches, O(n log n) where comparing every pair would be quadratic.
    std::vector<double> starts;
    std::vector<double> ends;
    starts.reserve(n);
    ends.reserve(n);
    for (const NoteEvent& note : notes) {
        const double end = note.start + note.length;
        if (end >= note.start) { // false for NaN and for negative lengths
            starts.push_back(note.start);
            ends.push_back(end);
        }
    }
    std::sort(starts.begin(), starts.end());
    std::sort(ends.begin(), ends.end());
    size_t chordNotes = 0;
    for (const NoteEvent& note : notes) {
        const double t = note.start + kOnsetSlack;
        if (std::isnan(t))
            continue;
        const auto started = std::upper_bound(starts.begin(), starts.end(), t) - starts.begin();
        const auto ended = std::upper_bound(ends.begin(), ends.end(), t) - ends.begin();
        if (started - ended >= 3)
            ++chordNotes;
    }
    stats.chordShare = double(chordNotes) / double(n);
    stats.notesPerBeat = spanBeats > 0.0 ? double(n) / spanBeats : 0.0;
    stats.noteCount = static_cast<int32_t>(std::min<size_t>(n, size_t(std::numeric_limits<int32_t>::max())));
    return stats;
}

KeyEstimate detectKey(const std::vector<WeightedPitch>& pitches)
{
    std::array<double, 12> histogram{};
    for (const WeightedPitch& p : pitches)
        if (p.weight > 0.0)
            histogram[size_t(pitchClass(p.pitch))] += p.weight;
    const std::vector<KeyCandidate> ranked = rankKeys(histogram);
    KeyEstimate key;
    if (ranked.size() < 2)
        return key;
    key.found = true;
    key.best = ranked[0];
    key.second = ranked[1];
    key.confidence = std::clamp(key.best.correlation, 0.0, 1.0)
                     * std::clamp((key.best.correlation - key.second.correlation) / kMinKeyGap, 0.0, 1.0);
    return key;
}

std::vector<KeyCandidate> rankKeys(const std::array<double, 12>& histogram)
{
    if (!std::all_of(histogram.begin(), histogram.end(), [](double v) { return std::isfinite(v); }))
        return {}; // no order can be told from infinities
    const auto [lo, hi] = std::minmax_element(histogram.begin(), histogram.end());
    if (!(*hi > 0.0) || !(*hi - *lo > 1e-12))
        return {};
    std::vector<KeyCandidate> keys;
    keys.reserve(24);
    for (int32_t tonic = 0; tonic < 12; ++tonic) {
        for (const bool minor : {false, true}) {
            const std::array<double, 12>& profile = minor ? kMinorKeyProfile : kMajorKeyProfile;
            std::array<double, 12> rotated{};
            for (int32_t pc = 0; pc < 12; ++pc)
                rotated[size_t(pc)] = profile[size_t(pitchClass(pc - tonic))];
            keys.push_back({tonic, minor, pearsonCorrelation(histogram, rotated)});
        }
    }
    std::stable_sort(keys.begin(), keys.end(), [](const KeyCandidate& a, const KeyCandidate& b) {
        return a.correlation > b.correlation;
    });
    return keys;
}

double pearsonCorrelation(const std::array<double, 12>& a, const std::array<double, 12>& b)
{
    double meanA = 0.0;
    double meanB = 0.0;
    for (size_t i = 0; i < 12; ++i) {
        meanA += a[i];
        meanB += b[i];
    }
    meanA /= 12.0;
    meanB /= 12.0;
    double sa = 0.0;
    double sb = 0.0;
    double cross = 0.0;
    for (size_t i = 0; i < 12; ++i) {
        const double da = a[i] - meanA;
        const double db = b[i] - meanB;
        sa += da * da;
        sb += db * db;
        cross += da * db;
    }
    if (sa <= 1e-12 || sb <= 1e-12)
        return 0.0;
    return cross / std::sqrt(sa * sb);
}

} // namespace qv::io
