/*
 * Checks MIDI export file names. midiFileName joins QV, the part name, the cleaned scale name, the
 * tempo with bpm and the bar count with bars, using underscores. cleanFileNamePart spells # as
 * sharp, keeps letters, '-' and '_', and drops the other shown bytes. Zero and negative numbers
 * print as they are.
 */
#include "persistence/midi/MidiFileNames.h"

#include <gtest/gtest.h>

namespace qv::io {
namespace {

TEST(MidiFileNames, Names)
{
    EXPECT_EQ(midiFileName("Loop", "G# Aeolian (Natural Minor)", 128, 4),
              "QV_Loop_GsharpAeolianNaturalMinor_128bpm_4bars.mid");
    EXPECT_EQ(midiFileName("Bass", "C Ionian (Major)", 120, 2), "QV_Bass_CIonianMajor_120bpm_2bars.mid");
    // A scale name of only spaces and parentheses cleans to nothing, which leaves two underscores
    // side by side.
    EXPECT_EQ(midiFileName("Loop", "  ()", 120, 4), "QV_Loop__120bpm_4bars.mid");
    EXPECT_EQ(midiFileName("Arp", "D Dorian", -90, -2), "QV_Arp_DDorian_-90bpm_-2bars.mid");
    EXPECT_EQ(midiFileName("", "", 0, 0), "QV___0bpm_0bars.mid");
}

TEST(MidiFileNames, CleanParts)
{
    const std::pair<std::string, std::string> cases[] = {
        {"D#/Eb", "DsharpEb"},
        {"a-b_c.d e", "a-b_cde"},
        {"\xC3\x89t\xC3\xA9 Caf\xC3\xA9", "tCaf"}, // accented letters lose every byte
        {"../..\\x:y*?\"<>|", "xy"},
        {"##", "sharpsharp"},
        {std::string("A\0B", 3), "AB"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(cleanFileNamePart(in), out) << in;
}

} // namespace
} // namespace qv::io
