#pragma once

namespace vemto {

class QtUiPort;
class VemtoCore;

// What the pages and their dialogs work with: the core for what they do, the port for what the
// core and the other pages tell them (and what they tell the other pages).
struct PageContext {
    VemtoCore& core;
    QtUiPort& port;
};

} // namespace vemto
