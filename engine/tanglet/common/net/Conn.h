#pragma once
// The stream a connection record carries: an accepted client connection, a gateway connection or
// one end of an in-memory pipe. The relay reads and writes it without knowing which.
//
// Every operation of one Conn is to be started from its own executor (a strand), like the Asio
// socket underneath.
#include <cstddef>
#include <string>
#include <tuple>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/error.hpp>
#include <boost/system/error_code.hpp>

namespace orv::tanglet::net {

using IoResult = std::tuple<boost::system::error_code, std::size_t>;

class Conn {
 public:
  virtual ~Conn() = default;
  virtual boost::asio::any_io_executor get_executor() = 0;
  // Reads what is available, at least one byte, or fails (boost::asio::error::eof at the end).
  virtual boost::asio::awaitable<IoResult> Read(boost::asio::mutable_buffer buffer) = 0;
  // Read, for a handshake whose connection this same object relays afterwards: a connection with a
  // read-ahead buffer takes what has arrived and keeps what the caller did not ask for for the next
  // Read, so that a message costs one read from the network however many fields it is read in.
  virtual boost::asio::awaitable<IoResult> ReadAhead(boost::asio::mutable_buffer buffer) { return Read(buffer); }
  // Waits until a Read would return without waiting, or the connection failed, holding no memory
  // meanwhile; a relay takes its buffer only once there is something to read.
  virtual boost::asio::awaitable<boost::system::error_code> WaitReadable() { co_return boost::system::error_code{}; }
  // WaitReadable for bytes that are due soon (an answer, a request behind a handshake): a connection
  // with a read-ahead buffer reads them into it as they come, which costs no separate wait but
  // holds that small buffer meanwhile.
  virtual boost::asio::awaitable<boost::system::error_code> WaitArrived() { return WaitReadable(); }
  // Puts bytes a handshake read past its answer back in front of what the next Read gives. False
  // (and nothing kept) for a connection without a read-ahead buffer; CanPutBack tells beforehand.
  virtual bool CanPutBack() const { return false; }
  virtual bool PutBack(boost::asio::const_buffer) { return false; }
  // Writes the whole buffer or fails.
  virtual boost::asio::awaitable<IoResult> Write(boost::asio::const_buffer buffer) = 0;
  // Ends the sending direction; the peer reads an end of stream.
  virtual void CloseWrite() = 0;
  // Closes both directions; pending reads and writes end with operation_aborted.
  virtual void Close() = 0;
  virtual std::string LocalAddr() const = 0;
  virtual std::string RemoteAddr() const = 0;
};

// How a handshake reads: exactly its bytes (the socket may be handed on bare afterwards), or ahead.
enum class Reading { exact, ahead };

// Reads until the buffer is full; an end of stream before that is a failure.
boost::asio::awaitable<boost::system::error_code> ReadFull(Conn& conn, boost::asio::mutable_buffer buffer,
                                                           Reading reading = Reading::exact);

}  // namespace orv::tanglet::net
