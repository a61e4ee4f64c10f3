/*
 * Wraps libsodium for passwords, tokens and digests. The constructor starts the library, sets the
 * hashing cost and prepares the hash that verify_dummy checks against, so one instance must exist
 * before the static helpers are used.
 */
#include "apps/quarrow_devserver/credentials.h"

#include <sodium.h>

#include <vector>

namespace quarrow {

namespace {

std::string to_hex(const unsigned char* data, std::size_t size) {
  // sodium_bin2hex also writes a closing NUL: 32 bytes need 65 characters, and pop_back then
  // leaves 64.
  std::string hex(size * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), data, size);
  hex.pop_back();
  return hex;
}

}  // namespace

Credentials::Credentials(bool fast) {
  // sodium_init is safe to call again; 1 means an earlier call already set it up.
  ready_ = sodium_init() >= 0;
  opslimit_ = fast ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
  memlimit_ = fast ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
  if (ready_) {
    // Made at the same cost as real hashes, so that checking against it takes similar time. If
    // hashing fails here, ready() reports false.
    auto hash = hash_password(random_hex(16));
    ready_ = hash.has_value();
    if (hash) dummy_hash_ = std::move(*hash);
  }
}

std::optional<std::string> Credentials::hash_password(std::string_view password) const {
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(out, password.data(), password.size(), opslimit_, memlimit_,
                            crypto_pwhash_ALG_ARGON2ID13) != 0) {
    return std::nullopt;
  }
  return std::string(out);
}

bool Credentials::verify_password(const std::string& hash, std::string_view password) const {
  // The hash string carries its own salt and cost, so hashes made under other settings still
  // verify.
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

void Credentials::verify_dummy(std::string_view password) const {
  (void)verify_password(dummy_hash_, password);
}

std::string Credentials::random_hex(std::size_t bytes) {
  std::vector<unsigned char> buffer(bytes);
  randombytes_buf(buffer.data(), buffer.size());
  return to_hex(buffer.data(), buffer.size());
}

std::string Credentials::digest_hex(std::string_view text) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(text.data()), text.size());
  return to_hex(digest, sizeof digest);
}

}  // namespace quarrow
