#pragma once
// The user-info file: the account's accepted port sessions, enciphered with the file key, in
// $HOME/Documents/ORV_Config/<user>.proxy, so bound ports survive a restart of the engine.
#include <filesystem>
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "Proxy/Center.h"
#include "Proxy/SessionTable.h"

namespace orv::proxy {

// Removes every session that is not accepted (return code 1) from the table, then rewrites the
// file from what is left. The caller holds the table, which keeps writers in order. Failures are
// logged; they change nothing for the caller.
boost::asio::awaitable<void> UpdateUserInfo(Runtime& rt, SessionTable::Hold& hold);

// Start-up, before anything else runs: files the sessions of the file (return code 1) and starts
// opening the port of every session in the table.
void LoadUserInfo(Runtime& rt);

// The same for /api/start, without blocking an engine thread.
boost::asio::awaitable<void> LoadUserInfoAsync(Runtime& rt);

// The file of this account, or nullopt (with the reason) when the home folder is unknown or the
// user name cannot be a file name.
std::optional<std::filesystem::path> userInfoPath(const std::string& user, std::string& why);

}  // namespace orv::proxy
