/*
 * Tests the button styling helpers and QuorvandelLookAndFeel's button painting. Styling is driven
 * by component properties: "qvRole" selects primary, ghost or none, "qvPlate" and "qvFill" pick
 * the background, and "qvBarItem" marks bar items. The helpers combine these with toggle state,
 * width, press, hover and enablement. The first tests call the helpers directly for roles, widths,
 * LEDs, text areas and colours. ButtonPaintingTest then paints through the look-and-feel slots and
 * probes pixels well inside shapes. Tests that measure or draw text load the UI typefaces first
 * and clear them afterwards, since the typefaces are global.
 */
#include "tests/support/UiTestSupport.h"
#include "ui/toolkit/ButtonStyle.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/LookAndFeel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>

namespace qv::ui {
namespace {

using test::argbAt;
using test::argbNear;
using test::paintImage;

TEST(ButtonStyleTest, RoleIsAnExactMatchOfTheRoleProperty)
{
    struct Case {
        // An empty optional means the property is never set.
        std::optional<juce::var> value;
        ButtonRole expected;
    };
    // Only exact strings count: a different case, a trailing space, an empty string or a number
    // all read as no role.
    const Case cases[] = {
        {std::nullopt, roleNone},
        {juce::var("primary"), rolePrimary},
        {juce::var("ghost"), roleGhost},
        {juce::var("Primary"), roleNone},
        {juce::var("ghost "), roleNone},
        {juce::var(""), roleNone},
        {juce::var(2), roleNone},
    };
    for (const auto& c : cases) {
        // A fresh button per case, so no property carries over between cases.
        juce::TextButton button;
        if (c.value)
            button.getProperties().set("qvRole", *c.value);
        EXPECT_EQ(roleOf(button), c.expected) << (c.value ? c.value->toString() : juce::String("(missing)"));
    }
    juce::TextButton ghost;
    setGhostRole(ghost);
    EXPECT_EQ(ghost.getProperties()["qvRole"].toString(), "ghost");
    EXPECT_EQ(roleOf(ghost), roleGhost);
    // The test pins the numeric value of rolePrimary to 2.
    EXPECT_EQ(static_cast<int>(rolePrimary), 2);
}

TEST(ButtonStyleTest, PlateAndFillProperties)
{
    juce::ComboBox box;
    EXPECT_FALSE(hasPlate(box));
    // With no properties there is no plate, and a fill of 0 means no fill.
    EXPECT_EQ(getFill(box), 0u);
    box.getProperties().set("qvPlate", true);
    EXPECT_TRUE(hasPlate(box));

    juce::TextButton button;
    // 0xFF4C3AA6 exceeds the 32-bit signed range, so it is stored as int64 to read back as the
    // same unsigned value.
    setFill(button, 0xFF4C3AA6u);
    EXPECT_TRUE(button.getProperties()["qvFill"].isInt64());
    EXPECT_EQ(static_cast<juce::int64>(button.getProperties()["qvFill"]), 0xFF4C3AA6);
    EXPECT_EQ(getFill(button), 0xFF4C3AA6u);
}

TEST(ButtonStyleTest, WidthForTheWholeTextInThePaintedFont)
{
    // Widths come from real glyph metrics, so the typefaces must be loaded; they are cleared at
    // the end.
    loadUiTypefaces();
    auto ceilWidth = [](const juce::Font& font, const char* text) {
        return static_cast<int>(std::ceil(textWidth(font, text)));
    };
    juce::TextButton toggle("Tension note");
    toggle.setClickingTogglesState(true);
    // A roleless toggle gets the rounded-up text width plus 6 px padding, a 14 px LED slot and 6
    // px right padding.
    EXPECT_EQ(roleButtonWidth(toggle), ceilWidth(uiFont(12.0f, false), "Tension note") + 6 + 14 + 6);
    toggle.setSize(roleButtonWidth(toggle), 24);
    EXPECT_TRUE(hasLed(toggle));
    // At that width the LED is shown and the text still fits its area.
    EXPECT_LE(textWidth(roleTextFont(toggle), "Tension note"), roleTextArea(toggle, false).getWidth());

    juce::TextButton shortToggle("Up");
    shortToggle.setClickingTogglesState(true);
    // "Up" plus padding and LED would be under 48 px, so the width is raised to 48, the LED's
    // minimum.
    EXPECT_EQ(roleButtonWidth(shortToggle), 48) << "a short toggle still gets its LED";

    juce::TextButton plain("Apply");
    // A non-toggling button has only 6 px padding on each side.
    EXPECT_EQ(roleButtonWidth(plain), ceilWidth(uiFont(12.0f, false), "Apply") + 12) << "no LED, no room for it";
    plain.getProperties().set("qvRole", "primary");
    // A primary button is measured in the bold font it is painted with.
    EXPECT_EQ(roleButtonWidth(plain), ceilWidth(uiFont(12.0f, true), "Apply") + 12) << "primary text is bold";
    // Clears the global typefaces so later tests start without them.
    uiTypefaces() = {};
}

TEST(ButtonStyleTest, LedNeedsARolelessToggleAtLeast48Wide)
{
    juce::TextButton plain("On");
    plain.setSize(80, 24);
    // 80 px is wide enough, but only toggling buttons get an LED.
    EXPECT_FALSE(hasLed(plain)) << "does not toggle";
    plain.setClickingTogglesState(true);
    EXPECT_TRUE(hasLed(plain));
    plain.setSize(47, 24);
    EXPECT_FALSE(hasLed(plain));
    // At 47 px there is no LED, so the text area is 6 .. 47 - 6, 35 px wide.
    EXPECT_EQ(roleTextArea(plain, false), juce::Rectangle<int>(6, 0, 35, 24));
    plain.setSize(48, 24);
    EXPECT_TRUE(hasLed(plain));
    // At 48 px the LED takes 14 px after the padding, so the text starts at 20 and is 48 - 20 - 6
    // = 22 px wide.
    EXPECT_EQ(roleTextArea(plain, false), juce::Rectangle<int>(20, 0, 22, 24));

    juce::ToggleButton toggle("Slide");
    toggle.setSize(48, 20);
    // A ToggleButton counts as toggling without setClickingTogglesState.
    EXPECT_TRUE(hasLed(toggle));
    toggle.getProperties().set("qvRole", "primary");
    // Any role, primary or ghost, removes the LED.
    EXPECT_FALSE(hasLed(toggle));
    setGhostRole(toggle);
    EXPECT_FALSE(hasLed(toggle));
}

TEST(ButtonStyleTest, TextAreaMovesDownOnlyForAPressedRolelessButton)
{
    juce::TextButton button("Go");
    button.setSize(10, 20);
    // 10 - 12 would be negative, so the width clamps to 0.
    EXPECT_EQ(roleTextArea(button, false), juce::Rectangle<int>(6, 0, 0, 20));
    button.setSize(60, 20);
    // A pressed roleless button shifts its text area down 1 px while keeping its height of 20.
    EXPECT_EQ(roleTextArea(button, true), juce::Rectangle<int>(6, 1, 48, 20));
    button.getProperties().set("qvRole", "primary");
    // Primary and ghost buttons never shift when pressed.
    EXPECT_EQ(roleTextArea(button, true), juce::Rectangle<int>(6, 0, 48, 20));
    setGhostRole(button);
    EXPECT_EQ(roleTextArea(button, true), juce::Rectangle<int>(6, 0, 48, 20));
}

TEST(ButtonStyleTest, BarItemColourByRoleStatePlateAndFill)
{
    struct Case {
        const char* what;
        ButtonRole role;
        // Flags in the order barItemColour takes them.
        bool highlighted, down, enabled, plate;
        std::uint32_t fill, expected;
    };
    // Rules in the table: disabled drops hover and press back to the base colour, and primary
    // ignores the plate. A fill with nonzero alpha replaces plate and base and is lightened for
    // hover or press. A fill with alpha 0 counts as unset, and a fill's own alpha is kept.
    const Case cases[] = {
        {"primary", rolePrimary, false, false, true, false, 0, 0xFF7A58F2u},
        {"primary hovered", rolePrimary, true, false, true, false, 0, 0xFF8364F2u},
        {"primary pressed under the mouse", rolePrimary, true, true, true, false, 0, 0xFF7459D8u},
        {"primary hovered, disabled", rolePrimary, true, false, false, false, 0, 0xFF7A58F2u},
        {"primary ignores the plate", rolePrimary, false, false, true, true, 0, 0xFF7A58F2u},
        {"none", roleNone, false, false, true, false, 0, 0xFF0C0C0Fu},
        {"none hovered", roleNone, true, false, true, false, 0, 0xFF1A1A22u},
        {"none pressed", roleNone, false, true, true, false, 0, 0xFF1A1A22u},
        {"none hovered, disabled", roleNone, true, false, false, false, 0, 0xFF0C0C0Fu},
        {"plate", roleNone, false, false, true, true, 0, 0xFF2D2D39u},
        {"plate hovered", roleNone, true, false, true, true, 0, 0xFF43434Eu},
        {"plate pressed", roleNone, true, true, true, true, 0, 0xFF50505Au},
        {"plate hovered, disabled", roleNone, true, false, false, true, 0, 0xFF2D2D39u},
        {"fill", roleNone, false, false, true, false, 0xFF24242Eu, 0xFF24242Eu},
        {"fill replaces the plate", roleNone, false, false, true, true, 0xFF24242Eu, 0xFF24242Eu},
        {"fill hovered", roleNone, true, false, true, true, 0xFF24242Eu, 0xFF4F4F57u},
        {"fill pressed", roleNone, true, true, true, false, 0xFF24242Eu, 0xFF5C5C64u},
        {"fill with alpha 0 is ignored", roleNone, false, false, true, true, 0x00FF0000u, 0xFF2D2D39u},
        {"primary fill", rolePrimary, false, false, true, false, 0xFF4C3AA6u, 0xFF4C3AA6u},
        {"primary fill hovered", rolePrimary, true, false, true, false, 0xFF4C3AA6u, 0xFF5F4FAFu},
        {"primary fill pressed", rolePrimary, true, true, true, false, 0xFF4C3AA6u, 0xFF433394u},
        {"fill keeps its alpha", roleNone, false, true, true, false, 0x801A1A22u, 0x8055555Bu},
    };
    // Tolerance 0: every colour must match exactly.
    for (const auto& c : cases)
        EXPECT_TRUE(argbNear(barItemColour(c.role, c.highlighted, c.down, c.enabled, c.plate, c.fill), c.expected, 0))
            << c.what;
}

TEST(ButtonStyleTest, TextColourByRoleHoverBarItemAndEnablement)
{
    juce::Component parent;
    juce::TextButton button("Save");
    // Putting the button in a parent lets a disabled parent reach it.
    parent.addAndMakeVisible(button);

    EXPECT_TRUE(argbNear(roleTextColour(button, false), 0xFFEFEDF5u, 0));
    button.getProperties().set("qvRole", "primary");
    EXPECT_TRUE(argbNear(roleTextColour(button, false), 0xFFFFFFFFu, 0));
    setGhostRole(button);
    // Ghost text is dim until highlighted, where it turns to the normal text colour.
    EXPECT_TRUE(argbNear(roleTextColour(button, false), 0xFFA2A1B0u, 0));
    EXPECT_TRUE(argbNear(roleTextColour(button, true), 0xFFEFEDF5u, 0));
    button.getProperties().set("qvBarItem", true);
    // A bar-item ghost is not dimmed even when not highlighted.
    EXPECT_TRUE(argbNear(roleTextColour(button, false), 0xFFEFEDF5u, 0));

    parent.setEnabled(false); // a disabled parent disables the text too
    // Disabled text keeps its colour at alpha 0x80.
    EXPECT_TRUE(argbNear(roleTextColour(button, true), 0x80EFEDF5u, 0));
    button.getProperties().set("qvRole", "primary");
    EXPECT_TRUE(argbNear(roleTextColour(button, false), 0x80FFFFFFu, 0));
}

// Buttons painted through the look-and-feel's slots, as the framework calls
// them, probed inside their shapes (edges are antialiased).
class ButtonPaintingTest : public ::testing::Test {
protected:
    void SetUp() override { loadUiTypefaces(); }
    void TearDown() override { uiTypefaces().fill(nullptr); }

    // Dispatches like the framework does: ToggleButtons go to drawToggleButton, which paints LED
    // and outline, and others to drawButtonBackground. Red is passed as the framework colour so
    // any use of it would show in the probes. under is forwarded to paintImage; the half-opacity
    // tests pass opaque black.
    juce::Image background(juce::Button& button, bool highlighted, bool down, std::uint32_t under = 0)
    {
        return paintImage(
            button.getWidth(), button.getHeight(),
            [&](juce::Graphics& g) {
                if (auto* toggle = dynamic_cast<juce::ToggleButton*>(&button))
                    lookAndFeel.drawToggleButton(g, *toggle, highlighted, down);
                else
                    lookAndFeel.drawButtonBackground(g, button, juce::Colours::red, highlighted, down);
            },
            under);
    }

    QuorvandelLookAndFeel lookAndFeel;
};

TEST_F(ButtonPaintingTest, PrimaryAndRolelessPills)
{
    juce::TextButton primary("Apply");
    primary.getProperties().set("qvRole", "primary");
    primary.setSize(80, 24);
    // (8, 12) is inside the pill; normal, hovered and pressed match the primary rows of the colour
    // table.
    EXPECT_TRUE(argbNear(argbAt(background(primary, false, false), 8, 12), 0xFF7A58F2u, 0));
    EXPECT_TRUE(argbNear(argbAt(background(primary, true, false), 8, 12), 0xFF8364F2u, 0));
    EXPECT_TRUE(argbNear(argbAt(background(primary, true, true), 8, 12), 0xFF7459D8u, 0));
    // The button's own colour id is never used.
    EXPECT_EQ(background(primary, false, false).getPixelAt(0, 0).getAlpha(), 0) << "round ends";

    juce::TextButton plated("Fold");
    plated.getProperties().set("qvPlate", true);
    plated.setSize(60, 22);
    // The plate colour fills the centre until setFill replaces it.
    EXPECT_TRUE(argbNear(argbAt(background(plated, false, false), 30, 11), 0xFF2D2D39u, 0));
    setFill(plated, 0xFF1A1A22u);
    EXPECT_TRUE(argbNear(argbAt(background(plated, false, false), 30, 11), 0xFF1A1A22u, 0));
}

TEST_F(ButtonPaintingTest, LedAndOnOutlineOfRolelessToggles)
{
    juce::ToggleButton toggle("Slide");
    toggle.setSize(64, 24);
    const auto off = background(toggle, false, false);
    // (12, 12) lies in the 14 px LED slot that starts at x 6.
    EXPECT_TRUE(argbNear(argbAt(off, 12, 12), 0xFF44445Au, 0));
    // When off, the top row shows plain fill.
    EXPECT_TRUE(argbNear(argbAt(off, 30, 0), 0xFF0C0C0Fu, 0)) << "no outline when off";

    toggle.setToggleState(true, juce::dontSendNotification);
    const auto on = background(toggle, false, false);
    EXPECT_TRUE(argbNear(argbAt(on, 12, 12), 0xFF8A6BFFu, 0));
    // When on, the top edge shows the accent (tolerance 2 for antialiasing), and y 3 inside is
    // back to fill.
    EXPECT_TRUE(argbNear(argbAt(on, 30, 0), 0xFF8A6BFFu, 2)) << "the accent outline";
    EXPECT_TRUE(argbNear(argbAt(on, 30, 3), 0xFF0C0C0Fu, 0));

    toggle.setSize(47, 24); // too narrow for the LED
    // Below 48 px the LED slot shows plain fill.
    EXPECT_TRUE(argbNear(argbAt(background(toggle, false, false), 12, 12), 0xFF0C0C0Fu, 0));

    // A toggled-on primary button has no outline.
    juce::TextButton primary("Apply");
    primary.getProperties().set("qvRole", "primary");
    primary.setClickingTogglesState(true);
    primary.setToggleState(true, juce::dontSendNotification);
    primary.setSize(80, 24);
    // The top edge of a toggled-on primary button keeps the primary colour.
    EXPECT_TRUE(argbNear(argbAt(background(primary, false, false), 40, 0), 0xFF7A58F2u, 0));
}

TEST_F(ButtonPaintingTest, GhostShowsAPillOnlyWhileHoveredAndEnabled)
{
    juce::TextButton ghost("Save");
    setGhostRole(ghost);
    ghost.getProperties().set("qvBarItem", true);
    ghost.setSize(60, 24);
    EXPECT_EQ(background(ghost, false, false).getPixelAt(30, 12).getAlpha(), 0);
    // A ghost is transparent unless hovered, even while pressed.
    EXPECT_EQ(background(ghost, false, true).getPixelAt(30, 12).getAlpha(), 0);
    EXPECT_TRUE(argbNear(argbAt(background(ghost, true, false), 30, 12), 0xFF0C0C0Fu, 0));
    ghost.setEnabled(false);
    // Disabling removes the hover pill as well.
    EXPECT_EQ(background(ghost, true, false).getPixelAt(30, 12).getAlpha(), 0);

    juce::ToggleButton ghostToggle("Loop");
    setGhostRole(ghostToggle);
    ghostToggle.setSize(60, 24);
    ghostToggle.setToggleState(true, juce::dontSendNotification);
    // A toggled-on ghost gets neither an LED nor an outline.
    EXPECT_EQ(background(ghostToggle, false, false).getPixelAt(30, 4).getAlpha(), 0) << "no LED, no outline";
    EXPECT_TRUE(argbNear(argbAt(background(ghostToggle, true, false), 30, 4), 0xFF0C0C0Fu, 0));
}

TEST_F(ButtonPaintingTest, DisabledBarItemIsPaintedAtHalfOpacityAsAWhole)
{
    juce::ToggleButton toggle("Slide");
    toggle.getProperties().set("qvRole", "primary");
    toggle.setSize(64, 24);
    toggle.setEnabled(false);
    // Black underneath makes the half opacity measurable; the hover flag is overridden by the
    // disabled state.
    const auto image = background(toggle, true, false, 0xFF000000u);
    EXPECT_TRUE(argbNear(argbAt(image, 40, 3), 0xFF3D2C79u, 2)) << "0x7A58F2 at half opacity on black";

    juce::ToggleButton roleless("Slide");
    roleless.setSize(64, 24);
    roleless.setToggleState(true, juce::dontSendNotification);
    roleless.setEnabled(false);
    // The LED is halved together with the rest, so the button is faded as one layer.
    EXPECT_TRUE(argbNear(argbAt(background(roleless, false, false, 0xFF000000u), 12, 12), 0xFF453680u, 2))
        << "the LED inside the layer";
}

// The rows of the text's ink: where any pixel has alpha.
std::pair<int, int> inkRows(const juce::Image& image)
{
    // Both stay -1 when the image has no ink.
    int first = -1, last = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt(x, y).getAlpha() > 0) {
                if (first < 0)
                    first = y;
                last = y;
                // The row is already counted, so the rest of its pixels are skipped.
                break;
            }
    return {first, last};
}

TEST_F(ButtonPaintingTest, PressedRolelessTextMovesDownOnePixel)
{
    juce::TextButton button("Hold");
    button.setSize(70, 24);
    auto text = [&](bool down) {
        // Draws only the text, not highlighted, pressed or not.
        return inkRows(paintImage(70, 24, [&](juce::Graphics& g) { drawRoleText(g, button, false, down); }));
    };
    const auto up = text(false);
    ASSERT_GE(up.first, 0);
    // Pressing shifts the whole ink block down exactly 1 px.
    EXPECT_EQ(text(true), std::make_pair(up.first + 1, up.second + 1));

    button.getProperties().set("qvRole", "primary");
    // Primary and ghost text stay put when pressed.
    EXPECT_EQ(text(true), text(false));
    setGhostRole(button);
    EXPECT_EQ(text(true), text(false));
}

TEST_F(ButtonPaintingTest, PaintedComponentsUseTheSlots)
{
    // A real button painted by the framework: background and text.
    juce::TextButton button("Apply");
    button.getProperties().set("qvRole", "primary");
    // With the look-and-feel installed, the framework's own paint calls reach the slots under
    // test.
    button.setLookAndFeel(&lookAndFeel);
    button.setBounds(0, 0, 90, 24);
    // buttonOver is the hovered state, so the expected colour is the primary-hovered one from the
    // colour table.
    button.setState(juce::Button::buttonOver);
    const auto image = test::snapshot(button);
    EXPECT_TRUE(argbNear(argbAt(image, 8, 12), 0xFF8364F2u, 0));
    bool white = false;
    // Searches the text area for a near-white pixel, tolerance 8 for antialiased glyphs.
    for (int x = 20; x < 70 && !white; ++x)
        for (int y = 6; y < 18 && !white; ++y)
            white = argbNear(argbAt(image, x, y), 0xFFFFFFFFu, 8);
    EXPECT_TRUE(white) << "white text";
    // Detaches the button from the fixture's look-and-feel before the test ends.
    button.setLookAndFeel(nullptr);
}

} // namespace
} // namespace qv::ui
