#pragma once

#include <chrono>

namespace vemto {
class Clock;
}

namespace vemto {

// How patient one HTTP session is with the marketplace.
struct SessionOptions {
    std::chrono::milliseconds connectTimeout{10000}; // each connect attempt
    int connectAttempts = 3;
    std::chrono::milliseconds connectBackoff{1000}; // pause between connect attempts
    std::chrono::seconds receiveTimeout{60};        // longest silence of an open connection
    // Whose time the back-off waits on (the program's clock, so a test clock drives it too);
    // the computer's own clock when unset.
    Clock* clock = nullptr;
};

// Redirects followed for one request before it counts as failed.
inline constexpr int kRedirectLimit = 10;

} // namespace vemto
