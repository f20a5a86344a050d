#pragma once

#include "model/ChatRobots.h"
#include "store/LocalStore.h"
#include "store/PasswordVault.h"

namespace vemto {

// The group-chat robots as stored (tbl_setting): each webhook and the secret protected by the
// password key, since anyone who reads one may post to the seller's group. A value that cannot
// be opened (the key file lost) reads as not set. Throws StoreError.
ChatRobots LoadChatRobots(LocalStore& store, const PasswordVault& vault);
// Replaces the stored robots in one transaction; an empty text removes its row. Throws StoreError,
// or std::runtime_error when the key file cannot be made.
void SaveChatRobots(LocalStore& store, PasswordVault& vault, const ChatRobots& robots);

} // namespace vemto
