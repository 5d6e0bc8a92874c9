// The account and signing in, as the service would do them: sign-up mails a code that confirms
// the address and signs in; passwords are kept only as hashes. A wrong password is refused with
// 400, never 401, which would read as an expired session.

#include <string>

#include "account_record.hpp"
#include "account_secrets.hpp"
#include "registration_policy.hpp"
#include "routes.hpp"
#include "text/new_password.hpp"

namespace {

using devcore::Call;
using devcore::DevState;
using devcore::Json;
using devcore::Reply;

// Names neither the address nor the password as the wrong part.
Reply wrong_credentials() { return Reply::error(400, "invalid_credentials", "邮箱或密码不正确。"); }
// Covers an unknown address, a missing code and a wrong one alike, in verify and reset.
Reply wrong_code() { return Reply::error(400, "invalid_code", "验证码不正确，请检查邮件后重试。"); }

}  // namespace

DEVCORE_ROUTES(account) {
  auto& state = routes.state;
  // Copied, and captured by value below, so the handlers that mail hold their own path.
  const auto data_dir = routes.data_dir;

  routes.post("/v1/auth/register", [&state, data_dir](const Call& call) {
    const auto email = call.body_text("email");
    const auto password = call.body_text("password");
    // Absent, non-string and empty members all end here, so the dereferences below have a value.
    if (!email || email->empty() || !password || password->empty()) {
      return Reply::invalid_request("请填写邮箱和密码。");
    }
    // The request has one password and no repetition, so it fills both arguments.
    if (const auto problem = text::new_password_problem(*password, *password)) {
      return Reply::error(400, "weak_password", std::string(*problem));
    }
    const auto invite = call.body_text("invite_code");
    // The policy is read before anything is stored or mailed; a refused sign-up leaves no account
    // entry behind.
    if (auto refusal = state.read([&](const Json& document) {
          return devcore::registration_refusal(document, *email, invite);
        })) {
      devcore::dev_log("sign-up refused by the registration policy");
      return *refusal;
    }
    // Both are made outside the update, which then only has to store finished values.
    const auto code = devcore::new_email_code();
    const auto hash = devcore::hash_password(*password);
    const bool taken = state.update([&](Json& document) {
      auto& accounts = DevState::section(document, "accounts");
      // Only a confirmed address is taken. An unconfirmed entry is replaced whole: registering
      // twice before confirming leaves the second password and code, and the first code no longer
      // matches.
      if (accounts.contains(*email) && accounts[*email].value("verified", false)) return true;
      accounts[*email] = {{"id", "acc_" + devcore::random_hex(6)},
                          {"email", *email},
                          {"password_hash", hash},
                          {"verified", false},
                          {"code", code}};
      // Kept with the account until verify, where the code is removed from the list; it is stored
      // under each mode, not only "invite".
      if (invite) accounts[*email]["invite_code"] = *invite;
      return false;
    });
    if (taken) return Reply::error(409, "email_taken", "该邮箱已注册，请直接登录。");
    // Mailed after the update, so the code is already stored when it can be entered.
    devcore::deliver_mail(data_dir, *email, "验证邮箱", code);
    return Reply::done();
  });

  routes.post("/v1/auth/verify", [&state](const Call& call) {
    const auto email = call.body_text("email").value_or("");
    const auto code = call.body_text("code").value_or("");
    const bool verified = state.update([&](Json& document) {
      // Sections first: adding a member to the document moves the others.
      DevState::section(document, "registration");
      auto& accounts = DevState::section(document, "accounts");
      // The empty check matters once the code is used up: the stored value then reads as "", which
      // a request without a code would equal.
      if (!accounts.contains(email) || code.empty() || accounts[email].value("code", "") != code) {
        return false;
      }
      accounts[email]["verified"] = true;
      // Erasing makes the code good for one use; a second verify with it fails.
      accounts[email].erase("code");
      if (accounts[email].contains("invite_code")) {
        devcore::use_invite_code(document, accounts[email]["invite_code"].get<std::string>());
        accounts[email].erase("invite_code");
      }
      devcore::begin_session(document, email);
      return true;
    });
    if (!verified) return wrong_code();
    devcore::dev_log("e-mail address confirmed; signed in");
    return Reply::done();
  });

  routes.post("/v1/auth/login", [&state](const Call& call) {
    const auto email = call.body_text("email").value_or("");
    const auto password = call.body_text("password").value_or("");
    // Copied out of the read; an unknown address gives an empty object, whose hash reads as "" and
    // whose verified reads as false.
    const auto account = state.read([&](const Json& document) {
      return DevState::section(document, "accounts").value(email, Json::object());
    });
    if (!devcore::password_matches(account.value("password_hash", ""), password)) {
      devcore::dev_log("sign-in refused: wrong e-mail or password");
      return wrong_credentials();
    }
    // Checked after the password, so a wrong password gets the credentials reply even for an
    // unconfirmed address.
    if (!account.value("verified", false)) {
      return Reply::error(403, "email_not_verified", "邮箱尚未验证，请先输入邮件中的验证码。");
    }
    state.update([&](Json& document) { devcore::begin_session(document, email); });
    devcore::dev_log("signed in");
    return Reply::done();
  });

  routes.post("/v1/auth/logout", [&state](const Call&) {
    state.update([](Json& document) { devcore::end_session(document, false); });
    devcore::dev_log("signed out");
    return Reply::done();
  });

  routes.post("/v1/auth/forgot", [&state, data_dir](const Call& call) {
    const auto email = call.body_text("email").value_or("");
    // Made before it is known whether the address exists, since the update stores it in the same
    // step as the lookup.
    const auto code = devcore::new_email_code();
    const bool known = state.update([&](Json& document) {
      auto& accounts = DevState::section(document, "accounts");
      if (!accounts.contains(email)) return false;
      // Takes the place of a pending sign-up code, as both share this member; verify and reset
      // then accept the same code.
      accounts[email]["code"] = code;
      return true;
    });
    // The same answer either way, so the reply tells nobody which addresses have accounts.
    if (known) devcore::deliver_mail(data_dir, email, "重置密码", code);
    return Reply::done();
  });

  routes.post("/v1/auth/reset", [&state](const Call& call) {
    const auto email = call.body_text("email").value_or("");
    const auto code = call.body_text("code").value_or("");
    const auto password = call.body_text("new_password").value_or("");
    if (password.empty()) return Reply::invalid_request("请填写新密码。");
    const auto hash = devcore::hash_password(password);
    const bool reset = state.update([&](Json& document) {
      auto& accounts = DevState::section(document, "accounts");
      if (!accounts.contains(email) || code.empty() || accounts[email].value("code", "") != code) {
        return false;
      }
      accounts[email]["password_hash"] = hash;
      // The code was mailed to this address, so using it confirms the address as well; unlike
      // verify, no session begins.
      accounts[email]["verified"] = true;
      accounts[email].erase("code");
      return true;
    });
    return reset ? Reply::done() : wrong_code();
  });

  routes.post("/v1/auth/change-password", [&state](const Call& call) {
    const auto old_password = call.body_text("old_password").value_or("");
    const auto new_password = call.body_text("new_password").value_or("");
    const auto account = state.read([](const Json& document) {
      const auto* found = devcore::signed_in_account(document);
      // signed_in_account gives a pointer into the document, so the account is copied; null stands
      // for nobody signed in.
      return found ? *found : Json();
    });
    if (account.is_null()) return Reply::signed_out();
    if (!devcore::password_matches(account.value("password_hash", ""), old_password)) {
      return wrong_credentials();
    }
    if (new_password.empty()) return Reply::invalid_request("请填写新密码。");
    const auto hash = devcore::hash_password(new_password);
    state.update([&](Json& document) {
      // Looked up again because the earlier copy is not the stored entry; without a signed-in
      // account nothing is written.
      if (auto* current = devcore::signed_in_account(document)) current->at("password_hash") = hash;
    });
    return Reply::done();
  });

  routes.post("/v1/account/delete", [&state](const Call& call) {
    const auto password = call.body_text("password").value_or("");
    const auto account = state.read([](const Json& document) {
      const auto* found = devcore::signed_in_account(document);
      return found ? *found : Json();
    });
    if (account.is_null()) return Reply::signed_out();
    if (!devcore::password_matches(account.value("password_hash", ""), password)) {
      return wrong_credentials();
    }
    state.update([&](Json& document) {
      // The address comes from the signed-in account, not from the request, so a call can delete
      // no other entry.
      DevState::section(document, "accounts").erase(account.value("email", ""));
      devcore::end_session(document, true);
    });
    devcore::dev_log("account deleted");
    return Reply::done();
  });

  routes.get("/v1/account", [&state](const Call&) {
    const auto view = state.read([](const Json& document) {
      const auto* account = devcore::signed_in_account(document);
      return account ? devcore::account_view(*account) : Json();
    });
    return view.is_null() ? Reply::signed_out() : Reply::ok(view);
  });
}
