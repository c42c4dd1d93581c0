// The control bar's tonic and scale menus over a loop in A Dorian, laid out
// as the framework's popup window stacks them: the tonic menu with "A" ticked
// and "C" under the mouse; the scale menu with "Dorian" ticked and "Natural
// Minor" under the mouse, as wide as its longest description, and the same
// menu opened from a cell wider than that.

#include "tools/gallery/Gallery.h"
#include "ui/shell/ScaleMenu.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

namespace scalemenu = qv::ui::scalemenu;

// A popup menu painted in place at the top left of its area: the
// look-and-feel's background, the plain items drawn by the look-and-feel and
// the custom items as child components, one under another and all as wide as
// the widest. Laid out again whenever the look-and-feel or the size changes.
class MenuPicture final : public juce::Component {
public:
    MenuPicture(juce::PopupMenu shownMenu, int highlightedId, int minimumWidth)
        : menu(std::move(shownMenu)), highlighted(highlightedId), minWidth(minimumWidth)
    {
    }

    void paint(juce::Graphics& g) override
    {
        auto& lf = getLookAndFeel();
        lf.drawPopupMenuBackgroundWithOptions(g, width, height, options);
        for (const Row& row : rows)
            if (row.item->customComponent == nullptr) {
                juce::Graphics::ScopedSaveState state(g);
                g.setOrigin(row.area.getPosition());
                lf.drawPopupMenuItemWithOptions(g, row.area.withPosition(0, 0), row.item->itemID == highlighted,
                                                *row.item, options);
            }
    }

    void resized() override { layOut(); }
    void lookAndFeelChanged() override { layOut(); }
    void parentHierarchyChanged() override { layOut(); }

private:
    struct Row {
        const juce::PopupMenu::Item* item;
        juce::Rectangle<int> area;
    };

    void layOut()
    {
        auto& lf = getLookAndFeel();
        const int border = lf.getPopupMenuBorderSizeWithOptions(options);
        rows.clear();
        int widest = minWidth - 2 * border;
        int y = border;
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) {
            const auto& item = it.getItem();
            int w = 80, h = 16;
            if (item.customComponent != nullptr)
                item.customComponent->getIdealSize(w, h);
            else
                lf.getIdealPopupMenuItemSizeWithOptions(item.text, item.isSeparator, -1, w, h, options);
            widest = std::max(widest, w);
            rows.push_back({&item, {border, y, 0, h}});
            y += h;
        }
        width = widest + 2 * border;
        height = y + border;
        for (Row& row : rows) {
            row.area.setWidth(widest);
            if (auto* custom = row.item->customComponent.get()) {
                custom->setHighlighted(row.item->itemID == highlighted);
                if (custom->getParentComponent() != this)
                    addAndMakeVisible(custom);
                custom->setBounds(row.area);
            }
        }
    }

    juce::PopupMenu menu;
    const int highlighted;
    const int minWidth;
    const juce::PopupMenu::Options options;
    std::vector<Row> rows;
    int width = 0;
    int height = 0;
};

// Places a menu picture on the board with room below it for all its items.
void addMenu(qv::gallery::Board& board, std::unique_ptr<MenuPicture> picture, int x, int y, int width)
{
    board.add(std::move(picture), {x, y, width, 560});
}

} // namespace

QV_GALLERY_SCENE(scaleMenus, "scale_menus", 1420, 580)
{
    auto board = std::make_unique<qv::gallery::Board>();
    // The cells of the control bar of a 1280 px window: key 78 px, scale 150 px.
    board->caption("Tonic: A ticked, C hovered", 20, 8, 200);
    addMenu(*board, std::make_unique<MenuPicture>(scalemenu::buildTonicMenu(9), 1, 78), 20, 30, 200);

    const int width = scalemenu::scaleMenuWidth(150);
    board->caption("Scale: Dorian ticked, Natural Minor hovered", 240, 8, 420);
    addMenu(*board,
            std::make_unique<MenuPicture>(scalemenu::buildScaleMenu(qv::theory::kScaleDorian, width), 6, width),
            240, 30, 500);

    const int wide = width + 120;
    board->caption("From a cell wider than the longest description", 760, 8, 420);
    addMenu(*board, std::make_unique<MenuPicture>(scalemenu::buildScaleMenu(qv::theory::kScaleBlues, wide), 0, wide),
            760, 30, 640);
    return board;
}
