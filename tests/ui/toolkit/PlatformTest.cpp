/*
 * Tests the platform layer: where the settings file goes, how the Linux drag root is chosen from
 * XDG_RUNTIME_DIR, and how test platforms replace platform() for their lifetime. It also covers
 * the fake's clock and delayed calls, its recorded file dialogs, and UTF-8 decoding of outside
 * text into valid strings. ScopedEnvironment changes one environment variable for a scope and
 * restores the earlier value, or unsets it, in its destructor.
 */
#include "tests/support/TestPlatform.h"
#include "tests/support/UiTestSupport.h"
#include "ui/toolkit/Platform.h"
#include "ui/toolkit/Utf8String.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace qv::ui {
namespace {

// Sets an environment variable for its lifetime, then puts the old value back.
class ScopedEnvironment {
public:
    // Only the name pointer is kept, so the string passed in must outlive the object; string
    // literals do.
    ScopedEnvironment(const char* name, const char* value) : name_(name)
    {
        // The old value is copied into a std::string before setenv can change the buffer that
        // getenv returned.
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value != nullptr)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(Platform, TheSettingsFileLivesInItsOwnFolders)
{
    const juce::File file = platform().settingsFile();
    EXPECT_EQ(file.getFileName(), "Quorvandel.settings");
    EXPECT_EQ(file.getParentDirectory().getFileName(), "Quorvandel");
    EXPECT_EQ(file.getParentDirectory().getParentDirectory().getFileName(), "Vantorisk");
#if JUCE_LINUX
    EXPECT_EQ(file.getParentDirectory().getParentDirectory().getParentDirectory(),
              juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory));
    EXPECT_FALSE(file.getFullPathName().containsChar('\\'));
#endif
}

#if JUCE_LINUX
TEST(Platform, TheDragRootIsPrivateToTheUser)
{
    const juce::File home = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    {
        ScopedEnvironment runtime("XDG_RUNTIME_DIR", "/run/user/4242");
        EXPECT_EQ(platform().dragTempRoot(), juce::File("/run/user/4242"));
    }
    // An unset, empty or relative value falls back to ~/.cache; the absolute path in the block
    // above is used as given.
    for (const char* value : {static_cast<const char*>(nullptr), "", "relative/dir"}) {
        ScopedEnvironment runtime("XDG_RUNTIME_DIR", value);
        EXPECT_EQ(platform().dragTempRoot(), home.getChildFile(".cache")) << (value ? value : "(unset)");
    }
}
#endif

TEST(Platform, AScopedPlatformIsInPlaceForItsLifetime)
{
    Platform& standard = platform();
    {
        // Constructing a TestPlatform makes platform() return it, and destroying it restores the
        // one before. Nested instances therefore behave like a stack.
        test::TestPlatform outer;
        EXPECT_EQ(&platform(), &outer);
        {
            test::TestPlatform inner;
            EXPECT_EQ(&platform(), &inner);
            // The fake's ms field is what millisecondCounter reports.
            inner.ms = 77;
            EXPECT_EQ(platform().millisecondCounter(), 77u);
        }
        EXPECT_EQ(&platform(), &outer);
    }
    EXPECT_EQ(&platform(), &standard);
}

TEST(Platform, TheTestPlatformRunsDelayedCallsWhenTheirTimeComes)
{
    test::TestPlatform fake;
    std::vector<int> ran;
    platform().callAfterDelay(150, [&] { ran.push_back(150); });
    platform().callAfterDelay(40, [&] {
        ran.push_back(40);
        platform().callAfterDelay(40, [&] { ran.push_back(80); }); // due within the same advance
    });
    // advance(100) runs the 40 ms call, which schedules another 40 ms call that is also due within
    // the same advance. The 150 ms call waits.
    fake.advance(100);
    EXPECT_EQ(ran, (std::vector<int>{40, 80}));
    // Both clocks read 1100 after advancing 100, so the fake starts at 1000.
    EXPECT_EQ(fake.ms, 1100u);
    EXPECT_EQ(fake.hiResMs, 1100.0);
    fake.advance(50);
    EXPECT_EQ(ran, (std::vector<int>{40, 80, 150}));

    std::optional<juce::File> chosen;
    bool answered = false;
    // The fake records the save request and returns nullptr instead of showing a dialog.
    // answerDialog later delivers the result to the callback.
    EXPECT_EQ(platform().chooseFileToSave({"Save", {}, "*.qvproj"}, [&](std::optional<juce::File> f) {
        answered = true;
        chosen = f;
    }),
              nullptr);
    ASSERT_EQ(fake.dialogs.size(), 1u);
    EXPECT_TRUE(fake.dialogs[0].save);
    EXPECT_EQ(fake.dialogs[0].request.filter, "*.qvproj");
    fake.answerDialog(std::nullopt);
    EXPECT_TRUE(answered);
    EXPECT_FALSE(chosen.has_value());
    EXPECT_TRUE(fake.settingsFile().isAChildOf(fake.folder));
}

TEST(Utf8String, OutsideTextBecomesValidText)
{
    EXPECT_EQ(stringFromUtf8("Song \xC3\xA9t\xC3\xA9"), juce::String::fromUTF8("Song \xC3\xA9t\xC3\xA9"));
    // In these 5 bytes, the invalid 0xFF and the cut-off three-byte sequence each become U+FFFD,
    // leaving a, U+FFFD, b, U+FFFD: 4 characters.
    const juce::String broken = stringFromUtf8(std::string("a\xFF" "b\xE2\x82", 5));
    EXPECT_EQ(broken.length(), 4);
    EXPECT_EQ(broken[1], static_cast<juce::juce_wchar>(0xFFFD));
    EXPECT_EQ(broken[3], static_cast<juce::juce_wchar>(0xFFFD));
    // The embedded NUL is kept, because the std::string's length is used rather than stopping at
    // the first zero byte.
    EXPECT_EQ(stringFromUtf8(std::string("x\0y", 3)).length(), 3);
    EXPECT_EQ(stringFromUtf8({}), juce::String());
}

} // namespace
} // namespace qv::ui
