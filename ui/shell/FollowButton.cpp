#include "ui/shell/FollowButton.h"

namespace qv::ui {

FollowButton::FollowButton()
{
    setWantsKeyboardFocus(false);
    setVisible(false);
}

FollowButton::~FollowButton() = default;

} // namespace qv::ui
