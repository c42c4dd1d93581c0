// Every text the gallery's scenes draw fits the room its painter gives it,
// and no two are drawn over each other.
// The scenes show each panel at the sizes the window gives it (and some
// squeezed on purpose); a new panel's scenes are checked as soon as they are
// registered.

#include "tests/support/TextFitCheck.h"
#include "tests/support/UiTestSupport.h"
#include "tools/gallery/Gallery.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using qv::test::drawnTexts;
using qv::test::textFault;

// A text a scene draws shorter than it is, where the scene means it or where
// a panel's own layout still leaves too little room. An empty text stands for
// every text in the area; an empty area for the whole scene.
struct Shortened {
    const char* scene;
    juce::Rectangle<int> area;
    const char* text;
    const char* why;
};

// Only panels and widget sheets that the editor window never shows may be
// listed: every text of the window fits.
const Shortened shortened[] = {
    // Squeezed on purpose, to show how a panel gives way.
    {"melody_rhythm_panel", {630, 230, 420, 120}, "", "the rhythm panel squeezed to 420 x 120"},
    {"quick_rows_band_headers", {20, 532, 600, 28}, ">", "the chord view at 600 px: its last arrow gets no room"},
    // Widget sheets showing sizes below any the window gives them.
    {"labeled_bars", {80, 112, 810, 20}, "", "labelled bars 20 px high: too low for a caption and a value"},
    {"labeled_bars", {214, 142, 54, 40}, "", "a labelled bar 54 px wide: its text column just starts"},
    {"labeled_bars", {}, "100 % of 100 % 80 %", "a long value shrinks to 9 px and no further"},
    {"selectors", {124, 200, 150, 24}, "", "spice segments squeezed to 150 px"},
    {"selectors", {124, 232, 104, 24}, "", "segments at 104 px"},
    {"choices", {}, "A very long caption indeed", "a choice button's long caption"},
    {"choices", {}, "A rather long item text", "a choice button's long item"},
    {"choices", {}, "Narrow", "a choice button 8 px wide"},
    {"choices", {}, "One", "a choice button 8 px wide"},
    // The layer strip at 280 px, which its window keeps hidden: its layout
    // gives the MPE button only the room beyond 150 px, and the two keep
    // buttons half of what is left beside the density knob each.
    {"routing", {750, 24, 280, 520}, "Poly bend (MPE)", "the layer strip's MPE button at 280 px"},
    {"routing", {750, 24, 280, 520}, "Keep rhythm", "the layer strip's keep buttons at 280 px"},
    // The quick rows, which the window does not show: narrow combo boxes.
    {"quick_rows_band_headers", {}, "Other (panel)", "the quick rows' narrow combo boxes"},
};

// The entry of the list that allows a shortened text, or null.
const Shortened* listedAsShortened(const std::string& scene, const qv::test::DrawnText& drawn, juce::Component& host)
{
    const auto where = host.getLocalArea(drawn.component, drawn.component->getLocalBounds());
    for (const auto& entry : shortened) {
        if (scene != entry.scene)
            continue;
        if (juce::String(entry.text).isNotEmpty() && drawn.line.text != entry.text)
            continue;
        if (!entry.area.isEmpty() && !entry.area.contains(where))
            continue;
        return &entry;
    }
    return nullptr;
}

TEST(GalleryTextFitTest, EveryTextFitsTheRoomItsPainterGivesIt_AndNoneCollide)
{
    qv::ui::loadUiTypefaces();
    qv::ui::loadDisplayTypefaces();
    const auto probes = qv::test::shellTextProbes();
    int checked = 0;
    std::set<const Shortened*> used;
    for (const auto& scene : qv::gallery::scenes()) {
        qv::gallery::SceneHost host(scene.make());
        host.setBounds(0, 0, scene.width, scene.height);
        const auto texts = drawnTexts(host, probes);
        for (const auto& drawn : texts) {
            ++checked;
            const std::string fault = textFault(drawn);
            if (fault.empty())
                continue;
            if (const Shortened* entry = listedAsShortened(scene.name, drawn, host))
                used.insert(entry);
            else
                ADD_FAILURE() << scene.name << ": \"" << drawn.line.text << "\" " << fault;
        }
        for (const auto& [a, b] : qv::test::collidingTexts(texts, host))
            ADD_FAILURE() << scene.name << ": \"" << a.line.text << "\" and \"" << b.line.text
                          << "\" are drawn over each other";
    }
    EXPECT_GT(checked, 500) << "the walk reaches the scenes' texts";
    for (const auto& entry : shortened)
        EXPECT_EQ(used.count(&entry), 1u) << entry.scene << ": \"" << entry.text << "\" (" << entry.why
                                          << ") fits now: take it off the list";
    qv::ui::uiTypefaces() = {};
    qv::ui::displayTypefaces() = {};
}

} // namespace
