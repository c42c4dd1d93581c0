/*
 * Adapts each layer's pattern library into a view of plain function pointers and fixed texts, and
 * implements the bar that shows and picks entries from it. The constructor wires "<", ">" and the
 * Smart toggle to onStep and onPick, and the name button to the genre menu. setCurrent is the one
 * place the shown entry, description, smart state and enabled state change, and it reports
 * nothing. showMenu builds the menu from the current state, opens it through openMenu or
 * asynchronously, and handleMenuResult turns the chosen id into an onPick value.
 */
#include "ui/layer_panels/PatternBars.h"

#include "plugin/LayerId.h"
#include "theory/patterns/ArpPatternLibrary.h"
#include "theory/patterns/BassPatternLibrary.h"
#include "theory/patterns/ChordRhythmLibrary.h"
#include "theory/patterns/Genre.h"
#include "theory/patterns/MelodyRhythmDescription.h"
#include "theory/patterns/MelodyRhythmLibrary.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"

#include <algorithm>
#include <string_view>

namespace qv::ui {
namespace {

constexpr int kPatternButtonHeight = 24;
constexpr int kPatternStepButtonWidth = 28;
constexpr int kSmartButtonWidth = 64;
constexpr int kMinDescriptionWidth = 110; // narrower: no description is drawn

const char* const kSmartText = "Smart (library)";
const char* const kSmartDescription = "New pattern from the whole library on every regenerate (any genre, energy)";
const char* const kCustomText = "Custom (hand-made)";

// Converts with an explicit length, so the text need not be null-terminated, which a string_view
// does not guarantee.
juce::String patternText(std::string_view s)
{
    return juce::String::fromUTF8(s.data(), static_cast<int>(s.size()));
}

juce::String patternText(const std::string& s)
{
    return juce::String::fromUTF8(s.data(), static_cast<int>(s.size()));
}

std::uint32_t patternLayerColour(LayerId layer)
{
    return palette::layerColours[layerIndex(layer)];
}

} // namespace

const PatternLibraryView& bassPatternLibraryView()
{
    // A function-local static is built once on first call and lives to program end, which matters
    // because each bar keeps only a reference to it. The captureless lambdas convert to the
    // function pointers the view holds. Only this view sets smart, so only the bass bar gets a
    // Smart toggle.
    static const PatternLibraryView view{
        gen::kBassPatternCount,
        [](std::int32_t i) { return patternText(gen::bassPatterns[static_cast<size_t>(i)].name); },
        [](std::int32_t i) { return static_cast<std::int32_t>(gen::bassPatterns[static_cast<size_t>(i)].genre); },
        [](std::int32_t i) { return patternText(gen::describeBassPattern(gen::bassPatterns[static_cast<size_t>(i)])); },
        "Bass pattern",
        84,
        "Auto (any genre)",
        patternLayerColour(LayerId::Bass),
        "Previous bass pattern",
        "Next bass pattern",
        "Pick a bass pattern (menu by genre). Sets the rhythm, style, gate and slide; the bass is regenerated.",
        true,
    };
    return view;
}

const PatternLibraryView& chordPatternLibraryView()
{
    // The chord library is reached through a call rather than an array, so each lambda calls it
    // again per lookup; its wider caption width of 92 shifts every control right.
    static const PatternLibraryView view{
        gen::kChordRhythmPatternCount,
        [](std::int32_t i) { return patternText(gen::chordRhythmPatterns()[static_cast<size_t>(i)].name); },
        [](std::int32_t i) {
            return static_cast<std::int32_t>(gen::chordRhythmPatterns()[static_cast<size_t>(i)].genre);
        },
        [](std::int32_t i) {
            return patternText(gen::describeChordRhythm(gen::chordRhythmPatterns()[static_cast<size_t>(i)]));
        },
        "Chord pattern",
        92,
        "Auto (plain chords)",
        patternLayerColour(LayerId::Chords),
        "Previous chord pattern",
        "Next chord pattern",
        "Pick a chord pattern (menu by genre). Sets the chord rhythm and gate; the chords are regenerated.",
        false,
    };
    return view;
}

const PatternLibraryView& arpPatternLibraryView()
{
    static const PatternLibraryView view{
        gen::kArpPatternCount,
        [](std::int32_t i) { return patternText(gen::arpPatterns[static_cast<size_t>(i)].name); },
        [](std::int32_t i) { return static_cast<std::int32_t>(gen::arpPatterns[static_cast<size_t>(i)].genre); },
        [](std::int32_t i) { return patternText(describeArpPattern(gen::arpPatterns[static_cast<size_t>(i)])); },
        "Arp pattern",
        84,
        "Auto (any genre)",
        patternLayerColour(LayerId::Arp),
        "Previous arp pattern",
        "Next arp pattern",
        "Pick an arp pattern (menu by genre). Sets the rhythm, note order, rate, octaves and gate; the arp is "
        "regenerated.",
        false,
    };
    return view;
}

const PatternLibraryView& melodyPatternLibraryView()
{
    static const PatternLibraryView view{
        gen::kMelodyRhythmPresetCount,
        [](std::int32_t i) { return patternText(gen::melodyRhythmPresets[static_cast<size_t>(i)].name); },
        [](std::int32_t i) {
            return static_cast<std::int32_t>(gen::melodyRhythmPresets[static_cast<size_t>(i)].genre);
        },
        [](std::int32_t i) {
            return patternText(gen::describeMelodyRhythm(gen::melodyRhythmPresets[static_cast<size_t>(i)]));
        },
        "Melody rhythm",
        92,
        "Auto (generated rhythm)",
        patternLayerColour(LayerId::Melody),
        "Previous melody rhythm pattern",
        "Next melody rhythm pattern",
        "Pick a melody rhythm pattern (menu by genre). Sets the rhythm of letters A and B and Length A / B; the "
        "melody is regenerated.",
        false,
    };
    return view;
}

// The Smart button exists only for a smart library, so every later use checks it for null.
PatternBar::PatternBar(const PatternLibraryView& library) : library_(library)
{
    nameButton_.setButtonText(library_.automaticText);
    if (library_.smart) {
        smartButton_ = std::make_unique<juce::TextButton>("Smart");
        smartButton_->setClickingTogglesState(true);
        smartButton_->setTooltip("Smart: every Generate / dice picks a different library pattern that fits the "
                                 "energy. Off = Auto (any genre).");
    }

    previousButton_.setTooltip(library_.previousTooltip);
    nextButton_.setTooltip(library_.nextTooltip);
    nameButton_.setTooltip(library_.nameTooltip);

    previousButton_.onClick = [this] {
        if (onStep)
            onStep(-1);
    };
    nextButton_.onClick = [this] {
        if (onStep)
            onStep(+1);
    };
    nameButton_.onClick = [this] { showMenu(); };
    // A lit toggle reports -2 (smart) and an unlit one -1 (automatic).
    if (smartButton_ != nullptr)
        // The click has already flipped the toggle: report the state it shows now.
        smartButton_->onClick = [this] {
            if (onPick)
                onPick(smartButton_->getToggleState() ? -2 : -1);
        };

    addAndMakeVisible(previousButton_);
    addAndMakeVisible(nameButton_);
    addAndMakeVisible(nextButton_);
    if (smartButton_ != nullptr)
        addAndMakeVisible(*smartButton_);

    // Starts in the automatic state with every button enabled, which also sets the name text
    // again.
    setCurrent(-1, false, true);
}

PatternBar::~PatternBar() = default;

void PatternBar::setCurrent(std::int32_t index, bool custom, bool enabled)
{
    // Only an index inside 0..count-1 selects an entry; for a library of 40 entries, 40 or any
    // other negative falls through. An index of -2 reaches the smart branch only on a smart
    // library and otherwise lands in the last branch.
    if (index >= 0 && index < library_.count) {
        currentIndex_ = index;
        nameButton_.setButtonText(library_.name(index));
        description_ = library_.describe(index);
        smart_ = false;
    } else if (library_.smart && index == -2) {
        currentIndex_ = -1;
        smart_ = true;
        nameButton_.setButtonText(kSmartText);
        description_ = kSmartDescription;
    } else {
        currentIndex_ = -1;
        smart_ = false;
        nameButton_.setButtonText(custom ? kCustomText : library_.automaticText);
        description_.clear();
    }

    // dontSendNotification keeps the toggle's update from reaching its listeners, so setCurrent
    // reports nothing.
    if (smartButton_ != nullptr)
        smartButton_->setToggleState(smart_, juce::dontSendNotification);

    previousButton_.setEnabled(enabled);
    nameButton_.setEnabled(enabled);
    nextButton_.setEnabled(enabled);
    if (smartButton_ != nullptr)
        smartButton_->setEnabled(enabled);

    repaint();
}

// Example at width 900, not compact, caption 84: x0 is 8 and the name width is clamp(300, 150,
// 300) = 300, so "<" sits at 92, the name at 124, ">" at 428 and the description at 464, 8 past
// the end of ">".
void PatternBar::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int x0 = compact ? 0 : 8;
    const int L = library_.captionWidth;
    labelArea_ = {x0, 0, L, h};

    const int y = (h - kPatternButtonHeight) / 2;
    // A positive preferredNameWidth wins; otherwise a third of the width, kept within 150..300.
    const int n = preferredNameWidth > 0 ? preferredNameWidth : std::clamp(w / 3, 150, 300);
    previousButton_.setBounds(x0 + L, y, kPatternStepButtonWidth, kPatternButtonHeight);
    nameButton_.setBounds(x0 + L + 32, y, n, kPatternButtonHeight);
    nextButton_.setBounds(x0 + L + 36 + n, y, kPatternStepButtonWidth, kPatternButtonHeight);

    int descriptionX = x0 + L + 72 + n;
    if (smartButton_ != nullptr) {
        smartButton_->setBounds(descriptionX, y, kSmartButtonWidth, kPatternButtonHeight);
        // With Smart, the description moves 72 right: 64 for the toggle plus an 8 gap, so it
        // starts at 536 in the example above.
        descriptionX += 72;
    }
    // The width is floored at 0 for narrow bars; paint then skips a description narrower than
    // kMinDescriptionWidth.
    descriptionArea_ = {descriptionX, 0, std::max(0, w - descriptionX - 8), h};
}

void PatternBar::paint(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    // A compact bar leaves its background to its parent and draws neither the bottom line nor the
    // accent stripe.
    if (!compact) {
        g.fillAll(juce::Colour(palette::panel));
        g.setColour(juce::Colour(palette::midLine));
        g.fillRect(0, h - 2, w, 2);
        g.setColour(juce::Colour(library_.accent));
        g.fillRect(0, 0, 3, h);
    }

    g.setFont(uiFont(12.0f, false));
    g.setColour(juce::Colour(palette::text));
    g.drawText(library_.caption, labelArea_, juce::Justification::centredLeft, true);

    if (description_.isNotEmpty() && descriptionArea_.getWidth() >= kMinDescriptionWidth) {
        g.setFont(uiFont(11.0f, false));
        g.setColour(juce::Colour(palette::dimText));
        g.drawText(description_, descriptionArea_, juce::Justification::centredLeft, true);
    }
}

juce::PopupMenu PatternBar::buildMenu() const
{
    juce::PopupMenu menu;
    // The automatic item is ticked only when no entry is current and the name shows the automatic
    // text, so the custom and smart states, which also have index -1, tick neither item.
    const bool automaticShown = currentIndex_ < 0 && nameButton_.getButtonText() == library_.automaticText;
    menu.addItem(patternMenuAutomatic, library_.automaticText, true, automaticShown);
    if (library_.smart)
        menu.addItem(patternMenuSmart, "Smart (pick from library on every regenerate)", true, smart_);
    menu.addSeparator();

    // Each genre gets a submenu of its entries in library order, titled with its count, for
    // example "Genre (7)". Genres without entries are left out. The scan is genres times entries.
    for (int genre = 0; genre < gen::kGenreCount; ++genre) {
        juce::PopupMenu sub;
        int items = 0;
        for (std::int32_t i = 0; i < library_.count; ++i)
            if (library_.genre(i) == genre) {
                // Menu id 100 + i carries the library index; the current entry is ticked.
                sub.addItem(patternMenuEntryBase + i, library_.name(i), true, i == currentIndex_);
                ++items;
            }
        if (items > 0)
            menu.addSubMenu(patternText(gen::genreName(static_cast<gen::Genre>(genre))) + " (" + juce::String(items)
                                + ")",
                            sub, true);
    }
    return menu;
}

void PatternBar::handleMenuResult(int result)
{
    // Id 0 is a dismissed menu and is ignored, as is any result while onPick is unset.
    if (result == 0 || !onPick)
        return;
    // Example: id 107 becomes onPick(7); ids 1 and 2 become -1 and -2.
    if (result == patternMenuAutomatic)
        onPick(-1);
    else if (result == patternMenuSmart && library_.smart)
        onPick(-2);
    else
        onPick(result - patternMenuEntryBase);
}

void PatternBar::showMenu()
{
    auto menu = buildMenu();
    menu.setLookAndFeel(&getLookAndFeel());
    const auto options = juce::PopupMenu::Options().withTargetComponent(&nameButton_);
    // The menu answers later, so the SafePointer drops the answer if the bar has been deleted
    // meanwhile.
    juce::Component::SafePointer<PatternBar> self(this);
    auto chosen = [self](int result) {
        if (self != nullptr)
            self->handleMenuResult(result);
    };
    // An owner or test that sets openMenu gets the menu, options and callback and decides when,
    // and with which id, to answer.
    if (openMenu)
        openMenu(menu, options, std::move(chosen));
    else
        menu.showMenuAsync(options, std::move(chosen));
}

// Each concrete bar only binds its layer's static view; all behaviour is in PatternBar.
BassPatternBar::BassPatternBar() : PatternBar(bassPatternLibraryView()) {}
ChordPatternBar::ChordPatternBar() : PatternBar(chordPatternLibraryView()) {}
ArpPatternBar::ArpPatternBar() : PatternBar(arpPatternLibraryView()) {}
MelodyPatternBar::MelodyPatternBar() : PatternBar(melodyPatternLibraryView()) {}

} // namespace qv::ui
