/*
 * Makes typefaces from embedded font data, keeps them in two process-wide slot arrays, and hands
 * components their fonts. The load functions fill or replace slots. The font getters read whatever
 * the slots hold when called, so a font asked for before loading falls back to the framework's
 * default face. textWidth is the single measuring point that layout code uses.
 */
#include "ui/toolkit/Fonts.h"

#include "QvFontData.h"

namespace qv::ui {

namespace {

// Replaces the slot's typeface with one made from embedded font data; missing
// data or a file the framework cannot read leaves the slot as it was.
void loadFace(juce::Typeface::Ptr& slot, const char* data, int size)
{
    if (data == nullptr || size <= 0)
        return;
    if (auto face = juce::Typeface::createSystemTypefaceFor(data, static_cast<size_t>(size)))
        slot = face;
}

} // namespace

UiTypefaceHolder& uiTypefaces()
{
    // A function-local static, built on the first call and shared by every later caller and by the
    // load functions.
    static UiTypefaceHolder holder;
    return holder;
}

DisplayTypefaceHolder& displayTypefaces()
{
    static DisplayTypefaceHolder holder;
    return holder;
}

void loadUiTypefaces()
{
    auto& faces = uiTypefaces();
    loadFace(faces[uiRegular], fontdata::ComfortaaRegular_ttf, fontdata::ComfortaaRegular_ttfSize);
    loadFace(faces[uiMedium], fontdata::ComfortaaMedium_ttf, fontdata::ComfortaaMedium_ttfSize);
}

void loadDisplayTypefaces()
{
    auto& faces = displayTypefaces();
    loadFace(faces[displayDotoBold], fontdata::DotoBold_ttf, fontdata::DotoBold_ttfSize);
    loadFace(faces[displayDotoMedium], fontdata::DotoMedium_ttf, fontdata::DotoMedium_ttfSize);
    loadFace(faces[displaySemiBold], fontdata::ComfortaaSemiBold_ttf, fontdata::ComfortaaSemiBold_ttfSize);
}

juce::Font uiFont(float heightPx, bool bold)
{
    const auto& faces = uiTypefaces();
    // The medium face stands in for bold only when it is loaded; otherwise bold requests get the
    // regular face.
    const auto& face = (bold && faces[uiMedium] != nullptr) ? faces[uiMedium] : faces[uiRegular];
    if (face != nullptr)
        return juce::Font(face).withHeight(heightPx);
    // Reached only when the chosen slot is empty, so the framework synthesises bold here.
    return juce::Font(heightPx, bold ? juce::Font::bold : juce::Font::plain);
}

juce::Font displayFont(float heightPx)
{
    // Only the semi-bold display slot is used here; the other two display slots are not read by
    // this file.
    if (const auto& face = displayTypefaces()[displaySemiBold]; face != nullptr)
        return juce::Font(face).withHeight(heightPx);
    return uiFont(heightPx, true);
}

float textWidth(const juce::Font& font, const juce::String& text)
{
    return font.getStringWidthFloat(text);
}

} // namespace qv::ui
