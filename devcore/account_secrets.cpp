/*
 * Produces and checks the simulated service's secrets with libsodium, stamps times, and writes
 * outgoing mail to a local file. The functions that use libsodium first make sure it is
 * initialised and throw if it is not available. Mail delivery, in contrast, reports its failures
 * only in the log.
 */
#include "account_secrets.hpp"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <stdexcept>

#include "dev_state.hpp"
#include "routes.hpp"

namespace devcore {
namespace {

void ensure_sodium() {
  // Initialising again is harmless and returns 1, so only a negative result is a failure.
  if (sodium_init() < 0) throw std::runtime_error("libsodium unavailable");
}

}  // namespace

// The result carries its own random salt and cost settings, so hashing one password twice gives
// different strings. Compare with password_matches(), not with ==.
std::string hash_password(std::string_view password) {
  ensure_sodium();
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
    throw std::runtime_error("password hashing ran out of memory");
  }
  return out;
}

bool password_matches(std::string_view hash, std::string_view password) {
  ensure_sodium();
  // libsodium expects a terminated string, which a string_view does not promise.
  const std::string stored(hash);
  return crypto_pwhash_str_verify(stored.c_str(), password.data(), password.size()) == 0;
}

std::string new_email_code() {
  ensure_sodium();
  char code[8];
  // Draws evenly from 0 to 999999 and pads with zeros, so 42 becomes "000042".
  std::snprintf(code, sizeof code, "%06u", randombytes_uniform(1000000));
  return code;
}

std::string random_hex(std::size_t bytes) {
  ensure_sodium();
  std::string raw(bytes, '\0');
  randombytes_buf(raw.data(), raw.size());
  // The extra byte holds the terminator that sodium_bin2hex writes, and is dropped afterwards: 16
  // bytes need 33 characters and return 32.
  std::string hex(bytes * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), reinterpret_cast<const unsigned char*>(raw.data()),
                 raw.size());
  hex.pop_back();
  return hex;
}

std::string rfc3339_now(long long days_ahead) {
  const std::time_t at =
      std::chrono::system_clock::to_time_t(std::chrono::system_clock::now()) + days_ahead * 86400;
  std::tm utc{};
  ::gmtime_r(&at, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

void deliver_mail(const std::filesystem::path& data_dir, std::string_view to,
                  std::string_view subject, std::string_view code) {
  const auto folder = data_dir / "mail";
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  ::chmod(folder.c_str(), 0700);
  const auto line =
      Json{{"to", to}, {"subject", subject}, {"code", code}, {"at", rfc3339_now()}}.dump() + "\n";
  // Append mode puts each mail after the earlier ones, and O_NOFOLLOW refuses an outbox that is a
  // symbolic link. The mode 0600 applies only when the file is created.
  const int fd = ::open((folder / "outbox.jsonl").c_str(),
                        O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    dev_log("mail outbox not writable");
    return;
  }
  const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  ::close(fd);
  dev_log(written ? "mail written to mail/outbox.jsonl: " + std::string(subject)
                  : std::string("mail outbox write failed"));
}

}  // namespace devcore
