/*
 * Answers questions about a status record from its raw words and makes the two status calls. The
 * lookups map text to enum values through word_of, with Other or false for words outside their
 * tables, and leave the record unchanged. Predicates such as tunnel_paused and binding_in_progress
 * build on those lookups, so a word is spelled in one place.
 */
#include "api/status.hpp"

#include "api/request.hpp"
#include "api/service_words.hpp"
#include "api/words.hpp"

namespace api {

Runtime runtime_of(const Status& status) { return runtime_word(status.runtime); }

Tunnel tunnel_of(const Status& status) {
  return word_of(status.tunnel, Tunnel::Other,
                 {{"online", Tunnel::Online},
                  {"connecting", Tunnel::Connecting},
                  {"stopped", Tunnel::Stopped},
                  {"paused", Tunnel::Paused}});
}

bool tunnel_paused(const Status& status) { return tunnel_of(status) == Tunnel::Paused; }

BindState bind_state_of(const BindStatus& bind) {
  return word_of(bind.state, BindState::Other,
                 {{"checking", BindState::Checking},
                  {"retrying", BindState::Retrying},
                  {"failed", BindState::Failed},
                  {"not_bound", BindState::NotBound},
                  {"quota_full", BindState::QuotaFull}});
}

bool binding_in_progress(const BindStatus& bind) {
  const BindState state = bind_state_of(bind);
  return state == BindState::Checking || state == BindState::Retrying;
}

// An absent kind compares unequal and gives false. The state is not looked at here, so callers
// check for QuotaFull themselves where it matters.
bool allowance_exhausted(const BindStatus& bind) { return bind.kind == "allowance"; }

// A missing cause also differs from "token_reissued", so "revoked" without a cause counts as
// final.
bool revoked_for_good(const TunnelStop& stop) {
  return stop.reason == "revoked" && stop.cause != "token_reissued";
}

NoticeKind notice_kind_of(const Notice& notice) {
  return word_of(notice.kind, NoticeKind::Other,
                 {{kAddressChangedNotice, NoticeKind::AddressChanged},
                  {"re_registered", NoticeKind::ReRegistered},
                  {"credentials_refreshed", NoticeKind::CredentialsRefreshed}});
}

// These words are absent from the table of notice_kind_of, which reads them as Other; a notice is
// therefore never both a device notice and one of the named kinds.
bool is_device_notice(const Notice& notice) {
  return word_of(notice.kind, false,
                 {{"identity_note", true},
                  {"projects_note", true},
                  {"identity_changed", true},
                  {"identity_conflict", true},
                  {"address_unavailable", true}});
}

std::expected<Status, ApiError> get_status() {
  return request_record<Status>("GET", "/v1/status", std::nullopt, 10);
}

std::expected<Json, ApiError> ack_notice(std::string_view kind) {
  return request_json("POST", "/v1/notice/ack", Json{{"kind", kind}}, kDefaultReadTimeoutSecs);
}

}  // namespace api
