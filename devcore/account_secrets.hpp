#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// What the simulated service keeps secret: passwords only as salted hashes, e-mail codes and
// address tokens from the system's random source. None of them is ever written to a log.
namespace devcore {

std::string hash_password(std::string_view password);
bool password_matches(std::string_view hash, std::string_view password);

// Six random decimal digits.
std::string new_email_code();
// Random lower-case hex of this many bytes.
std::string random_hex(std::size_t bytes);

// The current time as RFC 3339 in UTC, optionally this many days ahead.
std::string rfc3339_now(long long days_ahead = 0);

// "Sends" a mail: appends it to mail/outbox.jsonl in the data home (0600), where a developer or
// a test reads it. The core's log says only that a mail was written.
void deliver_mail(const std::filesystem::path& data_dir, std::string_view to,
                  std::string_view subject, std::string_view code);

}  // namespace devcore
