#pragma once

// The interface's colours, as 32-bit ARGB values (0xAARRGGBB), and the
// opacity a disabled control is painted with.

#include <cstdint>

namespace qv::ui::palette {

inline constexpr std::uint32_t window = 0xFF050507u;      // window and tooltip background
inline constexpr std::uint32_t text = 0xFFEFEDF5u;        // text of every kind, bright button text
inline constexpr std::uint32_t dimText = 0xFFA2A1B0u;     // quiet ghost text, secondary captions
inline constexpr std::uint32_t control = 0xFF0C0C0Fu;     // button, combo box, text editor, slider track
inline constexpr std::uint32_t hover = 0xFF1A1A22u;       // hovered or pressed control
inline constexpr std::uint32_t outline = 0xFF1B1B22u;     // text editor outline
inline constexpr std::uint32_t panel = 0xFF24242Eu;       // panel fill
inline constexpr std::uint32_t plate = 0xFF2D2D39u;       // raised plates, menus, call-out boxes
inline constexpr std::uint32_t plateHover = 0xFF43434Eu;  // hovered plate
inline constexpr std::uint32_t plateDown = 0xFF50505Au;   // pressed plate
inline constexpr std::uint32_t thumb = 0xFF353544u;       // slider thumb
inline constexpr std::uint32_t darkAccent = 0xFF44445Au;  // LED off, knob and bar tracks
inline constexpr std::uint32_t accent = 0xFF8A6BFFu;      // on-state outlines, value fills, focus, menu highlight
inline constexpr std::uint32_t lightAccent = 0xFFB9A6FFu; // combo arrows, menu headers, caret
inline constexpr std::uint32_t primary = 0xFF7A58F2u;     // the primary-role button
inline constexpr std::uint32_t selection = 0xFF382D63u;   // selected text in text editors
inline constexpr std::uint32_t scrollThumb = 0xFF5D5C69u; // scroll bar thumb
inline constexpr std::uint32_t caption = 0xFFB0AFBDu;     // captions, footer text, idle glyphs
inline constexpr std::uint32_t hoverTile = 0xFF3B3B44u;   // hovered tile or cell on a panel
inline constexpr std::uint32_t divider = 0xFF2C2C36u;    // base lines, separators and outlines of compact controls
inline constexpr std::uint32_t hoverVeil = 0x991A1A22u;  // translucent hover fill of a compact control
inline constexpr std::uint32_t white = 0xFFFFFFFFu;
inline constexpr std::uint32_t transparent = 0x00000000u;
inline constexpr std::uint32_t melody = 0xFF6EA8FFu;      // the Melody layer's colour
inline constexpr std::uint32_t panelLine = 0xFF2C2C36u;   // outlines of tiles and drawing areas
inline constexpr std::uint32_t drawArea = 0xFF1A1A23u;    // background of a drawing canvas
inline constexpr std::uint32_t gridLine = 0xFF25252Fu;    // quiet grid lines on a canvas
inline constexpr std::uint32_t midLine = 0xFF30303Cu;     // centre line of a canvas, bar underlines
inline constexpr std::uint32_t badgeText = 0xFF0E0E10u;   // dark text on a coloured badge
inline constexpr std::uint32_t amber = 0xFFFFB454u;       // warnings: invalid input outlines, warning texts
inline constexpr std::uint32_t primaryFill = 0xFF4C3AA6u; // deep violet fill of the Apply button
inline constexpr std::uint32_t panelOutline = 0xFF30303Cu; // outline around a settings panel

inline constexpr float disabledAlpha = 0.4f; // a disabled control's opacity

} // namespace qv::ui::palette

namespace qv::ui::palette {

// Layer colours in layer order (Bass, Chords, Arp, Melody): knob accents,
// title bars, edge stripes and rail rows. Index them with min(layer, 3),
// or through layerColour.
inline constexpr std::uint32_t layerColours[4] = {0xFFFF6F95u, 0xFF8A6BFFu, 0xFF4FD1A5u, 0xFF6EA8FFu};

// A layer's colour by index; an index outside 0..3 takes the nearest.
inline constexpr std::uint32_t layerColour(int layer)
{
    return layerColours[layer < 0 ? 0 : layer > 3 ? 3 : layer];
}

} // namespace qv::ui::palette

namespace qv::ui::palette {

// Chord palette tiles: the selected tile, and the marks of the subdominant and
// dominant functions (the tonic's mark is the accent).
inline constexpr std::uint32_t selectedTile = 0xFF4C3AA6u;
inline constexpr std::uint32_t subdominantMark = 0xFF4FD1A5u;
inline constexpr std::uint32_t dominantMark = 0xFFFF4272u;

} // namespace qv::ui::palette
