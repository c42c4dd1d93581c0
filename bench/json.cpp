// JSON parse and write of a large project document: song settings, layer
// parameters and four dense 16-bar clips in the positional note-array form
// (Bass 16ths, Chords four-voice 8ths, Arp two-voice 16ths, Melody 16ths with
// humanised offsets, pitch bends and controllers), about 2,000 notes. Also a
// 10 MB object of distinct member names (the repeated-name check is linear).

#include "persistence/json/JsonReader.h"
#include "persistence/json/JsonWriter.h"
#include "plugin/Rng.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

using qv::json::Value;

// Start and length in beats from ticks (960 a beat), as the clip form stores them.
double beats(int ticks)
{
    // An int divided by a double yields a fraction, not a truncated value. For example, 240 ticks
    // gives 0.25 beats.
    return ticks / 960.0;
}

// Builds one positional note array: start, length, pitch, velocity 70 plus below(50), a constant
// 1, and below(4). Humanised notes append four more values: jitter, a random value, minus jitter,
// and another random value. Jitter is added to the start and subtracted from the length, so the
// end stays put. With jitter 10, a start of 480 and length of 240 ticks become 490 and 230, still
// ending at tick 720.
Value note(qv::Rng& rng, int startTicks, int lengthTicks, int pitch, bool humanised)
{
    const int jitter = humanised ? int(rng.below(21)) - 10 : 0;
    Value n = Value::array();
    n.push(beats(startTicks + jitter));
    n.push(beats(lengthTicks - jitter));
    n.push(pitch);
    n.push(70 + int(rng.below(50)));
    n.push(1);
    n.push(int(rng.below(4)));
    if (humanised) {
        n.push(jitter);
        n.push(int(rng.below(9)) - 4);
        n.push(-jitter);
        n.push(int(rng.below(11)) - 5);
    }
    return n;
}

// Every clip gets length 64.0 beats, and the three arrays are moved in rather than copied.
Value clip(Value notes, Value bends, Value ccs)
{
    Value c = Value::object();
    c.set("schema", 1);
    c.set("length", 64.0);
    c.set("locked", false);
    c.set("notes", std::move(notes));
    c.set("bends", std::move(bends));
    c.set("ccs", std::move(ccs));
    return c;
}

Value projectDocument()
{
    // A fixed seed makes the document, and so the byte counters, the same on every run.
    qv::Rng rng(0x51C0FFEE);
    constexpr int kSixteenth = 240;
    constexpr int kSteps = 16 * 16; // 16 bars of 4/4 in sixteenths
    const int roots[4] = { 0, 9, 5, 7 };
    const int chord[4] = { 0, 4, 7, 11 };

    Value bass = Value::array();
    Value chords = Value::array();
    Value arp = Value::array();
    Value melody = Value::array();
    Value bends = Value::array();
    Value ccs = Value::array();
    for (int step = 0; step < kSteps; ++step) {
        // The root changes every 16 steps, once per bar, cycling through the four roots. Step 20
        // is in bar 1 and takes root 9.
        const int root = roots[(step / 16) % 4];
        const int t = step * kSixteenth;
        bass.push(note(rng, t, kSixteenth - 20, 36 + root, false));
        // Chords sound only on even steps, four voices each. Over 256 steps this gives 512 chord
        // notes, beside 256 bass, 512 arp and 256 melody notes.
        if (step % 2 == 0)
            for (int v : chord)
                chords.push(note(rng, t, 2 * kSixteenth, 60 + root + v, false));
        // Each step has two arp notes of 120 ticks, whose chord indices are two apart. Step 1
        // plays indices 1 and 3.
        arp.push(note(rng, t, kSixteenth / 2, 72 + root + chord[step % 4], false));
        arp.push(note(rng, t + kSixteenth / 2, kSixteenth / 2, 72 + root + chord[(step + 2) % 4], false));
        // Only melody notes are humanised, and their chord tone is drawn at random. This consumes
        // rng in the same order every run.
        melody.push(note(rng, t, kSixteenth, 72 + root + chord[rng.below(4)], true));
        // Two bend points per step, half a sixteenth apart, give 512 bends. The single cc per step
        // below gives 256.
        for (int k = 0; k < 2; ++k) {
            Value b = Value::array();
            b.push(beats(t + k * kSixteenth / 2));
            b.push(8192 + int(rng.below(2048)) - 1024);
            b.push(1);
            bends.push(std::move(b));
        }
        Value cc = Value::array();
        cc.push(beats(t));
        cc.push(1);
        cc.push(int(rng.below(128)));
        cc.push(1);
        ccs.push(std::move(cc));
    }

    Value state = Value::object();
    state.set("key", 9);
    state.set("scale", "Aeolian (Minor)");
    state.set("tempo", 122.5);
    state.set("loopBars", 16);
    state.set("swing", 54.0);
    state.set("seed", uint64_t(0xDEADBEEFCAFEF00Dull));
    Value progression = Value::array();
    for (int i = 0; i < 16; ++i) {
        Value c = Value::object();
        c.set("root", roots[i % 4]);
        c.set("type", "min7");
        c.set("inversion", 0);
        c.set("bass", -1);
        c.set("startBar", double(i));
        c.set("lengthBars", 1.0);
        progression.push(std::move(c));
    }
    state.set("progression", std::move(progression));
    Value macros = Value::object();
    for (const char* m : { "energy", "tension", "simplicity", "emotion" })
        macros.set(m, 0.5 + 0.125 * rng.below(4));
    state.set("macros", std::move(macros));

    Value layerParams = Value::object();
    // Five layer entries of 24 members each. Members whose index is divisible by 3 hold -1.0, the
    // rest hold uniform() times 100.
    for (const char* layer : { "bass", "chords", "arp", "melody", "melodyPost" }) {
        Value p = Value::object();
        for (int i = 0; i < 24; ++i)
            p.set("param" + std::to_string(i), i % 3 == 0 ? Value(-1.0) : Value(rng.uniform() * 100.0));
        layerParams.set(layer, std::move(p));
    }

    Value clips = Value::object();
    clips.set("Bass", clip(std::move(bass), Value::array(), Value::array()));
    clips.set("Chords", clip(std::move(chords), Value::array(), Value::array()));
    clips.set("Arp", clip(std::move(arp), Value::array(), Value::array()));
    clips.set("Melody", clip(std::move(melody), std::move(bends), std::move(ccs)));

    Value doc = Value::object();
    doc.set("format", "Quorvandel");
    doc.set("schema", 1);
    doc.set("name", "Benchmark project");
    doc.set("state", std::move(state));
    doc.set("layerParams", std::move(layerParams));
    doc.set("clips", std::move(clips));
    return doc;
}

void setRate(benchmark::State& state, size_t bytes)
{
    // kIsRate divides the summed megabytes of all iterations by the elapsed time. "bytes" reports
    // the size of a single text.
    state.counters["MB/s"] = benchmark::Counter(double(bytes) * 1e-6 * double(state.iterations()),
                                                benchmark::Counter::kIsRate);
    state.counters["bytes"] = double(bytes);
}

void BM_WriteProject(benchmark::State& state)
{
    const Value doc = projectDocument();
    const int indent = int(state.range(0));
    size_t bytes = 0;
    for (auto _ : state) {
        // Declared inside the loop so each iteration starts from an empty string, and its growth
        // is part of the cost.
        std::string text;
        qv::json::write(doc, text, indent, 0);
        // Every iteration writes the same document, so the last size stands for all of them.
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    setRate(state, bytes);
}
BENCHMARK(BM_WriteProject)->ArgName("indent")->Arg(-1)->Arg(2)->Unit(benchmark::kMicrosecond);

// Parses text once per iteration, freeing the tree included.
void parseLoop(benchmark::State& state, const std::string& text)
{
    for (auto _ : state) {
        qv::json::ParseResult r = qv::json::parse(text);
        // Aborting keeps a failed parse from being reported as a fast one.
        if (!r.ok)
            std::abort();
        benchmark::DoNotOptimize(r);
    }
    setRate(state, text.size());
}

void BM_ParseProject(benchmark::State& state)
{
    // The text is written once, before timing, with the same indent argument, so each variant
    // parses its own form.
    parseLoop(state, qv::json::write(projectDocument(), int(state.range(0))));
}
BENCHMARK(BM_ParseProject)->ArgName("indent")->Arg(-1)->Arg(2)->Unit(benchmark::kMicrosecond);

// One object of about 10 MB with distinct member names.
void BM_ParseWideObject(benchmark::State& state)
{
    std::string text = "{";
    // Member i adds a quoted name, a colon and i. For i = 12, that is "member12":12 plus a comma,
    // 14 bytes. Appending stops once the text reaches 10,000,000 bytes, just before the closing
    // brace.
    for (int i = 0; text.size() < 10'000'000; ++i) {
        if (i > 0)
            text += ',';
        text += "\"member" + std::to_string(i) + "\":" + std::to_string(i);
    }
    text += '}';
    parseLoop(state, text);
}
BENCHMARK(BM_ParseWideObject)->Unit(benchmark::kMillisecond);

} // namespace
