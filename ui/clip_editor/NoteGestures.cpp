#include "ui/clip_editor/NoteGestures.h"

#include "plugin/MusicalTime.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace qv::ui {

namespace {

// A grid line counts as no farther than a magnet target within this much.
constexpr double kMagnetTieEpsilon = 1e-12;

} // namespace

double SnapSettings::gridStep() const
{
    return noteValueBeats(gridDenominator, static_cast<gen::RateModifier>(gridModifier));
}

SnapResult snapNoteBeat(double beat, const SnapSettings& snap)
{
    const double x = std::max(0.0, beat);
    SnapResult result{x, SnapResult::kFree, 0.0};
    if (!snap.snapOn || snap.snapBypass)
        return result;

    const double step = snap.gridStep();
    double g = step > 0.0 ? step * std::round(x / step) : x; // std::round: halves away from zero
    g = std::max(0.0, g);
    const double dg = std::abs(g - x);

    if (snap.magnetBeats != nullptr && !snap.magnetBeats->empty()) {
        const std::vector<double>& targets = *snap.magnetBeats;
        // The first target at or after x, or the one before it; the earlier on a tie.
        const auto after = std::lower_bound(targets.begin(), targets.end(), x);
        double m = after != targets.end() ? *after : targets.back();
        if (after != targets.begin() && after != targets.end()) {
            const double before = *(after - 1);
            if (x - before <= m - x)
                m = before;
        }
        const double dm = std::abs(m - x);
        if (dm <= snap.magnetRadius && dg + kMagnetTieEpsilon >= dm)
            return {m, SnapResult::kMagnet, m};
    }
    return {g, SnapResult::kGrid, 0.0};
}

int32_t nearestPitchInMask(int32_t pitch, uint16_t mask)
{
    if ((mask & 0xFFFu) == 0)
        return pitch;
    const auto fits = [mask](int32_t p) {
        return p >= 0 && p <= 127 && ((static_cast<unsigned>(mask) >> pitchClass(p)) & 1u) != 0;
    };
    for (int32_t d = 0; d <= 11; ++d) {
        if (fits(pitch - d))
            return pitch - d;
        if (fits(pitch + d))
            return pitch + d;
    }
    return pitch;
}

void selectNotesFromId(const editor::EditModel& model, uint32_t firstId, editor::NoteSelection& selection)
{
    std::vector<uint32_t> ids;
    for (const editor::NoteEntry& e : model.data()->notes)
        if (e.id >= firstId)
            ids.push_back(e.id);
    selection.set(std::move(ids));
}

int32_t snapNotePitch(const NoteGestureContext& context, int32_t pitch, bool bypass)
{
    const int32_t p = std::clamp(pitch, 0, 127);
    if (!context.snap.snapOn || context.snap.snapBypass || bypass || !context.scaleLock)
        return p;
    return nearestPitchInMask(p, theory::scaleMask(context.key, context.scale));
}

editor::DeltaCommandPtr makeCopyNotesCommand(const editor::EditModel& model, std::vector<NoteEvent> copies,
                                             uint8_t overlapMode)
{
    editor::DeltaCommandPtr created = editor::makeCreateNotesCommand(model, copies, overlapMode);
    std::vector<editor::NoteChange> changes = created->changes();
    // The new notes come first, in the order of the copies, each at its
    // copy's start, pitch and channel; copies dropped over a locked note are
    // missing. Each takes back the flags of its copy.
    size_t next = 0;
    for (editor::NoteChange& change : changes) {
        if (change.id != 0 || change.before || !change.after)
            continue;
        NoteEvent& made = *change.after;
        while (next < copies.size()) {
            const NoteEvent& copy = copies[next++];
            if (copy.start == made.start && copy.pitch == made.pitch && copy.channel == made.channel) {
                made.locked = copy.locked;
                made.ghost = copy.ghost;
                made.muted = copy.muted;
                break;
            }
        }
    }
    return std::make_unique<editor::DeltaCommand>(created->name(), created->mergeKind(), created->mergeable(),
                                                  std::move(changes));
}

} // namespace qv::ui
