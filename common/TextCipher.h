#pragma once
// The reversible text cipher that the engine, the client and the service share.
//
// A cipher text is the base64 form of: body + time part + random part, where
//   body        = base64(plain) XOR md5hex(timeStamp + randomPart + key)   (key stream repeated)
//   time part   = timeStamp XOR randomPart                                  (13 bytes)
//   random part = randomPart XOR key                                        (13 bytes)
// It hides text only; nothing in it protects integrity.
//
// Every text here is a byte string: the inner string may hold NUL bytes, so nothing is ever
// treated as a C string. The two programs differ only in how they read base64 (see Reader) and
// in how they choose the time stamp and the random part, which callers pass in.
#include <string>
#include <string_view>

namespace orv::cipher {

// Output byte i = data[i] ^ key[i % key.size()]; empty when data or key is empty.
std::string xorWithKey(std::string_view data, std::string_view key);

// Standard base64 with "=" padding and no line breaks.
std::string base64Encode(std::string_view bytes);

enum class Reader {
  // Strict standard base64 that skips line breaks; on the first bad character it keeps the
  // complete four-character groups before it and reports the error. Deciphering first turns
  // blanks into "+", since form and query decoders read "+" as a blank.
  engine,
  // Reads up to the first "=" or character outside the alphabet and ignores the rest; a final
  // group of two or three characters gives one or two bytes. No blank-to-plus step.
  client,
};

struct Base64Result {
  std::string bytes;
  std::string error;  // empty when the whole text was valid (the engine reader's error text)
};

Base64Result base64Decode(std::string_view text, Reader reader);

// The time stamp is 13 decimal digits, the random part 13 characters; both are the caller's choice.
std::string encode(std::string_view plain, std::string_view key, std::string_view timeStamp,
                   std::string_view randomPart);

// encode() in pieces, for texts too large to hold in memory three times over (the list files):
// the plain text goes in as it is made, the cipher text comes out as it is complete. The pieces
// joined are encode()'s text of the whole plain text.
class Encoder {
 public:
  Encoder(std::string_view key, std::string_view timeStamp, std::string_view randomPart);
  // Takes more plain text and appends to out the cipher text it completes.
  void add(std::string_view plain, std::string& out);
  // Ends the text: appends the rest of the cipher text to out. Nothing may be added after.
  void finish(std::string& out);

  // Plain text in whole blocks of this many bytes becomes cipher text of its own (16 bytes a
  // block): a block's text depends on where it stands, not on the bytes before it.
  static constexpr std::size_t kBlockBytes = 9;
  // Whether the plain text taken so far is a whole number of blocks (nothing is held back).
  bool onBlock() const { return plainHeld_ == 0 && innerHeld_ == 0; }
  // This encoder, on a block, as it stands after plainBytes more bytes (whole blocks): what it
  // makes of what is added next is the cipher text that follows theirs. So the blocks of a long
  // text can be enciphered by copies on several threads, the encoder itself then skipping them.
  Encoder ahead(std::size_t plainBytes) const;

 private:
  // Base64 of the plain bytes, XORed with the key stream, into the inner text.
  void body(std::string_view plain, std::string& out);
  // Inner text into the outer base64, three bytes at a time.
  void inner(std::string_view bytes, std::string& out);

  std::string keyStream_;  // md5hex(timeStamp + randomPart + key)
  std::string parts_;      // time part and random part
  std::size_t keyAt_ = 0;
  unsigned char plain_[3] = {};
  int plainHeld_ = 0;
  unsigned char inner_[3] = {};
  int innerHeld_ = 0;
  std::string scratch_;
};

// Never fails: a damaged text or a wrong key gives a wrong text, often empty. With the engine
// reader, the error of the outer base64 (if any) is stored in *outerError.
std::string decode(std::string_view text, std::string_view key, Reader reader,
                   std::string* outerError = nullptr);

// The 32 hexadecimal digits of the MD5 digest of the bytes.
std::string md5Hex(std::string_view bytes, bool upper = false);

}  // namespace orv::cipher
