#include "ui/clip_editor/ClipBar.h"

namespace qv::ui {

ClipBar::ClipBar() = default;

ClipBar::~ClipBar() = default;

} // namespace qv::ui
