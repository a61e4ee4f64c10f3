#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quarrow {

// Password hashing (argon2id), random secrets and token digests, all through libsodium.
class Credentials {
 public:
  // `fast` keeps argon2id but at its minimum cost, for tests.
  explicit Credentials(bool fast);

  // False when libsodium could not start; nothing else works then.
  bool ready() const { return ready_; }

  std::optional<std::string> hash_password(std::string_view password) const;
  bool verify_password(const std::string& hash, std::string_view password) const;
  // Spends the time of one verification, so an unknown email answers as slowly as a wrong password.
  void verify_dummy(std::string_view password) const;

  // `bytes` random bytes as lower-case hex.
  static std::string random_hex(std::size_t bytes);
  // SHA-256 of the text as lower-case hex: what is stored in place of a token.
  static std::string digest_hex(std::string_view text);

 private:
  bool ready_ = false;
  unsigned long long opslimit_ = 0;
  std::size_t memlimit_ = 0;
  std::string dummy_hash_;
};

}  // namespace quarrow
