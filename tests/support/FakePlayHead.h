#pragma once

// The host's transport as the processor reads it, set by the test; no
// position at all when `present` is off.

#include <juce_audio_processors/juce_audio_processors.h>

namespace qv::test {

struct FakePlayHead : juce::AudioPlayHead {
    bool present = true;
    bool playing = false;
    double ppq = 0.0;
    double bpm = 120.0;
    bool looping = false;
    double loopStart = 0.0;
    double loopEnd = 0.0;

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (!present)
            return {};
        PositionInfo info;
        info.setIsPlaying(playing);
        info.setPpqPosition(ppq);
        info.setBpm(bpm);
        info.setIsLooping(looping);
        info.setLoopPoints(LoopPoints{loopStart, loopEnd});
        return info;
    }
};

} // namespace qv::test
