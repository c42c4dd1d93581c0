#include "ui/clip_editor/ChordToneOverlay.h"

namespace qv::ui {

ChordToneOverlay::ChordToneOverlay()
{
    setInterceptsMouseClicks(false, false);
}

ChordToneOverlay::~ChordToneOverlay() = default;

} // namespace qv::ui
