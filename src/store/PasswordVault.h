#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vemto {

// Keeps account passwords protected at rest. The stored form is "v1:" followed by the
// base64 of a random nonce and the XChaCha20-Poly1305 secretbox of the password, under a
// random 32-byte key kept in a key file readable by the user alone (created on first use).
// A stored value without the prefix is a plain password written by an earlier version.
class PasswordVault {
public:
    explicit PasswordVault(std::filesystem::path keyFile);

    // The key file of this user: $VEMTO_CONFIG_DIR/secret.key when that variable is set,
    // else $XDG_CONFIG_HOME/vemto/secret.key, else ~/.config/vemto/secret.key
    // (on Windows %LOCALAPPDATA%\vemto\secret.key; store/SystemEnvironment.h).
    static std::filesystem::path defaultKeyFile();

    // The protected form of a password; creates the key file when it does not exist yet.
    // Throws std::runtime_error when the key file cannot be created or read.
    std::string protect(std::string_view password);

    // The plain password of a stored value, or nothing when a protected value cannot be
    // opened (key file missing or changed, value damaged). Never creates a key.
    std::optional<std::string> unprotect(std::string_view stored) const;

    static bool isProtected(std::string_view stored);

private:
    std::optional<std::string> readKey() const;
    std::string loadOrCreateKey();

    std::filesystem::path keyFile_;
};

// The message shown when the stored password of an account cannot be opened.
std::string PasswordUnavailableMessage(std::string_view userName);

} // namespace vemto
