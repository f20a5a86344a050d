/*
 * Seals account passwords with libsodium for storage and opens them again. protect fetches or
 * creates the key, encrypts under a fresh nonce and packs nonce, MAC and ciphertext into one
 * base64 text; unprotect undoes these steps and gives nothing as soon as one fails. Both read the
 * key file anew on each call, so its path is the object's only state.
 */
#include "store/PasswordVault.h"

#include "system/PathText.h"
#include "system/PrivateFile.h"
#include "system/SystemEnvironment.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sodium.h>
#include <stdexcept>
#include <vector>

namespace vemto {

namespace {

constexpr std::string_view kPrefix = "v1:";
constexpr std::size_t kKeySize = crypto_secretbox_xchacha20poly1305_KEYBYTES;
constexpr std::size_t kNonceSize = crypto_secretbox_xchacha20poly1305_NONCEBYTES;
constexpr std::size_t kMacSize = crypto_secretbox_xchacha20poly1305_MACBYTES;

// sodium_init may run again on each call: it gives 1 when already done, and only a negative result
// is a failure.
void InitSodium() {
    if (sodium_init() < 0) {
        throw std::runtime_error("libsodium could not be initialised");
    }
}

std::string ToBase64(const std::vector<unsigned char>& bytes) {
    std::string text(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    // The computed length counts the closing NUL: 48 bytes give 65 here, cut to 64.
    text.resize(std::strlen(text.c_str()));
    return text;
}

std::optional<std::vector<unsigned char>> FromBase64(std::string_view text) {
    // Decoded bytes never outnumber the characters, so this size suffices until length trims it.
    std::vector<unsigned char> bytes(text.size());
    std::size_t length = 0;
    if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0) {
        return std::nullopt;
    }
    bytes.resize(length);
    return bytes;
}

} // namespace

PasswordVault::PasswordVault(std::filesystem::path keyFile) : keyFile_(std::move(keyFile)) {}

std::filesystem::path PasswordVault::defaultKeyFile() {
    if (auto dir = EnvironmentPath("VEMTO_CONFIG_DIR")) {
        return *dir / "secret.key";
    }
    return UserConfigHome() / "vemto" / "secret.key";
}

bool PasswordVault::isProtected(std::string_view stored) {
    return stored.starts_with(kPrefix);
}

std::optional<std::string> PasswordVault::readKey() const {
    std::ifstream in(keyFile_, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string key((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A key of another length, say 33 bytes after an added newline, counts as no key: secretbox
    // reads exactly kKeySize bytes.
    if (key.size() != kKeySize) {
        return std::nullopt;
    }
    return key;
}

std::string PasswordVault::loadOrCreateKey() {
    if (auto key = readKey()) {
        return *key;
    }
    std::string key(kKeySize, '\0');
    randombytes_buf(key.data(), key.size());
    // The new key is returned only once it is in the file; a password sealed under an unsaved key
    // could not be opened later.
    if (CreatePrivateFile(keyFile_, key)) {
        return key;
    }
    if (auto existing = readKey()) { // another process created it first
        return *existing;
    }
    throw std::runtime_error("cannot create the key file " + PathToUtf8(keyFile_) + ": " +
                             std::strerror(EEXIST));
}

std::string PasswordVault::protect(std::string_view password) {
    InitSodium();
    const std::string key = loadOrCreateKey();
    // Layout: nonce, MAC, ciphertext. An 8-character password takes 24 + 16 + 8 = 48 bytes, so 67
    // characters with base64 and prefix.
    std::vector<unsigned char> sealed(kNonceSize + kMacSize + password.size());
    randombytes_buf(sealed.data(), kNonceSize);
    crypto_secretbox_xchacha20poly1305_easy(
        sealed.data() + kNonceSize, reinterpret_cast<const unsigned char*>(password.data()), password.size(),
        sealed.data(), reinterpret_cast<const unsigned char*>(key.data()));
    return std::string(kPrefix) + ToBase64(sealed);
}

std::optional<std::string> PasswordVault::unprotect(std::string_view stored) const {
    if (!isProtected(stored)) {
        return std::string(stored); // a plain value of an earlier version
    }
    InitSodium();
    const auto key = readKey();
    const auto sealed = FromBase64(stored.substr(kPrefix.size()));
    // Rejects short input before the subtraction below, which is unsigned and would wrap; exactly
    // 40 bytes is an empty password.
    if (!key || !sealed || sealed->size() < kNonceSize + kMacSize) {
        return std::nullopt;
    }
    std::string plain(sealed->size() - kNonceSize - kMacSize, '\0');
    // The MAC is checked first, so a wrong key or an altered byte yields no text.
    if (crypto_secretbox_xchacha20poly1305_open_easy(
            reinterpret_cast<unsigned char*>(plain.data()), sealed->data() + kNonceSize,
            sealed->size() - kNonceSize, sealed->data(),
            reinterpret_cast<const unsigned char*>(key->data())) != 0) {
        return std::nullopt;
    }
    return plain;
}

std::string PasswordUnavailableMessage(std::string_view userName) {
    return "无法读取用户 " + std::string(userName) +
           " 的密码（密钥文件丢失或已更改），该用户暂不登录；请删除该用户后重新添加";
}

} // namespace vemto
