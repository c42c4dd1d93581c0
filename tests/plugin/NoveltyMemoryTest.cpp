/*
 * Tests check that NoveltyMemory works as a 256-slot ring: its write index, newest-first slot
 * lookup, in-place overwrite, release and restore. Each fingerprint carries its push number in
 * contourLength, so order can be read back. The file also checks pluginRoleName's labels and its
 * fallback.
 */
#include "plugin/NoveltyMemory.h"
#include "plugin/PluginRole.h"

#include <gtest/gtest.h>

namespace qv::engine {
namespace {

// A fingerprint that carries its push number.
NoveltyFingerprint numbered(int32_t n)
{
    NoveltyFingerprint f;
    f.contourLength = n;
    return f;
}

NoveltyMemory pushed(int32_t count)
{
    NoveltyMemory m;
    for (int32_t n = 0; n < count; ++n)
        m.push(numbered(n));
    return m;
}

TEST(NoveltyMemory, RingKeepsTheNewest256InChronologicalOrder)
{
    // Once full, writeIndex is the push count mod 256 and newestSlot(i) counts back from it: 300
    // pushes give write index 44, the newest entry in slot 43 and the oldest in 44.
    const struct {
        int32_t pushes, size, writeIndex, newestSlot, oldestSlot;
    } cases[] = {
        {10, 10, 0, 9, 0},
        {256, 256, 0, 255, 0},
        {257, 256, 1, 0, 1},
        {300, 256, 44, 43, 44},
        {512, 256, 0, 255, 0},
    };
    for (const auto& c : cases) {
        const NoveltyMemory m = pushed(c.pushes);
        EXPECT_EQ(m.size(), c.size) << c.pushes;
        EXPECT_EQ(m.writeIndex(), c.writeIndex) << c.pushes;
        EXPECT_EQ(m.newestSlot(0), c.newestSlot) << c.pushes;
        EXPECT_EQ(m.newestSlot(m.size() - 1), c.oldestSlot) << c.pushes;
        // Walking newest first gives consecutive push numbers downwards.
        for (int32_t i = 0; i < m.size(); ++i)
            EXPECT_EQ(m.entries()[m.newestSlot(i)].contourLength, c.pushes - 1 - i) << c.pushes;
    }
}

TEST(NoveltyMemory, FullRingOverwritesInPlace)
{
    NoveltyMemory m = pushed(256);
    // The storage pointer must not change: the 257th push overwrites slot 0 in the same buffer.
    const NoveltyFingerprint* storage = m.entries().data();
    m.push(numbered(1000));
    EXPECT_EQ(m.entries().data(), storage);
    EXPECT_EQ(m.entries()[0].contourLength, 1000);

    // release must both empty the ring and give back its capacity.
    m.release();
    EXPECT_EQ(m.size(), 0);
    EXPECT_EQ(m.writeIndex(), 0);
    EXPECT_EQ(m.entries().capacity(), 0u);
}

TEST(NoveltyMemory, RestoreEqualsPushingEverySavedEntry)
{
    // Restoring any count, including more than 256, must keep the same entries and write index as
    // pushing each saved entry in order.
    for (int32_t count : {0, 10, 256, 257, 300, 5000}) {
        std::vector<NoveltyFingerprint> saved;
        for (int32_t n = 0; n < count; ++n)
            saved.push_back(numbered(n));
        const NoveltyMemory restored = NoveltyMemory::restore(saved);
        const NoveltyMemory expected = pushed(count);
        EXPECT_EQ(restored.entries(), expected.entries()) << count;
        EXPECT_EQ(restored.writeIndex(), expected.writeIndex()) << count;
    }
}

TEST(PluginRole, Names)
{
    EXPECT_EQ(pluginRoleName(PluginRole::Hub), "Hub");
    EXPECT_EQ(pluginRoleName(PluginRole::Chords), "Chords");
    EXPECT_EQ(pluginRoleName(PluginRole::Bass), "Bass");
    EXPECT_EQ(pluginRoleName(PluginRole::Arp), "Arp");
    EXPECT_EQ(pluginRoleName(PluginRole::Melody), "Melody");
    // An out-of-range role value falls back to "Hub".
    EXPECT_EQ(pluginRoleName(static_cast<PluginRole>(7)), "Hub");
}

} // namespace
} // namespace qv::engine
