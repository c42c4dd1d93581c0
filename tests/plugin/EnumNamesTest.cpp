/*
 * Tests the enum name tables. For each enum type it checks the table size, the first and last
 * names, and a round trip from code to value to name and back with no name repeated. It also
 * checks that codes outside the table are rejected and that name lookup is exact and limited to
 * its own enum type.
 */
#include "plugin/LayerParams.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace qv {
namespace {

// Every name maps to its code and back, names are unique, and codes past the
// table have no name.
template <typename E>
void expectRoundTrip(size_t count, std::string_view first, std::string_view last)
{
    // A wrong count stops the helper here, before the loop reads codes the table may not have.
    ASSERT_EQ(enumCount<E>(), count);
    EXPECT_EQ(EnumNames<E>::names.front(), first);
    EXPECT_EQ(EnumNames<E>::names.back(), last);
    std::set<std::string_view> seen;
    for (size_t i = 0; i < count; ++i) {
        const auto value = enumFromCode<E>(static_cast<int64_t>(i));
        ASSERT_TRUE(value.has_value()) << i;
        const std::string_view name = enumName(*value);
        EXPECT_TRUE(seen.insert(name).second) << name;
        EXPECT_EQ(enumFromName<E>(name), value) << name;
    }
    // Both the code just past the table and -1 give no value. A value cast from count has an empty
    // name.
    EXPECT_FALSE(enumFromCode<E>(static_cast<int64_t>(count)).has_value());
    EXPECT_FALSE(enumFromCode<E>(-1).has_value());
    EXPECT_TRUE(enumName(static_cast<E>(count)).empty());
}

TEST(EnumNames, TablesRoundTrip)
{
    expectRoundTrip<gen::BassStyle>(11, "Root", "Pop (root-fifth)");
    expectRoundTrip<gen::VoiceLeading>(3, "Strict", "Free");
    expectRoundTrip<gen::ChordRhythm>(5, "Hold", "Custom");
    expectRoundTrip<gen::ChordStrumDirection>(3, "Up", "Random");
    expectRoundTrip<gen::ArpDirection>(12, "Up", "Pattern");
    expectRoundTrip<gen::ArpSyncReset>(3, "Chord", "Never");
    expectRoundTrip<gen::RateModifier>(6, "None", "DoubleDotted");
    expectRoundTrip<gen::MelodyStyle>(8, "Trance lead", "Afro pluck");
    expectRoundTrip<gen::MelodyForm>(5, "AAAB", "CallResponse");
    expectRoundTrip<gen::MelodyContour>(6, "Arch", "Plateau");
    expectRoundTrip<gen::FormPreset>(12, "AAAB", "Custom");
    expectRoundTrip<gen::HarmonyFollow>(3, "Chords", "Both");
    expectRoundTrip<gen::ToneSet>(3, "FullScale", "ChordPassing");
    expectRoundTrip<gen::ShapePreset>(15, "Up", "Sawtooth");
    expectRoundTrip<gen::ShapeDir>(3, "Flat", "Down");
    expectRoundTrip<gen::CounterInterval>(4, "Thirds", "Contrary");
    expectRoundTrip<editor::TweakStrumDir>(3, "Up", "Random");
}

TEST(EnumNames, LookupsAreExactAndPerTable)
{
    EXPECT_EQ(enumFromName<gen::BassStyle>("Reese"), gen::BassStyle::Reese);
    EXPECT_EQ(enumFromName<gen::BassStyle>("808 Sub"), gen::BassStyle::Sub808);
    // Matching is exact: a different case or a trailing space finds nothing.
    EXPECT_FALSE(enumFromName<gen::BassStyle>("reese").has_value());
    EXPECT_FALSE(enumFromName<gen::BassStyle>("Reese ").has_value());
    EXPECT_EQ(enumFromName<gen::ArpDirection>("Random (no repeat)"), gen::ArpDirection::RandomNoRepeat);
    EXPECT_EQ(enumFromName<gen::ArpDirection>("As played"), gen::ArpDirection::AsPlayed);
    EXPECT_EQ(enumFromName<gen::FormPreset>("Call / response"), gen::FormPreset::CallResponse);
    // The same display name belongs to FormPreset and not to MelodyForm. FormPreset also does not
    // accept the identifier-style spelling.
    EXPECT_FALSE(enumFromName<gen::MelodyForm>("Call / response").has_value());
    EXPECT_FALSE(enumFromName<gen::FormPreset>("CallResponse").has_value());
    EXPECT_EQ(enumFromName<gen::ShapePreset>("Reverse arch"), gen::ShapePreset::ReverseArch);
    // "Flat" is a ShapeDir name, so the MelodyContour table does not know it.
    EXPECT_FALSE(enumFromName<gen::MelodyContour>("Flat").has_value());
    EXPECT_EQ(enumName(gen::CounterInterval::Contrary), "Contrary");
    EXPECT_EQ(enumName(editor::TweakStrumDir::Random), "Random");
}

} // namespace
} // namespace qv
