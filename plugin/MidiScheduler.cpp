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
    // Rounded half away from zero, without a library call: this runs for
    // every event of a block.
    const double v = tempo.samplesBetween(start, x) + sampleBase;
    const int32_t last = blockSize > 0 ? blockSize - 1 : 0;
    if (!(v > 0.0)) // also NaN
        return 0;
    if (v >= last - 0.5)
        return last;
    const auto whole = static_cast<int32_t>(v); // v - whole is exact
    return v - whole >= 0.5 ? whole + 1 : whole;
}

namespace {

MidiEvent noteOff(int32_t offset, uint8_t channel, uint8_t note)
{
    return {offset, kOrderNoteOff, static_cast<uint8_t>(0x80 + channel), note, 0};
}

uint8_t channelIndex(int32_t channel)
{
    return static_cast<uint8_t>(clampMidiChannel(channel) - 1);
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

} // namespace

// One call's work: the scheduler, the block's event list and the segment.
// Also the keeper of the pending heap and the voice table beside it.
class SchedulerRun {
public:
    SchedulerRun(MidiScheduler& s, BlockEvents& e, const BlockSegment& seg)
        : sched(s), events(e), segment(seg)
    {
    }

    // ---- The pending heap ------------------------------------------------------

    static MidiScheduler::Voice& voiceOf(MidiScheduler& s, uint8_t channel, uint8_t note)
    {
        return s.voices_[static_cast<size_t>(channel & 0x0F) * 128 + (note & 0x7F)];
    }

    static void place(MidiScheduler& s, int32_t i, const PendingNoteOff& e)
    {
        s.pending[static_cast<size_t>(i)] = e;
        voiceOf(s, e.channel, e.note).slot = static_cast<uint16_t>(i + 1);
    }

    static void siftUp(MidiScheduler& s, int32_t i)
    {
        const PendingNoteOff e = s.pending[static_cast<size_t>(i)];
        while (i > 0) {
            const int32_t parent = (i - 1) / 2;
            if (!(e.end < s.pending[static_cast<size_t>(parent)].end))
                break;
            place(s, i, s.pending[static_cast<size_t>(parent)]);
            i = parent;
        }
        place(s, i, e);
    }

    static void siftDown(MidiScheduler& s, int32_t i)
    {
        const PendingNoteOff e = s.pending[static_cast<size_t>(i)];
        for (;;) {
            int32_t child = 2 * i + 1;
            if (child >= s.pendingCount)
                break;
            if (child + 1 < s.pendingCount
                && s.pending[static_cast<size_t>(child + 1)].end < s.pending[static_cast<size_t>(child)].end)
                ++child;
            if (!(s.pending[static_cast<size_t>(child)].end < e.end))
                break;
            place(s, i, s.pending[static_cast<size_t>(child)]);
            i = child;
        }
        place(s, i, e);
    }

    static void push(MidiScheduler& s, const PendingNoteOff& e)
    {
        const int32_t i = s.pendingCount++;
        place(s, i, e);
        siftUp(s, i);
    }

    static void removeAt(MidiScheduler& s, int32_t i)
    {
        const PendingNoteOff gone = s.pending[static_cast<size_t>(i)];
        voiceOf(s, gone.channel, gone.note).slot = 0;
        const int32_t last = --s.pendingCount;
        if (i == last)
            return;
        place(s, i, s.pending[static_cast<size_t>(last)]);
        if (i > 0 && s.pending[static_cast<size_t>(i)].end < s.pending[static_cast<size_t>((i - 1) / 2)].end)
            siftUp(s, i);
        else
            siftDown(s, i);
    }

    // Orders the first pendingCount entries into a heap again and rebuilds
    // their voices' slots.
    static void reheap(MidiScheduler& s)
    {
        for (int32_t i = 0; i < s.pendingCount; ++i)
            place(s, i, s.pending[static_cast<size_t>(i)]);
        for (int32_t i = s.pendingCount / 2 - 1; i >= 0; --i)
            siftDown(s, i);
    }

    // ---- Rendering ---------------------------------------------------------------

    bool due(double end, double x, bool inclusive) const { return inclusive ? end <= x : end < x; }

    // Whether the list holds, at 1-based index noteOn, a note-on of this
    // channel and pitch at offset o: the note was (re)started at that very
    // sample in this block.
    static bool startedAt(const BlockEvents& events, uint16_t noteOn, int32_t o, uint8_t c, uint8_t p)
    {
        if (noteOn == 0 || noteOn > events.count)
            return false;
        const MidiEvent& e = events.events[noteOn - 1];
        return e.offset == o && e.order == kOrderNoteOn && e.status == 0x90 + c && e.data1 == p;
    }

    // A note ending on the sample where it started in this block would go
    // out off-then-on (offs sort first) and sound until the next retrigger or
    // stop. Such a note is shorter than a sample can show: its note-on is
    // taken back out of the list and no note-off is sent. Returns whether it
    // was; the caller then forgets the pending entry. The last event fills
    // the gap (the list is sorted later), and a note-on moved so keeps its
    // voice's index.
    static bool withdrawIfStartedAt(MidiScheduler& s, BlockEvents& events,
                                    const PendingNoteOff& e, int32_t offset)
    {
        MidiScheduler::Voice& voice = voiceOf(s, e.channel, e.note);
        if (!startedAt(events, voice.noteOn, offset, e.channel, e.note))
            return false;
        const int32_t gap = voice.noteOn - 1;
        voice.noteOn = 0;
        const int32_t last = --events.count;
        if (gap != last) {
            const MidiEvent moved = events.events[last];
            events.events[gap] = moved;
            if (moved.order == kOrderNoteOn) {
                MidiScheduler::Voice& mv = voiceOf(s, moved.status & 0x0F, moved.data1);
                if (mv.noteOn == last + 1)
                    mv.noteOn = static_cast<uint16_t>(gap + 1);
            }
        }
        return true;
    }

    void flush(double x, bool inclusive)
    {
        while (sched.pendingCount > 0 && due(sched.pending[0].end, x, inclusive)) {
            const PendingNoteOff e = sched.pending[0];
            const int32_t o = segment.offsetOf(std::max(e.end, segment.start));
            if (withdrawIfStartedAt(sched, events, e, o)) {
                removeAt(sched, 0);
                ++withdrawn_;
                continue;
            }
            if (!events.append(noteOff(o, e.channel, e.note))) {
                // The list is full: every other due note counts too and stays for later.
                for (int32_t i = 1; i < sched.pendingCount; ++i)
                    if (due(sched.pending[static_cast<size_t>(i)].end, x, inclusive))
                        events.countOverflow();
                return;
            }
            removeAt(sched, 0);
        }
    }

    void playNote(const NoteEvent& n, double t)
    {
        flush(t, true);
        const uint8_t c = channelIndex(n.channel);
        const uint8_t p = dataByte(n.pitch);
        const int32_t o = segment.offsetOf(t);
        // Written so that a NaN length also gives the shortest note.
        const double end = t + std::max(kMinNoteBeats, n.length);
        MidiScheduler::Voice& voice = voiceOf(sched, c, p);

        // The same note already started at this sample and still sounds (two
        // layers on one channel hitting one pitch together): a second note-on
        // would stack a voice that only one note-off ends. The sounding note
        // takes the later end instead. (One that already ended at this sample
        // was withdrawn, so this note starts afresh.)
        if (voice.slot != 0 && startedAt(events, voice.noteOn, o, c, p)) {
            PendingNoteOff& e = sched.pending[voice.slot - 1u];
            if (end > e.end) {
                e.end = end;
                siftDown(sched, voice.slot - 1);
            }
            return;
        }

        // A note still sounding on this channel and pitch ends where the new one starts.
        if (voice.slot != 0) {
            if (!events.append(noteOff(o, c, p)))
                return; // no room for the note-off: leave the old note sounding
            removeAt(sched, voice.slot - 1);
        }

        if (sched.pendingCount >= kMaxPendingNotes) {
            if (sched.droppedNotes < INT32_MAX)
                ++sched.droppedNotes;
            return;
        }
        const uint8_t v = static_cast<uint8_t>(std::clamp(n.velocity, 1, 127));
        if (!events.append({o, kOrderNoteOn, static_cast<uint8_t>(0x90 + c), p, v}))
            return;
        voice.noteOn = events.count <= UINT16_MAX ? static_cast<uint16_t>(events.count) : 0;
        push(sched, {end, c, p});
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
                // Everything put into the list, also note-ons taken back out.
                const int32_t sentBefore = events.count + withdrawn_;
                const int32_t droppedBefore = sched.droppedNotes;
                if (hi > lo)
                    renderCycle(*clip, s, lo, hi);
                if (lo == 0.0 && hi == len) {
                    // Once a whole cycle has run into a full list, later cycles
                    // could only count more overflow.
                    if (events.full())
                        break;
                    // A segment that has taken back as many note-ons as the
                    // list holds stops too: its notes lie far below a sample
                    // (later cycles take theirs back alike), and millions of
                    // cycles may fit into it.
                    if (withdrawn_ >= kBlockEventCapacity)
                        break;
                    if (events.count + withdrawn_ == sentBefore) {
                        // Nothing of a whole cycle went out: either nothing in
                        // the clip can sound (and no later cycle sends more),
                        // or every note met a full pending store, which stays
                        // full until its first note ends.
                        const int32_t dropped = sched.droppedNotes - droppedBefore;
                        if (dropped == 0)
                            break;
                        k = skipFullCycles(k, len, dropped);
                    }
                }
                const double next = (k + 1.0) * len;
                if (!(next > s)) // beyond what a double can count in cycles
                    break;
                k += 1.0;
                s = next;
            }
        }
        flush(segment.end, false); // a note ending exactly at the end goes next segment
    }

    // After whole cycle k dropped `dropped` notes with the pending store full
    // and sent nothing, every following whole cycle that ends before the first
    // pending note does the same. Counts their drops without walking them and
    // returns the last of them (k itself when none can be skipped). Keeps one
    // cycle of margin against rounding.
    double skipFullCycles(double k, double len, int32_t dropped)
    {
        const double firstEnd = sched.pending[0].end;
        const double last = std::min(std::floor(firstEnd / len), std::floor(segment.end / len)) - 2.0;
        if (!(last > k)) // also NaN
            return k;
        const double total = static_cast<double>(sched.droppedNotes) + (last - k) * dropped;
        sched.droppedNotes = total < INT32_MAX ? static_cast<int32_t>(total) : INT32_MAX;
        return last;
    }

private:
    MidiScheduler& sched;
    BlockEvents& events;
    const BlockSegment& segment;
    int32_t withdrawn_ = 0; // note-ons taken back out of the list by this run
};

void MidiScheduler::renderSegment(BlockEvents& events, const BlockSegment& segment) noexcept
{
    SchedulerRun(*this, events, segment).render();
}

void MidiScheduler::flushNoteOffs(BlockEvents& events, const BlockSegment& segment, double x,
                                  bool inclusive) noexcept
{
    SchedulerRun(*this, events, segment).flush(x, inclusive);
}

void MidiScheduler::releaseAll(BlockEvents& events, int32_t offset, bool reset) noexcept
{
    // What does not fit stays, moved to the front, and is ordered again. A
    // note started at this very offset is withdrawn instead (a host loop
    // wrapping within half a sample of its start).
    int32_t kept = 0;
    for (int32_t i = 0; i < pendingCount; ++i) {
        const PendingNoteOff e = pending[static_cast<size_t>(i)];
        if (SchedulerRun::withdrawIfStartedAt(*this, events, e, offset)
            || events.append(noteOff(offset, e.channel, e.note)))
            SchedulerRun::voiceOf(*this, e.channel, e.note).slot = 0;
        else
            pending[static_cast<size_t>(kept++)] = e;
    }
    pendingCount = kept;
    if (kept > 0)
        SchedulerRun::reheap(*this);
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
    voices_.fill({});
    wasPlaying = false;
    noteChannelMask = 0;
    bendChannelMask = 0;
}

} // namespace qv::engine
