/*
 * Builds one undoable command that reshapes the pitch bend, or the controller 1 line for mod-wheel
 * vibrato, under the chosen notes. shapeBendCommand takes the editable notes and can first spread
 * them over MPE member channels. For each note it then clears that note's old bend points on its
 * channel, builds the new shape with shapePoints, thins it with thinBendPoints and may add a
 * centre reset at the end. All of this works on copies of the lane data. A compound command then
 * holds the channel moves and, after them, the replacement lane.
 */
#include "ui/clip_editor/ShapeBend.h"

#include "editing/LaneEditCommands.h"
#include "editing/NoteEditCommands.h"
#include "generators/BendShaping.h"
#include "plugin/ClipModel.h"
#include "plugin/MidiSetup.h"
#include "plugin/MusicalTime.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <utility>

namespace qv::ui {

namespace {

// Lets points sitting exactly on a note's start or end count as inside it, despite rounding.
constexpr double kTimeSlack = 1e-9;
// The 14-bit pitch bend value for no bend.
constexpr int32_t kCentre = 8192;
constexpr int32_t kModWheel = 1;
constexpr double kMinGapSeconds = 0.002;
constexpr double kChannelRelease = 1.0 / 64.0; // beats a member channel stays busy after its note
constexpr int32_t kMaxMemberCount = 15;

double msToBeats(double ms, double tempo)
{
    // Negative times count as 0; at 120 bpm, 500 ms is 0.5 × 120 / 60 = 1 beat.
    return std::max(0.0, ms) / 1000.0 * tempo / 60.0;
}

// Controller 1 rising from 0 after the delay to the depth's share of 127 and
// back to 0 at the note end, in place of the note's controller 1 points.
void appendModWheel(std::vector<CcPoint>& ccs, const NoteEvent& note, double len, int32_t channel,
                    const editor::BendEditOptions& o, double tempo)
{
    const double s = note.start;
    const double e = s + len;
    std::erase_if(ccs, [&](const CcPoint& p) {
        return p.controller == kModWheel && p.channel == channel && p.time >= s - kTimeSlack
               && p.time <= s + note.length + kTimeSlack;
    });
    const double delay = msToBeats(o.vibratoDelayMs, tempo);
    // When the delay leaves no room before the end, the note's old controller 1 points are still
    // removed and none are added.
    if (delay >= len - kMinNoteBeats)
        return;
    const double ramp = msToBeats(o.vibratoFadeMs, tempo);
    const double rise = s + delay;
    // The peak stays kMinNoteBeats before the note end, so it always comes before the closing 0.
    const double peakTime = std::min(e - kMinNoteBeats, rise + ramp);
    // The full rise unless the note end cuts it (so the exact peak is not lost to rounding).
    const double reached =
        ramp > 0.0 && peakTime < rise + ramp ? std::clamp((peakTime - rise) / ramp, 0.0, 1.0) : 1.0;
    // A depth of 50 or more gives the full 127; depth 25 with the full rise gives lround(63.5) =
    // 64.
    const auto peak =
        static_cast<int32_t>(std::lround(std::clamp(o.vibratoDepth / 50.0, 0.0, 1.0) * 127.0 * reached));
    // With no delay and no ramp, peakTime equals the start, so the line jumps straight to the peak
    // and gets no leading 0.
    if (peakTime > s)
        ccs.push_back({s, kModWheel, 0, channel});
    if (delay > 0.0 && ramp > 0.0)
        ccs.push_back({rise, kModWheel, 0, channel});
    ccs.push_back({peakTime, kModWheel, peak, channel});
    ccs.push_back({e, kModWheel, 0, channel});
}

// The bend points of one note's shape (before thinning).
std::vector<BendPoint> shapePoints(const NoteEvent& note, double len, int32_t channel,
                                   const editor::BendEditOptions& o, double tempo, bool& overRange)
{
    const double s = note.start;
    const double e = s + len;
    const double b = o.lengthBeats > 0.0 ? o.lengthBeats : msToBeats(o.lengthMs, tempo);
    const double span = b > len ? len : std::max(b, kMinNoteBeats);
    const double range = std::max(0.01, o.bendRange);
    const double size = std::abs(o.amount);
    std::vector<BendPoint> points;
    const auto curve = [&](double from, double to, double fromSemis, double toSemis) {
        editor::appendBendCurve(points, from, to, fromSemis, toSemis, o.curve, o.steps, tempo, range, channel,
                                overRange);
    };
    // Scoop and slide move back to pitch over `span` from the note start, the scoop from below;
    // dive and rise bend over the whole note; fall-off holds the centre and bends down over the
    // last `span`.
    switch (o.shape) {
    case editor::bend_shape::kScoop:
        curve(s, s + span, -size, 0.0);
        break;
    case editor::bend_shape::kDive:
        curve(s, e, 0.0, -size);
        break;
    case editor::bend_shape::kRise:
        curve(s, e, 0.0, size);
        break;
    case editor::bend_shape::kFallOff:
        points.push_back({s, kCentre, channel});
        curve(e - span, e, 0.0, -size);
        break;
    case editor::bend_shape::kVibrato: {
        points.push_back({s, kCentre, channel});
        const double rate = std::clamp(o.vibratoRate, 0.1, 20.0);
        const double depth = std::clamp(o.vibratoDepth, 0.0, 200.0) / 100.0;
        const double seconds = len * 60.0 / tempo;
        const double delay = std::max(0.0, o.vibratoDelayMs) / 1000.0;
        if (!(depth > 0.0) || !(seconds > delay))
            break;
        // At most 1024 steps over the vibrato part, and never more than 12 per cycle; a 2 s note
        // at 6 Hz with no delay gives dt = max(0.00195, 1/72) ≈ 0.0139 s and n = 144.
        const double dt = std::max((seconds - delay) / 1024.0, 1.0 / (12.0 * rate));
        const auto n = static_cast<int64_t>(std::ceil((seconds - delay) / dt));
        const double fade = std::max(0.0, o.vibratoFadeMs) / 1000.0;
        for (int64_t i = 0; i < n; ++i) {
            const double u = static_cast<double>(i) * dt;
            // The depth grows linearly from 0 over the fade time, counted from the end of the
            // delay.
            const double weight = fade > 0.0 ? std::min(u / fade, 1.0) : 1.0;
            const double semis = std::sin(2.0 * std::numbers::pi * rate * u) * depth * weight;
            // u is seconds after the delay, turned back into beats from the note start.
            points.push_back({s + (u + delay) * tempo / 60.0,
                              editor::bendValueForSemitones(semis, range, overRange), channel});
        }
        break;
    }
    case editor::bend_shape::kQuarterTone:
        // A single held point half a semitone up or down, in the direction of the amount's sign,
        // with no return.
        points.push_back({s, editor::bendValueForSemitones(o.amount < 0.0 ? -0.5 : 0.5, range, overRange), channel});
        break;
    default: // Slide, and any unknown shape
        curve(s, s + span, o.amount, 0.0);
        break;
    }
    return points;
}

} // namespace

double snapBendAmount(double semitones)
{
    double best = kShapeBendAmounts.front();
    for (const double amount : kShapeBendAmounts)
        if (std::abs(amount - semitones) < std::abs(best - semitones))
            best = amount; // ascending list: a tie keeps the lower
    return best;
}

void removeBendPointsInNote(std::vector<BendPoint>& bends, double start, double length, int32_t channel)
{
    // The channel is clamped the same way as the channels of the stored points, so out-of-range
    // channels still match.
    const int32_t c = clampMidiChannel(channel);
    std::erase_if(bends, [&](const BendPoint& p) {
        return p.channel == c && p.time >= start - kTimeSlack && p.time <= start + length + kTimeSlack;
    });
}

void sortBendPointsByChannel(std::vector<BendPoint>& bends)
{
    std::stable_sort(bends.begin(), bends.end(), [](const BendPoint& a, const BendPoint& b) {
        return a.channel != b.channel ? a.channel < b.channel : a.time < b.time;
    });
}

std::vector<BendPoint> thinBendPoints(std::vector<BendPoint> bends, double tempo)
{
    sortBendPointsByChannel(bends);
    // 2 ms in beats, with tempo at least 1: at 120 bpm that is 0.004 beats.
    const double gap = std::max(1.0, tempo) * kMinGapSeconds / 60.0;
    std::vector<BendPoint> out;
    out.reserve(bends.size());
    // Within each channel's run, the first point is kept and repeats of the last kept value are
    // dropped. Points closer than the gap are skipped, except the run's last one: it replaces the
    // previous kept point when the run already has two, or else is added, so a curve's final value
    // survives.
    for (size_t first = 0; first < bends.size();) {
        size_t end = first + 1;
        while (end < bends.size() && bends[end].channel == bends[first].channel)
            ++end;
        const size_t runStart = out.size();
        out.push_back(bends[first]);
        for (size_t i = first + 1; i < end; ++i) {
            const BendPoint& p = bends[i];
            if (p.value == out.back().value)
                continue;
            if (p.time - out.back().time < gap) {
                if (i + 1 != end)
                    continue;
                if (out.size() - runStart >= 2)
                    out.back() = p;
                else
                    out.push_back(p);
                continue;
            }
            out.push_back(p);
        }
        first = end;
    }
    // Back to time order; the stable sort keeps channel order among points at equal times.
    std::stable_sort(out.begin(), out.end(), [](const BendPoint& a, const BendPoint& b) { return a.time < b.time; });
    return out;
}

ShapeBendEdit shapeBendCommand(const editor::EditModel& model, const std::vector<uint32_t>& ids,
                               const editor::BendEditOptions& options)
{
    ShapeBendEdit out;
    const std::vector<const editor::NoteEntry*> entries = editor::editableNotes(model, ids);
    // With no editable notes the command changes neither channels nor lanes.
    if (entries.empty()) {
        out.command = editor::makeEmptyDeltaCommand("Shape pitch bend", editor::merge_kind::kBendShape);
        return out;
    }

    std::vector<NoteEvent> notes;
    notes.reserve(entries.size());
    for (const editor::NoteEntry* e : entries)
        notes.push_back(e->note);
    if (options.ownChannels) {
        const std::vector<int32_t> members =
            options.channels.empty() ? engine::mpeMemberChannels(kMaxMemberCount) : options.channels;
        editor::MpeAssignment assigned = editor::assignMpeChannels(notes, members, {}, kChannelRelease);
        notes = std::move(assigned.notes);
        out.sharedChannel = assigned.sharedCount > 0;
    }

    const editor::ModelData& data = *model.data();
    std::vector<BendPoint> bends = data.bends;
    std::vector<CcPoint> ccs = data.ccs;
    std::vector<BendPoint> added;
    std::vector<editor::NoteChange> channelChanges;
    const double tempo = std::max(1.0, options.tempo);
    const bool modWheel = options.vibratoAsModWheel && options.shape == editor::bend_shape::kVibrato;

    for (size_t i = 0; i < notes.size(); ++i) {
        const NoteEvent& note = notes[i];
        // len floors very short notes for the shape, while the old bend points are removed over
        // the stored length.
        const double len = std::max(kMinNoteBeats, note.length);
        const int32_t channel = clampMidiChannel(note.channel);
        if (modWheel) {
            appendModWheel(ccs, note, len, channel, options, tempo);
        } else {
            removeBendPointsInNote(bends, note.start, note.length, channel);
            std::vector<BendPoint> points =
                thinBendPoints(shapePoints(note, len, channel, options, tempo, out.overRange), tempo);
            // The reset is skipped when the last point is already the centre.
            if (options.resetAtEnd && (points.empty() || points.back().value != kCentre))
                points.push_back({note.start + len, kCentre, channel});
            added.insert(added.end(), points.begin(), points.end());
        }
        // notes was filled from entries in order, so index i matches; comparing with the stored
        // note records each channel the assignment moved.
        const NoteEvent& stored = entries[i]->note;
        if (note.channel != stored.channel) {
            NoteEvent moved = stored;
            moved.channel = note.channel;
            editor::markEdited(moved);
            channelChanges.push_back({entries[i]->id, stored, moved});
        }
    }
    // The new points join only after every note's removal has run, so a later note on the same
    // channel cannot erase an earlier note's new shape.
    bends.insert(bends.end(), added.begin(), added.end());

    auto compound = std::make_unique<editor::CompoundCommand>("Shape pitch bend");
    // The channel moves come first in the compound, then the lane that holds the new bend and
    // controller 1 points.
    compound->add(std::make_unique<editor::DeltaCommand>("Assign bend channels", editor::merge_kind::kBendShape,
                                                         false, std::move(channelChanges)));
    compound->add(editor::makeLaneCommand(model, "Shape pitch bend lane", std::move(bends), std::move(ccs)));
    out.command = std::move(compound);
    return out;
}

} // namespace qv::ui
