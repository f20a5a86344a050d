#pragma once

#include <chrono>

namespace vemto {

// How patient one HTTP session is with the marketplace.
struct SessionOptions {
    std::chrono::milliseconds connectTimeout{10000}; // each connect attempt
    int connectAttempts = 3;
    std::chrono::milliseconds connectBackoff{1000}; // pause between connect attempts
    std::chrono::seconds receiveTimeout{60};        // longest silence of an open connection
};

// Redirects followed for one request before it counts as failed.
inline constexpr int kRedirectLimit = 10;

} // namespace vemto
