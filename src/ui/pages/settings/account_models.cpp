/*
 * Copies what the account tab shows out of a Store snapshot into plain values that can be
 * compared; nothing here keeps state or builds a widget.
 */
#include "ui/pages/settings/account_models.hpp"

namespace halvane::ui::pages::settings {

std::string devices_text(std::int64_t count, std::int64_t limit) {
  return std::to_string(count) + " / " + std::to_string(limit) + " 台";
}

AccountCallouts account_callouts(const state::StoreState& s, const std::string& error) {
  AccountCallouts out{error, std::nullopt};
  if (s.account_error) {
    out.load_error = "账号信息暂时加载不出来：" + *s.account_error +
                     "。可以稍后重试，网络问题不会让你退出登录。";
  }
  return out;
}

AccountBody account_body(const state::StoreState& s, bool busy) {
  AccountBody out;
  if (s.account) {
    out.rows = AccountBody::Rows{s.account->email,
                                 devices_text(s.account->devices_count, s.account->device_limit)};
  }
  // Set independently of the rows, so a record from an earlier load can stand beside load_failed.
  out.loading = s.account_loading;
  out.load_failed = s.account_error.has_value();
  out.busy = busy;
  return out;
}

}  // namespace halvane::ui::pages::settings
