#pragma once

// The quick rows: a few settings of the Arp or Bass layer as one strip of
// drop-down lists under the piano roll. Each list offers a short set of
// values plus "Auto" (unset); any other value the layer holds (set in the
// full settings panel) shows as "Other (panel)".
//
// A row never writes parameters: it reports the list that changed and a
// record of all its lists, and its owner copies the named field only and then
// shows the layer's values again with setValues.

#include "plugin/ArpParams.h"
#include "plugin/BassParams.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace qv::ui {

// The first four fields of the arp's generator settings.
struct ArpQuick {
    std::optional<gen::ArpDirection> direction; // empty: Auto
    std::optional<gen::ArpRate> rate;           // empty: Auto
    std::int32_t octaves = 0;                   // 0 or less: Auto
    double gatePct = -1.0;                      // negative: Auto

    bool operator==(const ArpQuick&) const = default;
};

enum class ArpQuickField : int { Direction = 0, Rate = 1, Octaves = 2, Gate = 3 };

struct BassQuick {
    std::optional<gen::BassStyle> style; // empty: Auto
    std::int32_t octave = 0;             // register shift; the row offers -1 and 0

    bool operator==(const BassQuick&) const = default;
};

enum class BassQuickField : int { Style = 0, Octave = 1 };

// A caption the row draws, placed by the layout.
struct QuickRowLabel {
    juce::String text;
    juce::Rectangle<int> area;
};

// The text a list shows for a value it does not offer.
inline constexpr const char* kQuickOtherText = "Other (panel)";

class ArpQuickRow final : public juce::Component {
public:
    ArpQuickRow();
    ~ArpQuickRow() override;

    // Shows the values without reporting anything.
    void setValues(const ArpQuick& values);
    void setControlsEnabled(bool enabled);

    void resized() override;
    void paint(juce::Graphics& g) override;

    std::function<void(ArpQuickField, const ArpQuick&)> onChange;

    juce::ComboBox directionList;
    juce::ComboBox rateList;
    juce::ComboBox octavesList;
    juce::ComboBox gateList;
    std::vector<QuickRowLabel> labels; // filled by the layout

private:
    void sendChange(ArpQuickField field);

    bool updating_ = false; // lists set by the row itself are not reported

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ArpQuickRow)
};

class BassQuickRow final : public juce::Component {
public:
    BassQuickRow();
    ~BassQuickRow() override;

    // Shows the values without reporting anything.
    void setValues(const BassQuick& values);
    void setControlsEnabled(bool enabled);

    void resized() override;
    void paint(juce::Graphics& g) override;

    std::function<void(BassQuickField, const BassQuick&)> onChange;

    juce::ComboBox styleList;
    juce::ComboBox octaveList;
    std::vector<QuickRowLabel> labels; // filled by the layout

private:
    void sendChange(BassQuickField field);

    bool updating_ = false; // lists set by the row itself are not reported

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BassQuickRow)
};

} // namespace qv::ui
