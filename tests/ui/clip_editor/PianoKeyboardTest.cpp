#include "tests/support/EditModelFixtures.h"
#include "tests/support/UiTestSupport.h"
#include "theory/Scales.h"
#include "ui/clip_editor/PianoKeyboard.h"
#include "ui/clip_editor/PianoRollView.h"
#include "ui/toolkit/Palette.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qv::ui {
namespace {

// One call of the keyboard's onNote.
struct KeyboardNoteCall {
    int pitch;
    int velocity;
    bool on;
    bool operator==(const KeyboardNoteCall&) const = default;
};

// A 44 x 400 keyboard over all 128 rows, 16 px high, scrolled so that row 60
// (pitch 67) is at the top: pitch p lies at y = (127 - p - 60) x 16.
struct KeyboardFixture {
    KeyboardFixture()
    {
        keys.rows = editor::buildPitchRows(editor::FoldMode::Off, 0, {});
        keys.transform.scrollRow = 60.0;
        keys.transform.height = 400.0;
        keys.setSize(44, 400);
        keys.onNote = [this](int pitch, int velocity, bool on) { calls.push_back({pitch, velocity, on}); };
    }

    static float centreOf(int pitch) { return static_cast<float>((127 - pitch - 60) * 16 + 8); }

    void press(int pitch, juce::ModifierKeys button = juce::ModifierKeys::leftButtonModifier)
    {
        down = {20.0f, centreOf(pitch)};
        keys.mouseDown(test::mouseEvent(keys, down, button, down));
    }
    void dragTo(int pitch)
    {
        keys.mouseDrag(test::mouseEvent(keys, {20.0f, centreOf(pitch)}, juce::ModifierKeys::leftButtonModifier, down));
    }
    void release(int pitch) { keys.mouseUp(test::mouseEvent(keys, {20.0f, centreOf(pitch)}, {}, down)); }

    PianoKeyboard keys;
    std::vector<KeyboardNoteCall> calls;
    juce::Point<float> down;
};

TEST(PianoKeyboard, DraggingOverTheKeysGlidesFromNoteToNote)
{
    KeyboardFixture f;
    f.press(60);
    EXPECT_EQ(f.keys.heldPitch, 60);
    f.dragTo(60); // within the same key: nothing new
    f.dragTo(59);
    f.dragTo(58);
    EXPECT_EQ(f.keys.heldPitch, 58);
    f.release(58);
    EXPECT_EQ(f.keys.heldPitch, -1);
    const std::vector<KeyboardNoteCall> expected{{60, 100, true}, {60, 0, false}, {59, 100, true},
                                                 {59, 0, false},  {58, 100, true}, {58, 0, false}};
    EXPECT_EQ(f.calls, expected);
}

TEST(PianoKeyboard, RightButtonAndEmptyRowsSoundNothing)
{
    KeyboardFixture f;
    f.press(60, juce::ModifierKeys::rightButtonModifier);
    f.dragTo(59); // no key held: the drag sounds nothing either
    f.release(59);
    EXPECT_EQ(f.keys.heldPitch, -1);

    f.keys.rows.clear();
    f.press(60);
    EXPECT_EQ(f.keys.heldPitch, -1);
    EXPECT_TRUE(f.calls.empty());
}

TEST(PianoKeyboard, VelocityOfAuditionNotesIsClamped)
{
    KeyboardFixture f;
    for (const auto& [set, sent] : {std::pair{0, 1}, std::pair{200, 127}, std::pair{64, 64}}) {
        SCOPED_TRACE(set);
        f.calls.clear();
        f.keys.velocity = set;
        f.keys.startNote(72);
        f.keys.stopNote();
        EXPECT_EQ(f.calls, (std::vector<KeyboardNoteCall>{{72, sent, true}, {72, 0, false}}));
    }
    f.calls.clear();
    f.keys.stopNote(); // nothing held
    EXPECT_TRUE(f.calls.empty());
}

TEST(PianoKeyboard, DeletingItWhileAKeyIsHeldEndsTheNote)
{
    std::vector<KeyboardNoteCall> calls;
    auto keys = std::make_unique<PianoKeyboard>();
    keys->rows = editor::buildPitchRows(editor::FoldMode::Off, 0, {});
    keys->setSize(44, 400);
    keys->onNote = [&calls](int pitch, int velocity, bool on) { calls.push_back({pitch, velocity, on}); };
    keys->startNote(64);
    keys.reset();
    EXPECT_EQ(calls, (std::vector<KeyboardNoteCall>{{64, 100, true}, {64, 0, false}}));
}

class PianoKeyboardPaint : public test::UiFontsTest {};

// The row of a pitch in the fixture's keyboard, as a pixel row in its middle.
int keyboardRowY(int pitch)
{
    return static_cast<int>(KeyboardFixture::centreOf(pitch));
}

TEST_F(PianoKeyboardPaint, RowsAreTintedByScaleTonicAndHeldKey)
{
    KeyboardFixture f;
    f.keys.tonic = 2;
    f.keys.scaleMask = theory::scaleMask(2, theory::kScaleDorian);
    f.keys.showScale = true;
    auto image = test::snapshot(f.keys);
    constexpr int white = 40; // right of the black keys (0.62 x 44 = 27.3)
    constexpr int black = 5;
    EXPECT_EQ(test::argbAt(image, white, keyboardRowY(62)), 0xFF3D375Du); // D, the tonic
    EXPECT_EQ(test::argbAt(image, white, keyboardRowY(64)), 0xFF2A2A35u); // E, in the scale
    EXPECT_EQ(test::argbAt(image, white, keyboardRowY(61)), 0xFF21212Bu); // C#, outside it
    EXPECT_EQ(test::argbAt(image, black, keyboardRowY(61)), 0xFF1A1A22u); // its black key
    EXPECT_EQ(test::argbAt(image, 29, keyboardRowY(61)), 0xFF21212Bu);    // past the black key's 62 %
    EXPECT_EQ(test::argbAt(image, 43, keyboardRowY(64)), 0xFF1B1B22u);    // the right edge line
    // The row's bottom pixel line is darkened.
    EXPECT_LT(juce::Colour(test::argbAt(image, white, keyboardRowY(64) + 7)).getBrightness(),
              juce::Colour(0xFF2A2A35u).getBrightness());

    // Held: the row moves 35 % further towards the accent, a black key turns violet.
    f.keys.startNote(62);
    image = test::snapshot(f.keys);
    EXPECT_EQ(test::argbAt(image, white, keyboardRowY(62)), 0xFF584996u);
    f.keys.startNote(61);
    image = test::snapshot(f.keys);
    EXPECT_EQ(test::argbAt(image, black, keyboardRowY(61)), 0xFF4C3E85u);
    EXPECT_EQ(test::argbAt(image, white, keyboardRowY(62)), 0xFF3D375Du);
    f.keys.stopNote();

    // With the scale not shown every row is plain, the tonic too.
    f.keys.showScale = false;
    image = test::snapshot(f.keys);
    for (int pitch = 58; pitch <= 67; ++pitch) {
        SCOPED_TRACE(pitch);
        EXPECT_EQ(test::argbAt(image, white, keyboardRowY(pitch)), 0xFF2A2A35u);
    }
}

TEST_F(PianoKeyboardPaint, EveryVisibleCIsLabelledWithItsOctaveFromNinePixelRows)
{
    PianoKeyboard keys;
    keys.rows = {120, 60, 0};
    keys.transform.rowCount = 3;
    keys.transform.rowHeight = 12.0;
    keys.setSize(44, 40);
    std::vector<std::string> texts;
    for (const auto& line : keys.labelLines()) {
        texts.push_back(line.text.toStdString());
        EXPECT_EQ(line.box.getWidth(), 38.0f);
        EXPECT_EQ(line.box.getHeight(), 12.0f);
        EXPECT_EQ(line.justification, juce::Justification::centredRight);
        EXPECT_EQ(line.font.getHeight(), 10.0f);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"C8", "C3", "C-2"}));

    // All 128 rows at 9 px and at 8 px, scrolled so C3 and C4 are visible.
    KeyboardFixture f;
    f.keys.transform.scrollRow = 50.0;
    const juce::Rectangle<int> labelArea(20, 0, 24, 400);
    for (const auto& [height, labels] : {std::pair{9.0, 4u}, std::pair{8.0, 0u}}) {
        SCOPED_TRACE(height);
        f.keys.transform.rowHeight = height;
        EXPECT_EQ(f.keys.labelLines().size(), labels);
        EXPECT_EQ(test::hasColour(test::snapshot(f.keys), labelArea, palette::text, 60), labels > 0);
    }
}

TEST(PianoKeyboard, AKeyPressedInThePianoRollAuditionsThroughTheView)
{
    auto model = test::modelOf({test::note(0, 1, 60), test::note(1, 1, 67)});
    PianoRollView view;
    view.model = &model;
    view.refresh();
    view.setSize(900, 500);
    std::vector<KeyboardNoteCall> calls;
    view.onKeyboardNote = [&calls](int pitch, int velocity, bool on) { calls.push_back({pitch, velocity, on}); };

    PianoKeyboard& keys = view.keyboard;
    const double y = (editor::rowOfPitch(keys.rows, 67) - keys.transform.scrollRow + 0.5) * keys.transform.rowHeight;
    const juce::Point<float> at(10.0f, static_cast<float>(y));
    keys.mouseDown(test::mouseEvent(keys, at, juce::ModifierKeys::leftButtonModifier, at));
    keys.mouseUp(test::mouseEvent(keys, at, {}, at));
    EXPECT_EQ(calls, (std::vector<KeyboardNoteCall>{{67, 100, true}, {67, 0, false}}));
}

} // namespace
} // namespace qv::ui
