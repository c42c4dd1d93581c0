#pragma once

// How buttons look. A button is a plain framework button; four named
// properties in its property set choose its look, and the look-and-feel reads
// them at every paint:
//   "qvRole"    string "primary" or "ghost" (anything else, or missing: none)
//   "qvPlate"   bool: sits on a raised plate (buttons and combo boxes)
//   "qvFill"    64-bit integer holding an ARGB colour that replaces the role
//               colour (0, or an alpha of 0: no fill)
//   "qvBarItem" bool: a ghost button's text stays bright when not hovered
// Owners set them once when they build the button; setting one does not
// repaint.
//
// Role none is a bar item (a pill in the control colours, optionally on a
// plate, with an LED when it is a toggle at least 48 px wide); primary is the
// one emphasised action of a bar (a violet pill, white bold text); ghost is
// text only, dim until hovered, with a pill under the mouse.

#include "ui/toolkit/TextFit.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

namespace qv::ui {

enum ButtonRole : int { roleNone = 0, roleGhost = 1, rolePrimary = 2 };

// The role in "qvRole" (exact, case-sensitive match).
ButtonRole roleOf(const juce::Component& component);
// Sets "qvRole" to "ghost".
void setGhostRole(juce::Component& component);
// "qvPlate" as a boolean.
bool hasPlate(const juce::Component& component);
// Stores an ARGB colour in "qvFill".
void setFill(juce::Component& component, std::uint32_t argb);
// "qvFill" as an ARGB colour; 0 when missing.
std::uint32_t getFill(const juce::Component& component);
// True for a role-less button that toggles when clicked (its clicking-toggles
// flag is set, or it is a toggle button) and is at least 48 px wide.
bool hasLed(const juce::Button& button);

// The background colour of a role-less or primary bar item in a state: role
// colour, hover and press shifts, plate colours (role none only), or the fill
// colour in their place when its alpha is not 0.
std::uint32_t barItemColour(ButtonRole role, bool highlighted, bool down, bool enabled, bool plate,
                            std::uint32_t fill);

// The background of a role-less or primary button: a pill in barItemColour,
// with the accent outline when a role-less button is on, the LED when asked,
// all at half opacity when disabled.
void drawBarItem(juce::Graphics& g, juce::Rectangle<float> r, ButtonRole role, bool on, bool highlighted,
                 bool down, bool enabled, bool led, bool plate, std::uint32_t fill);

// The background of a ghost button: a control-coloured pill only while it is
// hovered and enabled.
void drawGhostBackground(juce::Graphics& g, const juce::Button& button, bool highlighted);

// The colour of a button's text for its role and hover state, at alpha 0x80
// when the button (or a parent) is disabled.
std::uint32_t roleTextColour(const juce::Button& button, bool highlighted);

// Where a button's text goes: 6 px in from either side, 1 px lower while a
// role-less button is pressed, and up to 14 px more on the left for the LED.
juce::Rectangle<int> roleTextArea(const juce::Button& button, bool down);

// The font of a button's text: 12 px, bold for the primary role.
juce::Font roleTextFont(const juce::Button& button);

// The least width that shows a button's whole text in roleTextFont: the text,
// the 6 px margins and, for a toggle that has an LED at that width, the LED's
// room; a role-less toggle is at least 48 px wide so that it always keeps its
// LED.
int roleButtonWidth(const juce::Button& button);

// The button's text as drawRoleText sets it: roleTextFont, centred in
// roleTextArea on one line, squeezed down to 0.9 before it is shortened.
TextLine roleTextLine(const juce::Button& button, bool down);

// Draws roleTextLine in the role's colour.
void drawRoleText(juce::Graphics& g, const juce::Button& button, bool highlighted, bool down);

} // namespace qv::ui
