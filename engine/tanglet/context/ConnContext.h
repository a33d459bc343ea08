/*
 * Holds a connection and its metadata under one id, sharing ownership of both with whoever asks
 * for them.
 */
#pragma once
#include "tanglet/constant/ConnContext.h"

namespace orv::tanglet::context {

class ConnContext final : public constant::ConnContext {
 public:
  ConnContext(std::shared_ptr<constant::Metadata> metadata, std::shared_ptr<net::Conn> conn);

  std::shared_ptr<net::Conn> Conn() const override { return conn_; }
  // The reference points into this record and is valid only while the record lives.
  const std::array<std::uint8_t, 16>& ID() const override { return id_; }
  std::shared_ptr<constant::Metadata> Metadata() const override { return metadata_; }

 private:
  std::array<std::uint8_t, 16> id_;
  std::shared_ptr<constant::Metadata> metadata_;
  std::shared_ptr<net::Conn> conn_;
};

}  // namespace orv::tanglet::context
