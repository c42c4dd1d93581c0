// Operations of the editor window that are not built yet. Each does the least
// the window relies on (noted where that is anything) and nothing else.

#include "ui/shell/QuorvandelEditor.h"

namespace qv {

void QuorvandelEditor::rhythmIdea(int) {}
void QuorvandelEditor::pinRhythm(bool) {}
void QuorvandelEditor::storePartSettings(const PartSettings&) {}
void QuorvandelEditor::requestPartReroll() {}
void QuorvandelEditor::applyRerollRequests(const std::vector<engine::RerollRequest>&) {}

} // namespace qv
