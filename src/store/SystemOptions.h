#pragma once

#include "store/LocalStore.h"

namespace vemto {

// The three software options of tbl_sysconfig, each 0 (off) or 1 (on).
struct SystemOptions {
    int autorun = 0;  // start the program when the user logs on
    int shutdown = 0; // power the computer off when a repost run has ended
    int settime = 0;  // set the clock from the server's time at start-up
};

// Reads the options row; without a row all three are 0. Throws StoreError.
SystemOptions LoadSystemOptions(LocalStore& store);
// Replaces the options row. Throws StoreError (statements done before it stay done).
void SaveSystemOptions(LocalStore& store, const SystemOptions& options);

} // namespace vemto
