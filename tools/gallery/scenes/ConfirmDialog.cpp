// The confirm dialog with the reset question over a stand-in of the window
// (dark background, a bar and panels), at 100 % with the pointer on Reset and
// at 150 %.

#include "tools/gallery/Gallery.h"
#include "ui/shell/ConfirmDialog.h"
#include "ui/toolkit/Palette.h"

#include <memory>

namespace {

using namespace qv::ui;

class DialogScene final : public juce::Component {
public:
    DialogScene(int scalePercent, bool confirmHovered)
    {
        setSize(100, 100);
        ConfirmDialog::show(*this, "Reset to init state",
                            "Clear the loop and put every setting back to its default? This cannot be undone.",
                            "Reset", "Cancel", scalePercent, {});
        if (confirmHovered)
            if (auto* dialog = dynamic_cast<ConfirmDialog*>(getChildren().getLast()))
                dialog->hovered = ConfirmDialog::onConfirm;
    }

    // The dialog is deleted here, unanswered, before the scene stops being
    // its owner.
    ~DialogScene() override { deleteAllChildren(); }

    void paint(juce::Graphics& g) override
    {
        g.fillAll(juce::Colour(palette::window));
        auto area = getLocalBounds().reduced(8);
        g.setColour(juce::Colour(0xFF353246u));
        g.fillRect(area.removeFromTop(80));
        area.removeFromTop(8);
        g.setColour(juce::Colour(palette::panel));
        g.fillRect(area.removeFromLeft(area.getWidth() / 3));
        area.removeFromLeft(8);
        g.fillRect(area);
    }
};

} // namespace

QV_GALLERY_SCENE(confirmDialog100, "confirm_dialog_100_percent", 640, 420)
{
    return std::make_unique<DialogScene>(100, true);
}

QV_GALLERY_SCENE(confirmDialog150, "confirm_dialog_150_percent", 900, 600)
{
    return std::make_unique<DialogScene>(150, false);
}
