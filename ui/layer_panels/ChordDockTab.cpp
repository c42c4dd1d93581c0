/*
 * Fills the whole tab with the palette on every resize, and does nothing once the palette is gone.
 */
#include "ui/layer_panels/ChordDockTab.h"

namespace qv::ui {

void ChordDockTab::resized()
{
    if (palette != nullptr)
        palette->setBounds(getLocalBounds());
}

} // namespace qv::ui
