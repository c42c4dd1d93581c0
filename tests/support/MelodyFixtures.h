#pragma once
// Builders of melody contexts for the tests of the melody stages.

#include "generators/MelodyContext.h"
#include "theory/Scales.h"

#include <cstdint>
#include <vector>

namespace qv::test {

struct SpanSpec {
    double start;
    double end;
    int32_t rootPc;
    uint8_t chordType;
};

// The in-scale pitches low..high.
inline std::vector<int32_t> scalePool(int32_t key, theory::ScaleId scale, int32_t low, int32_t high)
{
    std::vector<int32_t> pool;
    for (int32_t p = low; p <= high; ++p)
        if (theory::isInScale(p, key, scale))
            pool.push_back(p);
    return pool;
}

// A context over the key's pitches low..high and the given chords with its
// harmony set up; Pop vocal style, 4/4, the window over the whole pool.
inline gen::detail::MelCtx melodyContext(int32_t key, theory::ScaleId scale, int32_t low, int32_t high,
                                         const std::vector<SpanSpec>& spans, gen::MelodyHarmony harmony = {})
{
    gen::detail::MelCtx ctx;
    ctx.pitches = scalePool(key, scale, low, high);
    for (const SpanSpec& s : spans) {
        gen::detail::MelChordSpan span;
        span.start = s.start;
        span.end = s.end;
        span.rootPc = s.rootPc;
        span.chordType = s.chordType;
        ctx.chords.push_back(span);
    }
    ctx.style = &gen::melodyStylePreset(gen::MelodyStyle::PopVocal);
    SongSettings settings;
    settings.key = key;
    settings.scale = scale;
    ctx.setupHarmony(settings, harmony, low, high);
    ctx.windowLow = 0;
    ctx.windowHigh = static_cast<int32_t>(ctx.pitches.size()) - 1;
    return ctx;
}

// The pool index of a pitch, -1 when it is not in the pool.
inline int32_t poolIndexOf(const gen::detail::MelCtx& ctx, int32_t pitch)
{
    for (size_t i = 0; i < ctx.pitches.size(); ++i)
        if (ctx.pitches[i] == pitch)
            return static_cast<int32_t>(i);
    return -1;
}

} // namespace qv::test
