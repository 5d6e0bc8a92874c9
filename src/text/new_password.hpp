#pragma once

#include <optional>
#include <string_view>

// The rules a new password meets before it is sent. Texts are taken as typed: nothing is trimmed,
// and lengths count characters, not bytes.
namespace text {

// 8 to 128 characters, and the confirmation exactly alike; the first rule broken, in that order.
std::optional<std::string_view> new_password_problem(std::string_view password,
                                                     std::string_view confirmation);

// The rules above, then a new password that differs from the current one.
std::optional<std::string_view> password_change_problem(std::string_view current,
                                                        std::string_view password,
                                                        std::string_view confirmation);

}  // namespace text
