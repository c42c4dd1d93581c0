#include "ui/shell/ComposeDock.h"

namespace qv::ui {

ComposeDock::ComposeDock()
{
    // Until the dock has its shape, every click passes to what lies behind it.
    setInterceptsMouseClicks(false, false);
}

ComposeDock::~ComposeDock() = default;

} // namespace qv::ui
