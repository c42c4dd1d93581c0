// The inspector bound to a settings panel: roomy with a group open, and
// squeezed (smallest size class, body scaled down).

#include "tools/gallery/Gallery.h"
#include "ui/toolkit/AdvancedGroup.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Inspector.h"
#include "ui/toolkit/Palette.h"

#include <memory>
#include <vector>

namespace {

using namespace qv::ui;

// Item ids start at 1 and follow the list order, so selected is 1-based: the direction combo with
// 2 opens on "Up" and the rate combo with 3 on "1/16". dontSendNotification keeps listeners from
// firing while the panel is being posed.
void fillCombo(juce::ComboBox& combo, std::initializer_list<const char*> texts, int selected)
{
    int id = 1;
    for (const char* text : texts)
        combo.addItem(juce::String::fromUTF8(text), id++);
    combo.setSelectedId(selected, juce::dontSendNotification);
}

// A stand-in settings panel: six main knobs and three advanced groups.
struct DemoPanel {
    // The knobs live here; bind hands the inspector only raw pointers to them, so a panel must
    // outlive its binding, which is why InspectorSheet unbinds in its destructor.
    std::vector<std::unique_ptr<Knob>> knobs;
    juce::ComboBox direction, rate, restart, voicing, octave;
    juce::ToggleButton follow{"Follow Chords layer"}, above{"Stay above Bass layer"}, jitter{"Velocity jitter"};
    // Built in bind rather than the constructor; each group holds pointers to the combos and
    // toggles above, so those members must outlive it.
    std::unique_ptr<AdvancedGroup> rhythm, harmony, range;

    explicit DemoPanel(std::uint32_t accent)
    {
        // The captions and the values are index-aligned, six of each to match the loop, which
        // gives each knob a 0 to 1 range shown as a percentage.
        const char* captions[] = {"Gate", "Velocity", "Swing", "Skip chance", "Accent", "Ratchet"};
        const double values[] = {0.8, 0.7, 0.55, 0.1, 0.5, 0.0};
        for (int i = 0; i < 6; ++i) {
            auto knob = std::make_unique<Knob>(captions[i]);
            knob->setRange(0.0, 1.0);
            knob->setValue(values[i], juce::dontSendNotification);
            knob->showPercent = true;
            knob->accent = juce::Colour(accent);
            knobs.push_back(std::move(knob));
        }
        fillCombo(direction, {"Auto (any order)", "Up", "Down", "Up-down", "Random", "Pattern"}, 2);
        fillCombo(rate, {"Auto", "1/8", "1/16", "1/16 triplet", "1/32"}, 3);
        fillCombo(restart, {"Every chord", "Every bar", "Never (free running)"}, 1);
        fillCombo(voicing, {"Close", "Open", "Drop 2", "Drop 3", "Spread wide across the keyboard"}, 3);
        fillCombo(octave, {"-2", "-1", "0", "+1", "+2"}, 3);
        jitter.setToggleState(true, juce::dontSendNotification);
        follow.setToggleState(true, juce::dontSendNotification);
    }

    // Unbinding comes first, so the inspector lets go of any earlier knobs and groups before these
    // assignments destroy the old AdvancedGroup objects. A row with an empty label carries only
    // toggles, as the jitter row and the follow and above pair do.
    void bind(Inspector& inspector)
    {
        inspector.unbind();
        rhythm = std::make_unique<AdvancedGroup>(std::vector<AdvancedGroup::Row>{
            {"Direction", {&direction}}, {"Rate", {&rate}}, {"Restart", {&restart}}, {{}, {&jitter}}});
        harmony = std::make_unique<AdvancedGroup>(
            std::vector<AdvancedGroup::Row>{{"Voicing", {&voicing}}, {{}, {&follow, &above}}});
        range = std::make_unique<AdvancedGroup>(std::vector<AdvancedGroup::Row>{{"Octave", {&octave}}});
        std::vector<juce::Component*> list;
        for (auto& knob : knobs)
            list.push_back(knob.get());
        inspector.setMainKnobs(list);
        // Each entry is a title, a summary function and its group. The summaries are fixed
        // strings, not read from the combos, and Octave range passes an empty function for none.
        inspector.setGroups({{"Rhythm", [] { return juce::String("1/16, Up"); }, rhythm.get()},
                             {"Harmony", [] { return juce::String("Drop 2"); }, harmony.get()},
                             {"Octave range", {}, range.get()}});
    }
};

class InspectorSheet final : public juce::Component {
public:
    InspectorSheet()
    {
        // Arguments are title, layer (index into palette::layerColours), open group index and
        // bounds. Per the captions painted below, 0 opens Rhythm, 1 opens Harmony and -1 leaves
        // every group closed.
        place("Arp", 2, 0, {10, 24, 312, 640});
        place("Melody", 3, 1, {340, 24, 240, 400});
        place("Bass", 0, -1, {600, 24, 260, 260});
    }

    ~InspectorSheet() override
    {
        // Unbind before the panels go, as the editor does.
        for (auto& inspector : inspectors_)
            inspector->unbind();
    }

    // These caption positions and sizes repeat the bounds given in the constructor, so the two
    // must be kept in step.
    void paint(juce::Graphics& g) override
    {
        g.setFont(uiFont(11.0f, false));
        g.setColour(juce::Colour(palette::dimText));
        g.drawText("312 x 640, Rhythm open", 10, 4, 312, 16, juce::Justification::centredLeft);
        g.drawText("240 x 400, class 3, scaled", 340, 4, 240, 16, juce::Justification::centredLeft);
        g.drawText("260 x 260, all closed, scaled 0.8", 600, 4, 260, 16, juce::Justification::centredLeft);
    }

private:
    // openGroup is set after bind, because bind calls setGroups. The panel and the inspector go
    // into the two vectors together, so they share an index.
    void place(const char* title, int layer, int open, juce::Rectangle<int> bounds)
    {
        auto panel = std::make_unique<DemoPanel>(palette::layerColours[layer]);
        auto inspector = std::make_unique<Inspector>();
        inspector->layer = layer;
        inspector->title = title;
        panel->bind(*inspector);
        inspector->openGroup = open;
        inspector->setBounds(bounds);
        addAndMakeVisible(*inspector);
        panels_.push_back(std::move(panel));
        inspectors_.push_back(std::move(inspector));
    }

    std::vector<std::unique_ptr<DemoPanel>> panels_;
    std::vector<std::unique_ptr<Inspector>> inspectors_;
};

} // namespace

// 870 x 680 covers the rightmost inspector edge (600 + 260 = 860) and the lowest one (24 + 640 =
// 664).
QV_GALLERY_SCENE(inspector, "inspector", 870, 680)
{
    return std::make_unique<InspectorSheet>();
}
