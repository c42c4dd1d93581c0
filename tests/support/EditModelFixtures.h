#pragma once
// Edit models opened on small clips, for the editing tests and benchmarks.

#include "editing/EditModel.h"
#include "tests/support/NoteFixtures.h"

#include <utility>
#include <vector>

namespace qv::test {

// The model of a freshly opened clip: its notes numbered 1..N in clip order.
inline editor::EditModel modelOf(const Clip& clip)
{
    editor::EditModel m;
    m.setData(editor::modelDataFromClip(clip));
    return m;
}

inline editor::EditModel modelOf(std::vector<NoteEvent> notes, double length = 4.0, bool locked = false)
{
    return modelOf(clipOf(std::move(notes), length, locked));
}

// The model of a freshly opened clip without notes, holding these lanes.
inline editor::EditModel modelOfLanes(std::vector<BendPoint> bends, std::vector<CcPoint> ccs, double length = 4.0,
                                      bool locked = false)
{
    ClipData d;
    d.length = length;
    d.locked = locked;
    d.bends = std::move(bends);
    d.ccs = std::move(ccs);
    return modelOf(makeClip(std::move(d)));
}

// The starts, pitches or velocities of the model's notes, in id order.
inline std::vector<double> startsOf(const editor::EditModel& model)
{
    std::vector<double> out;
    for (const auto& e : model.data()->notes)
        out.push_back(e.note.start);
    return out;
}

inline std::vector<int32_t> pitchesOf(const editor::EditModel& model)
{
    std::vector<int32_t> out;
    for (const auto& e : model.data()->notes)
        out.push_back(e.note.pitch);
    return out;
}

inline std::vector<int32_t> velocitiesOf(const editor::EditModel& model)
{
    std::vector<int32_t> out;
    for (const auto& e : model.data()->notes)
        out.push_back(e.note.velocity);
    return out;
}

} // namespace qv::test
