#pragma once

// The interface's embedded faces and the one place where components get their
// fonts and measure text.
//
// Two holders keep the typefaces made from the embedded font files: the
// interface faces (Comfortaa Regular, and Comfortaa Medium, which serves as
// bold) and the display faces (Doto Bold, Doto Medium, Comfortaa SemiBold).
// They are empty until the editor window loads them; every load replaces what
// was held, and fonts made earlier keep their own references.

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstddef>

namespace qv::ui {

// Slots of the interface holder.
enum UiFace : std::size_t { uiRegular = 0, uiMedium = 1, uiFaceCount = 2 };
// Slots of the display holder.
enum DisplayFace : std::size_t { displayDotoBold = 0, displayDotoMedium = 1, displaySemiBold = 2, displayFaceCount = 3 };

using UiTypefaceHolder = std::array<juce::Typeface::Ptr, uiFaceCount>;
using DisplayTypefaceHolder = std::array<juce::Typeface::Ptr, displayFaceCount>;

// The process-wide holders (made on first use, kept until the module unloads).
UiTypefaceHolder& uiTypefaces();
DisplayTypefaceHolder& displayTypefaces();

// Create the faces from the embedded font files and store them in their slots,
// releasing what the slots held. A face whose data is missing leaves its slot
// as it was. Message thread only.
void loadUiTypefaces();
void loadDisplayTypefaces();

// The interface font of the given height in pixels. Bold is the medium face
// when it is loaded (never a synthesised bold), otherwise the regular face;
// with no face loaded, the framework's default sans-serif font of that height,
// bold when asked.
juce::Font uiFont(float heightPx, bool bold);

// Display text (the logo's word mark, the idea bar's captions): Comfortaa
// SemiBold at the height, or uiFont (height, bold) while that face is not
// loaded.
juce::Font displayFont(float heightPx);

// The width in pixels of a single line of text in a font. Every rule that
// depends on a measured text width measures through this function, and its
// tests compare against it rather than against fixed pixel counts.
float textWidth(const juce::Font& font, const juce::String& text);

} // namespace qv::ui
