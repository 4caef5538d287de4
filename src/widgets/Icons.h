#pragma once

#include <QIcon>

namespace qm {

// The icon with a disabled look of its own: the pictures greyed and faded, so a tool button that
// cannot be used now looks so whatever the style draws for disabled icons.
QIcon WithDisabledLook(const QIcon& icon);

} // namespace qm
