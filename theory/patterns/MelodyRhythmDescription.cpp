/*
 * Formats beat and bar values for display and builds a one-line summary of a melody-rhythm row
 * from its grids, letter lengths, hit counts and gate.
 */
#include "theory/patterns/MelodyRhythmDescription.h"

#include <cmath>
#include <cstdio>

namespace qv::gen {
namespace {

std::string lengthText(double bars)
{
    // The singular is used only for exactly 1.0, so 0.5 prints as "0.5 bars".
    return formatBeats(bars) + (bars == 1.0 ? " bar" : " bars");
}

} // namespace

std::string formatBeats(double value)
{
    // "%f" of the largest double needs 309 digits before the point.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%f", std::round(value * 4.0) / 4.0);
    std::string text(buffer);
    // Trailing zeros are stripped only after a point. For example, 1.5 prints as "1.500000" and
    // becomes "1.5", while 2 becomes "2." and then "2".
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.')
            text.pop_back();
    }
    return text;
}

std::string describeMelodyRhythm(const MelodyRhythmPreset& preset)
{
    std::string text;
    // The grid is named once when both letters share it.
    if (preset.gridA != preset.gridB) {
        text += "A ";
        text += gridName(preset.gridA);
        text += ", B ";
        text += gridName(preset.gridB);
    } else {
        text += gridName(preset.gridA);
    }
    text += "  |  A " + lengthText(melodyLetterBars(preset.stepsA, preset.gridA));
    text += ", B " + lengthText(melodyLetterBars(preset.stepsB, preset.gridB));
    text += "  |  " + std::to_string(countHitLetters(preset.stepsA)) + " + "
            + std::to_string(countHitLetters(preset.stepsB)) + " hits";
    text += "  |  gate " + std::to_string(preset.lengthPct) + " %";
    return text;
}

} // namespace qv::gen
