#pragma once
// The genres that group the rows of the four built-in pattern libraries
// (chord rhythms, bass patterns, arp patterns, melody rhythms).

#include "plugin/EnumNames.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace qv::gen {

enum class Genre : uint8_t {
    Basic = 0,
    DancePop = 1,
    Edm = 2,
    Trance = 3,
    MelodicTechno = 4,
    Techno = 5,
    DeepTechHouse = 6,
    FutureBass = 7,
    Trap = 8,
    AfroHouse = 9,
    Ballad = 10,
    UkGarage = 11,
    Dubstep = 12,
};

inline constexpr int kGenreCount = 13;

} // namespace qv::gen

namespace qv {

// Display names, in genre order.
template <>
struct EnumNames<gen::Genre> {
    static constexpr std::array<std::string_view, gen::kGenreCount> names{
        "Basic", "Dance-pop", "EDM", "Trance", "Melodic Techno", "Techno", "Deep / Tech House",
        "Future Bass", "Trap", "Afro House", "Ballad", "UK Garage", "Dubstep"};
};

} // namespace qv

namespace qv::gen {

// The display name of a genre; empty for a code outside the table.
constexpr std::string_view genreName(Genre genre)
{
    return enumName(genre);
}

} // namespace qv::gen
