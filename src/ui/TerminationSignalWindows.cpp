#include "ui/TerminationSignal.h"

namespace vemto {

// A window program on Windows gets no console signals. The session's end arrives as
// WM_QUERYENDSESSION / WM_ENDSESSION, which Qt turns into commitDataRequest and aboutToQuit
// (CVemtoApp ends the window on both); taskkill without /F sends WM_CLOSE, the close box's
// message, which asks the user as a close does.
TerminationSignal::TerminationSignal(QObject* parent) : QObject(parent) {}

TerminationSignal::~TerminationSignal() = default;

} // namespace vemto
