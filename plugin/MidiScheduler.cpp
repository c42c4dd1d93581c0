#include "plugin/MidiScheduler.h"

#include "plugin/ClipModel.h"
#include "plugin/MusicalTime.h"

#include <algorithm>
#include <cmath>

namespace qv::engine {

double TempoMap::samplesBetween(double a, double b) const noexcept
{
    return b > a ? (b - a) * 60.0 / bpm * sampleRate : 0.0;
}

int32_t BlockSegment::offsetOf(double x) const noexcept
{
    const double v = std::round(tempo.samplesBetween(start, x) + sampleBase);
    const int32_t last = blockSize > 0 ? blockSize - 1 : 0;
    if (!(v > 0.0)) // also NaN
        return 0;
    return v >= last ? last : static_cast<int32_t>(v);
}

namespace {

MidiEvent noteOff(int32_t offset, uint8_t channel, uint8_t note)
{
    return {offset, kOrderNoteOff, static_cast<uint8_t>(0x80 + channel), note, 0};
}

uint8_t channelIndex(int32_t channel)
{
    return static_cast<uint8_t>(std::clamp(channel, 1, 16) - 1);
}

uint8_t dataByte(int32_t value)
{
    return static_cast<uint8_t>(std::clamp(value, 0, 127));
}

// First element whose time is not below lo; the lists are sorted by time.
template <typename T, typename TimeOf>
const T* firstAtOrAfter(const std::vector<T>& items, double lo, TimeOf timeOf)
{
    const auto it = std::partition_point(items.begin(), items.end(),
                                         [&](const T& item) { return timeOf(item) < lo; });
    return items.data() + (it - items.begin());
}

// The list is unordered: the last entry moves into the freed slot.
void removePending(MidiScheduler& s, int32_t i)
{
    s.pending[i] = s.pending[s.pendingCount - 1];
    --s.pendingCount;
}

// One call's work: the scheduler, the block's event list and the segment.
class Renderer {
public:
    Renderer(MidiScheduler& s, BlockEvents& e, const BlockSegment& seg)
        : sched(s), events(e), segment(seg)
    {
    }

    void flush(double x, bool inclusive)
    {
        for (int32_t i = 0; i < sched.pendingCount;) {
            const PendingNoteOff& e = sched.pending[i];
            const bool due = inclusive ? e.end <= x : e.end < x;
            if (due
                && events.append(noteOff(segment.offsetOf(std::max(e.end, segment.start)),
                                         e.channel, e.note)))
                removePending(sched, i); // the last entry moved into slot i: look at it next
            else
                ++i;
        }
    }

    void playNote(const NoteEvent& n, double t)
    {
        flush(t, true);
        const uint8_t c = channelIndex(n.channel);
        const uint8_t p = dataByte(n.pitch);
        const int32_t o = segment.offsetOf(t);

        // A note still sounding on this channel and pitch ends where the new one starts.
        for (int32_t i = 0; i < sched.pendingCount; ++i) {
            if (sched.pending[i].channel != c || sched.pending[i].note != p)
                continue;
            if (!events.append(noteOff(o, c, p)))
                return; // no room for the note-off: leave the old note sounding
            removePending(sched, i);
            break;
        }

        if (sched.pendingCount >= kMaxPendingNotes) {
            if (sched.droppedNotes < INT32_MAX)
                ++sched.droppedNotes;
            return;
        }
        const uint8_t v = static_cast<uint8_t>(std::clamp(n.velocity, 1, 127));
        if (!events.append({o, kOrderNoteOn, static_cast<uint8_t>(0x90 + c), p, v}))
            return;
        // Written so that a NaN length also gives the shortest note.
        sched.pending[sched.pendingCount++] = {t + std::max(kMinNoteBeats, n.length), c, p};
        sched.noteChannelMask |= 1u << c;
    }

    // Plays clip time [lo, hi) of the cycle that starts at s.
    void renderCycle(const ClipData& clip, double s, double lo, double hi)
    {
        const auto noteStart = [](const NoteEvent& n) { return n.start; };
        const NoteEvent* notesEnd = clip.notes.data() + clip.notes.size();
        for (const NoteEvent* n = firstAtOrAfter(clip.notes, lo, noteStart);
             n != notesEnd && n->start < hi; ++n)
            if (!n->muted)
                playNote(*n, s + n->start);

        const auto bendTime = [](const BendPoint& b) { return b.time; };
        const BendPoint* bendsEnd = clip.bends.data() + clip.bends.size();
        for (const BendPoint* b = firstAtOrAfter(clip.bends, lo, bendTime);
             b != bendsEnd && b->time < hi; ++b) {
            const uint8_t c = channelIndex(b->channel);
            const int32_t v = std::clamp(b->value, 0, 16383);
            events.append({segment.offsetOf(s + b->time), kOrderControl,
                           static_cast<uint8_t>(0xE0 + c), static_cast<uint8_t>(v & 0x7F),
                           static_cast<uint8_t>(v >> 7)});
            sched.bendChannelMask |= 1u << c; // also when the event did not fit
        }

        const auto ccTime = [](const CcPoint& cc) { return cc.time; };
        const CcPoint* ccsEnd = clip.ccs.data() + clip.ccs.size();
        for (const CcPoint* cc = firstAtOrAfter(clip.ccs, lo, ccTime);
             cc != ccsEnd && cc->time < hi; ++cc)
            events.append({segment.offsetOf(s + cc->time), kOrderControl,
                           static_cast<uint8_t>(0xB0 + channelIndex(cc->channel)),
                           dataByte(cc->controller), dataByte(cc->value)});
    }

    void render()
    {
        const double p = std::max(segment.start, 0.0); // nothing plays before position 0
        const ClipData* clip = sched.clip;
        if (clip != nullptr && clip->length > 0.0 && segment.end > p) {
            const double len = clip->length;
            double k = std::floor(p / len); // cycle k covers [k * len, (k + 1) * len)
            double s = k * len;
            while (s < segment.end) {
                const double lo = std::max(p - s, 0.0);
                const double hi = std::min(segment.end - s, len);
                const int32_t countBefore = events.count;
                if (hi > lo)
                    renderCycle(*clip, s, lo, hi);
                // A whole cycle that added no event found the list full, nothing
                // in the clip that can sound, or every note turned away by a
                // full pending store; later cycles of this segment would add
                // nothing more. Stop, so an absurd tempo cannot walk millions
                // of cycles in one block.
                if (lo == 0.0 && hi == len && events.count == countBefore)
                    break;
                const double next = (k + 1.0) * len;
                if (!(next > s)) // beyond what a double can count in cycles
                    break;
                k += 1.0;
                s = next;
            }
        }
        flush(segment.end, false); // a note ending exactly at the end goes next segment
    }

private:
    MidiScheduler& sched;
    BlockEvents& events;
    const BlockSegment& segment;
};

} // namespace

void MidiScheduler::renderSegment(BlockEvents& events, const BlockSegment& segment) noexcept
{
    Renderer(*this, events, segment).render();
}

void MidiScheduler::flushNoteOffs(BlockEvents& events, const BlockSegment& segment, double x,
                                  bool inclusive) noexcept
{
    Renderer(*this, events, segment).flush(x, inclusive);
}

void MidiScheduler::releaseAll(BlockEvents& events, int32_t offset, bool reset) noexcept
{
    for (int32_t i = 0; i < pendingCount;) {
        if (events.append(noteOff(offset, pending[i].channel, pending[i].note)))
            removePending(*this, i);
        else
            ++i;
    }
    if (!reset)
        return;
    // A channel's bit is cleared only once its reset message is in the list;
    // what did not fit goes out with the next reset.
    for (uint8_t c = 0; c < 16; ++c) {
        const uint32_t bit = 1u << c;
        if ((noteChannelMask & bit) != 0
            && events.append({offset, kOrderControl, static_cast<uint8_t>(0xB0 + c), 123, 0}))
            noteChannelMask &= ~bit;
        if ((bendChannelMask & bit) != 0
            && events.append({offset, kOrderControl, static_cast<uint8_t>(0xE0 + c), 0, 64}))
            bendChannelMask &= ~bit;
    }
}

void MidiScheduler::reset() noexcept
{
    pendingCount = 0;
    wasPlaying = false;
    noteChannelMask = 0;
    bendChannelMask = 0;
}

} // namespace qv::engine
