// The processor's audio callback, once prepared, allocates nothing: this
// program counts the heap allocations made on the thread that calls
// processBlock and runs it through host play, loops, jumps, stops, the own
// clock with machine control, new loops and audition notes between two
// readings of the counter. Other threads (the pattern pool's parse, the
// message thread publishing a loop) allocate freely meanwhile, as they do in
// a host. The host's MIDI buffer is given its room up front, as hosts do.

#include "plugin/processor/QuorvandelProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <memory>
#include <semaphore>
#include <thread>
#include <vector>

// The framework's containers take their memory straight from malloc and
// realloc, not from operator new, so the whole malloc family is replaced
// here (on top of the C library's own entry points) and counted; operator
// new reaches it through malloc as well. Only the thread that opened an
// AllocationWindow counts: the flag and the count are thread-local (static
// thread-local storage of the program itself, which allocates nothing).
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace {

thread_local bool countingHere = false;
thread_local long allocationsHere = 0;

void count()
{
    if (countingHere)
        ++allocationsHere;
}

} // namespace

extern "C" {
void* malloc(size_t n)
{
    count();
    return __libc_malloc(n);
}
void* calloc(size_t k, size_t n)
{
    count();
    return __libc_calloc(k, n);
}
void* realloc(void* p, size_t n)
{
    count();
    return __libc_realloc(p, n);
}
void* memalign(size_t align, size_t n)
{
    count();
    return __libc_memalign(align, n);
}
void* aligned_alloc(size_t align, size_t n)
{
    count();
    return __libc_memalign(align, n);
}
int posix_memalign(void** out, size_t align, size_t n)
{
    count();
    void* p = __libc_memalign(align, n);
    if (p == nullptr)
        return ENOMEM;
    *out = p;
    return 0;
}
void free(void* p)
{
    __libc_free(p);
}
}

namespace qv {
namespace {

// Counts the allocations the constructing thread makes while the window is
// alive; create, read and destroy it on that one thread.
class AllocationWindow {
public:
    AllocationWindow()
    {
        allocationsHere = 0;
        countingHere = true;
    }
    ~AllocationWindow() { countingHere = false; }
    AllocationWindow(const AllocationWindow&) = delete;
    AllocationWindow& operator=(const AllocationWindow&) = delete;
    long count() const { return allocationsHere; }
};

struct ScriptedHead : juce::AudioPlayHead {
    bool playing = false;
    double ppq = 0.0;
    double bpm = 120.0;
    bool looping = false;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying(playing);
        info.setPpqPosition(ppq);
        info.setBpm(bpm);
        info.setIsLooping(looping);
        info.setLoopPoints(LoopPoints{0.0, 3.0});
        return info;
    }
};

// Four dense layers; `shift` makes each project a different loop.
Project denseProject(int shift)
{
    Project project;
    for (int layer = 0; layer < kNumLayers; ++layer) {
        ClipData d;
        d.length = 4.0;
        for (int i = 0; i < 64; ++i) {
            NoteEvent n;
            n.start = i / 16.0;
            n.length = (i % 5 == 0) ? 5.0 : 0.2;
            n.pitch = 36 + layer * 12 + (i + shift) % 12;
            d.notes.push_back(n);
            d.bends.push_back({i / 16.0, 8192 + i * 32, 1});
        }
        project.clips[static_cast<size_t>(layer)] = makeClip(std::move(d));
    }
    return project;
}

TEST(ProcessorAllocation, CounterSeesAllocations)
{
    long seen = 0;
    {
        AllocationWindow window;
        auto kept = std::make_unique<std::vector<int>>(100);
        seen = window.count();
    }
    EXPECT_GE(seen, 2);
}

// The audio callback on a thread of its own while the message thread
// publishes a loop in the middle of the audio thread's window: what the
// message thread allocates shows in its own window, not in the audio
// thread's; an allocation on the audio thread is counted there.
TEST(ProcessorAllocation, CountsOnlyTheThreadOfItsWindow)
{
    juce::ScopedJuceInitialiser_GUI juce;
    QuorvandelProcessor p;
    ScriptedHead head;
    head.playing = true;
    p.setPlayHead(&head);
    p.prepareToPlay(48000.0, 512);
    juce::AudioBuffer<float> audio(2, 512);
    juce::MidiBuffer midi;
    midi.ensureSize(1 << 16);

    std::binary_semaphore audioInWindow{0};
    std::binary_semaphore published{0};
    long audioBefore = -1;
    long audioAfter = -1;
    int audioEvents = 0;
    std::thread audioThread([&] {
        AllocationWindow window;
        p.processBlock(audio, midi);
        head.ppq += 512 / 48000.0 * head.bpm / 60.0;
        audioInWindow.release();
        published.acquire();
        p.processBlock(audio, midi); // plays the newly published loop
        audioEvents = midi.getNumEvents();
        audioBefore = window.count();
        auto kept = std::make_unique<std::vector<int>>(100);
        audioAfter = window.count();
    });
    audioInWindow.acquire();
    long messageSeen = 0;
    {
        AllocationWindow window;
        p.setProject(denseProject(1));
        messageSeen = window.count();
    }
    published.release();
    audioThread.join();

    EXPECT_GT(messageSeen, 0);
    EXPECT_GT(audioEvents, 0);
    EXPECT_EQ(audioBefore, 0);
    EXPECT_GE(audioAfter, 2);
}

TEST(ProcessorAllocation, PreparedProcessBlockNeverAllocates)
{
    juce::ScopedJuceInitialiser_GUI juce;
    QuorvandelProcessor p;
    ScriptedHead head;
    p.setPlayHead(&head);
    p.sendMmc = true;
    p.prepareToPlay(48000.0, 512);
    juce::AudioBuffer<float> audio(2, 512);
    juce::MidiBuffer midi;
    midi.ensureSize(1 << 16);

    long seen = 0;
    long events = 0;
    for (int phase = 0; phase < 12; ++phase) {
        p.setProject(denseProject(phase)); // message thread: publication allocates
        head.playing = phase % 4 != 3;
        head.looping = phase % 2 == 0;
        head.bpm = phase == 5 ? 3000.0 : 120.0;
        p.playWhenStopped = phase % 6 == 3;
        AllocationWindow window;
        for (int block = 0; block < 200; ++block) {
            if (block % 9 == 0)
                p.pushAuditionEvent({0x92, static_cast<uint8_t>(50 + block % 20), 90, 300 * (block % 4)});
            if (block == 100)
                head.ppq = 1.5; // a jump
            p.processBlock(audio, midi);
            events += midi.getNumEvents();
            head.ppq += 512 / 48000.0 * head.bpm / 60.0;
            if (head.looping && head.ppq >= 3.0)
                head.ppq -= 3.0;
        }
        seen += window.count();
    }
    EXPECT_EQ(seen, 0);
    EXPECT_GT(events, 1000);
}

} // namespace
} // namespace qv
