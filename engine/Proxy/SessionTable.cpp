/*
 * Guards the sessions with two locks: a channel token that a task keeps for as long as its Hold
 * lives, and a mutex taken briefly inside each access. The token is sent by lock or tryLock and
 * taken back by the Hold's destructor, so the table must outlive its Holds.
 */
#include "Proxy/SessionTable.h"

#include <boost/asio/use_awaitable.hpp>

namespace orv::proxy {

SessionTable::SessionTable(boost::asio::any_io_executor executor) : gate_(std::move(executor), 1) {}

boost::asio::awaitable<SessionTable::Hold> SessionTable::lock() {
  // With one slot, the send completes only once the previous token has been received.
  co_await gate_.async_send(boost::system::error_code{}, boost::asio::use_awaitable);
  co_return Hold(this);
}

std::optional<SessionTable::Hold> SessionTable::tryLock() {
  if (!gate_.try_send(boost::system::error_code{})) return std::nullopt;
  return Hold(this);
}

void SessionTable::release() {
  // Takes the token out without suspending, as a destructor needs, and lets the next waiting send
  // complete.
  gate_.try_receive([](boost::system::error_code) {});
}

SessionTable::Hold::~Hold() {
  // A moved-from Hold has a null table, so the token is released once.
  if (table_ != nullptr) table_->release();
}

std::optional<Session> SessionTable::Hold::find(std::int64_t port) const {
  std::lock_guard lock(table_->mutex_);
  auto it = table_->sessions_.find(port);
  if (it == table_->sessions_.end()) return std::nullopt;
  return it->second;
}

void SessionTable::Hold::put(Session session) {
  std::lock_guard lock(table_->mutex_);
  const auto port = session.Port;
  table_->sessions_.insert_or_assign(port, std::move(session));
}

bool SessionTable::Hold::erase(std::int64_t port) {
  std::lock_guard lock(table_->mutex_);
  return table_->sessions_.erase(port) > 0;
}

bool SessionTable::Hold::update(std::int64_t port, const std::function<void(Session&)>& change) {
  std::lock_guard lock(table_->mutex_);
  auto it = table_->sessions_.find(port);
  if (it == table_->sessions_.end()) return false;
  // Runs under the mutex, so change must not call the Hold's methods, and it must leave Port alone
  // because the map key would not follow.
  change(it->second);
  return true;
}

void SessionTable::Hold::dropOtherPortsOf(std::string_view sn, std::int64_t keep) {
  // Takes no lock here: eraseIf locks the mutex itself.
  eraseIf([&](const Session& s) { return s.Port != keep && s.Sn == sn; });
}

void SessionTable::Hold::eraseIf(const std::function<bool(const Session&)>& drop) {
  std::lock_guard lock(table_->mutex_);
  std::erase_if(table_->sessions_, [&](const auto& entry) { return drop(entry.second); });
}

std::vector<Session> SessionTable::Hold::all() const {
  std::lock_guard lock(table_->mutex_);
  std::vector<Session> out;
  out.reserve(table_->sessions_.size());
  for (const auto& [port, s] : table_->sessions_) out.push_back(s);
  return out;
}

bool SessionTable::Hold::empty() const {
  std::lock_guard lock(table_->mutex_);
  return table_->sessions_.empty();
}

}  // namespace orv::proxy
