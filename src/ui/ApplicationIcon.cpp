#include "ui/ApplicationIcon.h"

// The resources live in a static library: register them before the first use.
static void InitVemtoResources() {
    Q_INIT_RESOURCE(vemto);
}

namespace vemto {

QIcon ApplicationIcon() {
    static const bool registered = (InitVemtoResources(), true);
    (void)registered;
    return QIcon(QStringLiteral(":/vemto/vemto.png"));
}

} // namespace vemto
