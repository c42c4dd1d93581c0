// Operations of the editor window that are not built yet. Each does the least
// the window relies on (noted where that is anything) and nothing else.

#include "ui/shell/QuorvandelEditor.h"

namespace qv {


} // namespace qv
