/*
 * Runs one audio block. process picks the tempo, then fills a BlockTiming from the host transport
 * or from the own clock. It streams the loop's setup messages, leftover note-offs and the
 * scheduler's events into one fixed buffer and orders them, then drains the audition queue into a
 * second buffer. State carried between blocks lives in the engine: setup position, own-clock beat,
 * play flags and notes left hanging. prepare resets that state and queues note-offs for whatever
 * still sounded.
 */
#include "plugin/BlockEngine.h"

#include "plugin/MusicalTime.h"

#include <algorithm>
#include <cmath>

namespace qv::engine {

namespace {

constexpr std::array<uint8_t, 6> kMmcPlay{0xF0, 0x7F, 0x7F, 0x06, 0x02, 0xF7};
constexpr std::array<uint8_t, 6> kMmcStop{0xF0, 0x7F, 0x7F, 0x06, 0x01, 0xF7};

// Needs n above 0, which process ensures by returning early when n <= 0; with n = 4 an offset of 6
// becomes 3.
int32_t clampOffset(int32_t offset, int32_t n) noexcept
{
    return std::clamp(offset, 0, n - 1);
}

// Rejects NaN, infinities, zero and negatives, so a bad value cannot turn a beat step into NaN or
// infinity.
bool positiveFinite(double x) noexcept
{
    return std::isfinite(x) && x > 0.0;
}

} // namespace

std::span<const uint8_t> mmcMessage(MmcCommand command) noexcept
{
    // None gives an empty span, so a caller can send whatever comes back without checking the
    // command first.
    switch (command) {
    case MmcCommand::Play:
        return kMmcPlay;
    case MmcCommand::Stop:
        return kMmcStop;
    case MmcCommand::None:
        break;
    }
    return {};
}

void BlockEngine::prepare(double sampleRate) noexcept
{
    sampleRate_ = sampleRate > 0.0 ? sampleRate : 44100.0;

    // What still sounds gets its note-off from the next block.
    const auto remember = [this](uint8_t channel, uint8_t note) {
        // A note already remembered is not added twice.
        for (int32_t i = 0; i < hangingCount_; ++i)
            if (hanging_[static_cast<size_t>(i)].channel == channel
                && hanging_[static_cast<size_t>(i)].note == note)
                return;
        // When hanging_ is full the note itself is dropped, but its channel bit is still set, so
        // the channel-wide note-off still reaches it.
        if (hangingCount_ < static_cast<int32_t>(hanging_.size()))
            hanging_[static_cast<size_t>(hangingCount_++)] = {channel, note};
        hangingChannels_ |= 1u << (channel & 0x0F);
    };
    // Pending notes must be read before sched_.reset() below clears them; the audition slots hand
    // theirs to the same lambda as they are cleared.
    for (int32_t i = 0; i < sched_.pendingCount; ++i)
        remember(sched_.pending[static_cast<size_t>(i)].channel,
                 sched_.pending[static_cast<size_t>(i)].note);
    slots_.clear(remember);

    sched_.reset();
    ownClockBeat_ = 0.0;
    ownClockRunning_ = false;
    wasPlaying_ = false;
    setupIndex_ = 0;
}

double BlockEngine::tempoFor(const HostPosition& host, const TransportSettings& settings) noexcept
{
    // The host tempo wins only when syncing is on and the host gave a positive finite tempo;
    // otherwise the global tempo, clamped, is used.
    if (settings.syncToHost && host.bpm && positiveFinite(*host.bpm))
        return *host.bpm; // the host's tempo is followed as it is
    return clampTempo(settings.globalBpm);
}

void BlockEngine::sendSetup(BlockEvents& events, int32_t n) noexcept
{
    const auto count = static_cast<int32_t>(setup_.size());
    // setupIndex_ survives across blocks, so a setup list longer than the buffer's room goes out
    // over several blocks; message 5 in a 4-sample block lands at sample 3.
    for (; setupIndex_ < count; ++setupIndex_) {
        MidiEvent e = setup_[static_cast<size_t>(setupIndex_)];
        e.offset = clampOffset(e.offset, n);
        if (!events.append(e))
            return; // the rest goes out next block
    }
}

void BlockEngine::releaseHanging(BlockEvents& events) noexcept
{
    // Everything goes at sample 0, note-offs first, then the channel-wide control for each flagged
    // channel. A failed append stays queued for the next block: notes are compacted to the front
    // and channel bits stay set.
    if (hangingCount_ == 0 && hangingChannels_ == 0)
        return;
    int32_t kept = 0;
    for (int32_t i = 0; i < hangingCount_; ++i) {
        const Hanging h = hanging_[static_cast<size_t>(i)];
        if (!events.append({0, kOrderNoteOff, static_cast<uint8_t>(0x80 + h.channel), h.note, 0}))
            hanging_[static_cast<size_t>(kept++)] = h; // retried next block
    }
    hangingCount_ = kept;
    for (uint8_t c = 0; c < 16; ++c) {
        const uint32_t bit = 1u << c;
        if ((hangingChannels_ & bit) != 0
            && events.append({0, kOrderControl, static_cast<uint8_t>(0xB0 + c), 123, 0}))
            hangingChannels_ &= ~bit;
    }
}

void BlockEngine::play(BlockEvents& events, const BlockTiming& timing) noexcept
{
    // Falls back to 120 bpm and 44100 Hz.
    const TempoMap tempo{positiveFinite(timing.bpm) ? timing.bpm : 120.0,
                         positiveFinite(timing.sampleRate) ? timing.sampleRate : 44100.0};
    const int32_t n = timing.blockSize;
    double beat = timing.startBeat;

    if (sched_.wasPlaying) {
        // Two samples' worth of slack absorbs the host's rounding; anything
        // further is a jump, which ends every sounding note.
        const double tolerance = std::max(0.001, tempo.bpm * 2.0 / 60.0 / tempo.sampleRate);
        if (std::abs(beat - sched_.expectedBeat) <= tolerance)
            beat = sched_.expectedBeat;
        else
            sched_.releaseAll(events, 0, false);
    }

    double remaining = n;
    double sampleBase = 0.0;
    // Example: 480 samples at 48000 Hz and 120 bpm cover 0.02 beats. From beat 3.99 with loopEnd 4
    // the end would be 4.01, so this segment stops at 4 and the rest of the block restarts at
    // loopStart.
    for (int32_t segments = 0;; ++segments) {
        double end = beat + remaining / tempo.sampleRate * tempo.bpm / 60.0;
        // At most kMaxSegments - 1 wraps; the last segment runs on past loopEnd. The 1e-12 slack
        // keeps rounding from causing an empty wrap.
        const bool wrap = timing.looping && timing.loopEnd > timing.loopStart && timing.loopEnd > beat
                          && segments < kMaxSegments - 1 && end > timing.loopEnd + 1e-12;
        if (wrap)
            end = timing.loopEnd;
        sched_.renderSegment(events, {tempo, beat, end, sampleBase, n});
        if (!wrap) {
            sched_.expectedBeat = end;
            break;
        }
        // sampleBase is where the next segment starts inside the block.
        const double used = tempo.samplesBetween(beat, end);
        sampleBase += used;
        remaining -= used;
        const double at = std::round(sampleBase);
        // Notes sounding at the wrap end at the wrap's sample, rounded and held within 0..n-1.
        sched_.releaseAll(events, at >= n - 1 ? n - 1 : (at > 0.0 ? static_cast<int32_t>(at) : 0),
                          false);
        beat = timing.loopStart;
    }
    sched_.wasPlaying = true;
}

const BlockOutput& BlockEngine::process(const LoopView& loop, const HostPosition& host,
                                        const TransportSettings& settings, int32_t n) noexcept
{
    // Cleared every block, so no span from the previous block survives; for n <= 0 ran stays
    // false.
    out_ = {};
    if (n <= 0)
        return out_;
    out_.ran = true;

    // A newly published loop sends its setup messages from the next block on.
    if (loop.identity != cachedLoop_) {
        cachedLoop_ = loop.identity;
        sched_.clip = loop.clip;
        setup_ = loop.setup;
        setupIndex_ = 0;
    }

    out_.hostPlaying = host.playing;
    const double tempo = tempoFor(host, settings);
    out_.tempo = tempo;

    const bool ownClock = settings.playWhenStopped && !host.playing;
    // The own clock starts again from beat 0 each time it starts running.
    if (ownClock && !ownClockRunning_)
        ownClockBeat_ = 0.0;

    BlockTiming& timing = out_.timing;
    timing.bpm = tempo;
    timing.sampleRate = sampleRate_;
    timing.blockSize = n;
    if (host.playing) {
        timing.startBeat = host.ppq;
        timing.playing = true;
        // Loop points are taken only when the host loops and end lies past start.
        if (host.looping && host.loop && host.loop->end > host.loop->start) {
            timing.looping = true;
            timing.loopStart = host.loop->start;
            timing.loopEnd = host.loop->end;
        }
    } else {
        timing.startBeat = ownClockBeat_;
        if (ownClock && tempo > 0.0 && sampleRate_ > 0.0)
            ownClockBeat_ += n / sampleRate_ * tempo / 60.0;
        timing.playing = ownClock;
    }

    // Machine control follows the own clock only, never the host transport.
    if (ownClock != ownClockRunning_ && settings.sendMmc)
        out_.mmc = ownClock ? MmcCommand::Play : MmcCommand::Stop;
    // Recorded even when sendMmc is off, so a later enabling sends nothing for an earlier change.
    ownClockRunning_ = ownClock;

    // The setup messages go out again at each start of play.
    if (timing.playing && !wasPlaying_)
        setupIndex_ = 0;
    wasPlaying_ = timing.playing;

    BlockEvents events(buffer_.data(), kBlockEventCapacity);
    if (timing.playing)
        sendSetup(events, n);
    // Messages before this count are left out of the sort, so the setup keeps its list order at
    // the front.
    const int32_t setupCount = events.count;

    releaseHanging(events);
    if (!timing.playing) {
        if (sched_.wasPlaying) {
            // The scheduler ends what it holds at sample 0, once, since wasPlaying is cleared
            // right after.
            sched_.releaseAll(events, 0, true);
            sched_.wasPlaying = false;
        }
    } else {
        play(events, timing);
    }
    sortMidiEvents(events.added().subspan(static_cast<size_t>(setupCount)));
    out_.events = events.added();
    out_.overflow = events.overflow;

    // The request is read before the queue, so that what was queued ahead of
    // it (the editor's own note-offs) is sent first.
    if (releaseRequested_.exchange(false, std::memory_order_acquire))
        releasing_ = true;
    // Audition messages go to their own buffer, after the block's events.
    BlockEvents audition(auditionBuffer_.data(), kAuditionEventCapacity);
    slots_.drain(queue_, audition);
    slots_.countDown(audition, n);
    // releasing_ stays set until releaseHeld reports done, so a release that does not finish in
    // one block goes on in the next.
    if (releasing_ && slots_.releaseHeld(audition))
        releasing_ = false;
    out_.audition = audition.added();
    return out_;
}

} // namespace qv::engine
