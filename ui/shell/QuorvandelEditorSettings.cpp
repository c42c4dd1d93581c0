// The editor's per-user settings file (interface scale, export folder) and
// the interface scale: its steps, the footer's size menu, and how a new scale
// is applied.

#include "ui/shell/QuorvandelEditor.h"

#include "ui/shell/SettingsFile.h"
#include "ui/toolkit/Platform.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace qv {

namespace {

constexpr std::array<int, 6> kScaleSteps{75, 100, 125, 150, 175, 200};
constexpr int kMinScale = 75;
constexpr int kMaxScale = 200;
constexpr int kDefaultScale = 100;

const char* const kUiScaleKey = "uiScale";

// The step nearest to the percent; on a tie the smaller one.
int nearestScaleStep(int percent)
{
    int best = kScaleSteps.front();
    std::int64_t bestDistance = std::llabs(static_cast<std::int64_t>(percent) - best);
    for (const int step : kScaleSteps) {
        const std::int64_t distance = std::llabs(static_cast<std::int64_t>(percent) - step);
        if (distance < bestDistance) {
            best = step;
            bestDistance = distance;
        }
    }
    return best;
}

juce::String scalePercentText(int percent)
{
    return juce::String(percent) + "%";
}

} // namespace

std::unique_ptr<shell::SettingsFile> QuorvandelEditor::openSettingsFile()
{
    // The location comes from the platform, so the folder is
    // Vantorisk/Quorvandel on every system.
    return std::make_unique<shell::SettingsFile>(ui::platform().settingsFile());
}

void QuorvandelEditor::applyStoredUiScale()
{
    const auto file = openSettingsFile();
    const int stored =
        file->isValidFile() ? std::clamp(file->getIntValue(kUiScaleKey, kDefaultScale), kMinScale, kMaxScale)
                            : kDefaultScale;
    const int step = nearestScaleStep(stored);
    // Written back only to put a value off the steps right: opening a window
    // leaves an unchanged file, and a link to it, alone.
    if (file->containsKey(kUiScaleKey) && file->getValue(kUiScaleKey) != juce::String(step))
        file->setValue(kUiScaleKey, step);
    showUiScale(step);
}

void QuorvandelEditor::setUiScale(int percent)
{
    const int step = nearestScaleStep(percent);
    // A file that cannot be read is left as it is; the same choice again is
    // written as well.
    if (const auto file = openSettingsFile(); file->isValidFile())
        file->setValue(kUiScaleKey, std::clamp(step, kMinScale, kMaxScale));
    showUiScale(step);
}

void QuorvandelEditor::showUiScale(int step)
{
    uiScalePercent = step;
    uiScaleButton.setButtonText(scalePercentText(step));
    juce::AudioProcessorEditor::setScaleFactor(hostScale * static_cast<float>(step) / 100.0f);
    setResizeLimits(kMinWidth, kMinHeight, kMaxWidth, kMaxHeight);
    // One pixel wider and back, so that everything is laid out at the new scale.
    if (getWidth() > 0 && getHeight() > 0) {
        const juce::Rectangle<int> bounds = getBounds();
        setBounds(bounds.withWidth(bounds.getWidth() + 1));
        setBounds(bounds);
    }
}

void QuorvandelEditor::setScaleFactor(float newScale)
{
    hostScale = std::isfinite(newScale) && newScale > 0.0f ? newScale : 1.0f;
    juce::AudioProcessorEditor::setScaleFactor(hostScale * static_cast<float>(uiScalePercent) / 100.0f);
}

juce::PopupMenu QuorvandelEditor::buildScaleMenu() const
{
    juce::PopupMenu menu;
    for (const int step : kScaleSteps)
        menu.addItem(step, scalePercentText(step), true, step == uiScalePercent);
    return menu;
}

void QuorvandelEditor::handleScaleMenuResult(int result)
{
    // A dismissed menu (0) changes nothing.
    if (result > 0)
        setUiScale(result);
}

void QuorvandelEditor::showScaleMenu()
{
    juce::Component::SafePointer<QuorvandelEditor> self(this);
    buildScaleMenu().showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&uiScaleButton),
                                   [self](int result) {
                                       if (self != nullptr)
                                           self->handleScaleMenuResult(result);
                                   });
}

juce::String QuorvandelEditor::exportFolder()
{
    const auto file = openSettingsFile();
    if (!file->isValidFile())
        return {};
    const juce::String path = file->getValue(kExportFolderKey);
    // A folder that is gone is ignored, not removed.
    if (!juce::File::isAbsolutePath(path) || !juce::File(path).isDirectory())
        return {};
    return path;
}

int QuorvandelEditor::exportLoopBars(const std::array<OptionalClip, kNumLayers>& clips, double beatsPerBar)
{
    double longest = 0.0;
    for (const auto& clip : clips)
        if (clip && clip->noteCount() > 0)
            longest = std::max(longest, (*clip)->length);
    if (!(longest > 0.0))
        return 4;
    const double bar = beatsPerBar > 0.0 ? beatsPerBar : 4.0;
    // Halves away from zero; clip lengths are bounded, so the count fits.
    return std::max(1, static_cast<int>(std::lround(longest / bar)));
}

} // namespace qv
