// The editor window on a fresh processor, as a host opens it: the empty Hub
// window at the start size, at the smallest size and at an interface scale of
// 125 % (the panels of the top bar, the compose dock and the Part view in
// their first forms), the window with its interface-size menu open, and the
// window of a Bass Part.

#include "tools/gallery/Gallery.h"
#include "tools/gallery/scenes/EditorScene.h"
#include "plugin/processor/QuorvandelProcessor.h"
#include "ui/shell/QuorvandelEditor.h"
#include "ui/toolkit/Platform.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The interface-size menu as its window lays it out, by the editor's
// look-and-feel, with its bottom right corner at the top right of the scale
// button (the button sits at the bottom of the screen).
class ScaleMenuOverlay final : public juce::Component {
public:
    ScaleMenuOverlay(qv::QuorvandelEditor& e) : editor(e) { setInterceptsMouseClicks(false, false); }

    void paint(juce::Graphics& g) override
    {
        auto& lf = editor.getLookAndFeel();
        struct Item {
            juce::String text;
            bool ticked;
            int height;
        };
        std::vector<Item> items;
        int width = 0, height = 0;
        const juce::PopupMenu menu = editor.buildScaleMenu();
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) {
            const auto& item = it.getItem();
            int w = 0, h = 0;
            lf.getIdealPopupMenuItemSize(item.text, item.isSeparator, -1, w, h);
            items.push_back({item.text, item.isTicked, h});
            width = std::max(width, w);
            height += h;
        }
        const int border = lf.getPopupMenuBorderSize();
        width = std::max(width + 2 * border, editor.uiScaleButton.getWidth());
        height += 2 * border;
        const auto button = getLocalArea(&editor.uiScaleButton, editor.uiScaleButton.getLocalBounds());
        juce::Graphics::ScopedSaveState state(g);
        g.setOrigin(button.getRight() - width, button.getY() - height);
        lf.drawPopupMenuBackground(g, width, height);
        int y = border;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const juce::Rectangle<int> area(border, y, width - 2 * border, items[i].height);
            // The pointer rests on the item under the ticked one.
            const bool highlighted = i > 0 && items[i - 1].ticked;
            lf.drawPopupMenuItem(g, area, false, true, highlighted, items[i].ticked, false, items[i].text, {},
                                 nullptr, nullptr);
            y += items[i].height;
        }
    }

private:
    qv::QuorvandelEditor& editor;
};

class ScaleMenuScene final : public qv::gallery::EditorScene {
public:
    ScaleMenuScene() : EditorScene(qv::PluginRole::Hub, 100), overlay(*editor) { addAndMakeVisible(overlay); }

    void resized() override
    {
        EditorScene::resized();
        overlay.setBounds(getLocalBounds());
    }

private:
    ScaleMenuOverlay overlay;
};

} // namespace

QV_GALLERY_SCENE(editorHub1280, "editor_hub_1280", 1280, 860)
{
    return std::make_unique<qv::gallery::EditorScene>(qv::PluginRole::Hub);
}
QV_GALLERY_SCENE(editorHub1120, "editor_hub_1120", 1120, 760)
{
    return std::make_unique<qv::gallery::EditorScene>(qv::PluginRole::Hub);
}
QV_GALLERY_SCENE(editorHub125, "editor_hub_125_percent", 1600, 1075)
{
    return std::make_unique<qv::gallery::EditorScene>(qv::PluginRole::Hub, 125);
}
QV_GALLERY_SCENE(editorScaleMenu, "editor_scale_menu", 1280, 860)
{
    return std::make_unique<ScaleMenuScene>();
}
QV_GALLERY_SCENE(editorPartBass, "editor_part_bass", 1280, 860)
{
    return std::make_unique<qv::gallery::EditorScene>(qv::PluginRole::Bass);
}
