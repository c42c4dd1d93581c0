#pragma once
// A host state with every member away from its default, and the novelty
// fingerprints it holds. Free of the test framework, so that the fuzz
// targets can restore into it too.

#include "persistence/state/StateChunk.h"

#include "tests/support/SampleProject.h"

#include <cstdint>

namespace qv::test {

// A fingerprint whose fields all come from n, so entries tell apart.
inline engine::NoveltyFingerprint sampleFingerprint(uint64_t n)
{
    engine::NoveltyFingerprint f;
    f.onsets = {n, n << 8, ~n, 0};
    f.contour = n * 0x9E3779B97F4A7C15ull;
    f.contourLength = static_cast<int32_t>(n % 33);
    f.progression = static_cast<int32_t>(n % 50) - 1;
    f.archetype = static_cast<int32_t>(n % 7);
    f.anchorHash = n << 32;
    f.anchorRelations = n;
    f.keptMask = static_cast<int32_t>(n % 16);
    return f;
}

// The state with every member away from its default.
inline io::HostState sampleState()
{
    io::HostState s;
    s.project = qv::test::sampleProject();
    s.routing.channel = {7, 1, 16, 4};
    s.routing.mute = {false, true, false, false};
    s.routing.solo = {false, false, false, true};
    s.bend = {true, 7, 24.0, 0.5};
    s.syncToHost = false;
    s.globalBpm = 87.25;
    s.sendMmc = true;
    s.auditionToMidi = false;
    s.liveFollow = true;
    for (uint64_t n = 1; n <= 5; ++n)
        s.noveltyMemory.push(sampleFingerprint(n));
    s.role = PluginRole::Arp;
    s.group = "Late set";
    s.part = {true, -2, 150};
    s.hubOutputAll = false;
    return s;
}

} // namespace qv::test
