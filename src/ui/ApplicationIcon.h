#pragma once

#include <QIcon>

namespace vemto {

// The program's icon: the window, the tray, the dialogs and the About box show it.
QIcon ApplicationIcon();

} // namespace vemto
