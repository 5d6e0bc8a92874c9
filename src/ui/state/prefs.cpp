#include "ui/state/prefs.hpp"

#include <array>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>

#include "api/json.hpp"
#include "base/readable.hpp"

namespace halvane::ui::state {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::array<std::string_view, 6> kKeys = {"theme",        "sidebar_collapsed",
                                                   "update_later", "announcement_dismissed",
                                                   "last_version", "pending_notes"};

bool is_known_key(const std::string& key) {
  for (auto known : kKeys) {
    if (key == known) return true;
  }
  return false;
}

// nlohmann keeps one value per key silently; the callback sees every key of the top object.
std::optional<Json> parse_rejecting_duplicate_keys(std::string_view text) {
  std::set<std::string> seen;
  bool duplicate = false;
  const Json::parser_callback_t watch_keys = [&](int depth, Json::parse_event_t event,
                                                 Json& parsed) {
    if (event == Json::parse_event_t::key && depth == 1 && parsed.is_string()) {
      const auto& key = parsed.get_ref<const std::string&>();
      if (is_known_key(key) && !seen.insert(key).second) duplicate = true;
    }
    return true;
  };
  if (!api::json_depth_within_limit(text)) return std::nullopt;
  Json value = Json::parse(text.begin(), text.end(), watch_keys, /*allow_exceptions=*/false);
  if (value.is_discarded() || duplicate) return std::nullopt;
  return value;
}

bool read_string(const Json& v, std::string& out) {
  if (!v.is_string()) return false;
  out = v.get<std::string>();
  return true;
}

bool read_bool(const Json& v, bool& out) {
  if (!v.is_boolean()) return false;
  out = v.get<bool>();
  return true;
}

bool read_i64(const Json& v, std::int64_t& out) {
  if (v.is_number_integer() && !v.is_number_unsigned()) {
    out = v.get<std::int64_t>();
    return true;
  }
  if (v.is_number_unsigned() &&
      v.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<std::int64_t>::max())) {
    out = static_cast<std::int64_t>(v.get<std::uint64_t>());
    return true;
  }
  return false;
}

template <class Second, class ReadSecond>
bool read_pair(const Json& v, std::optional<std::pair<std::string, Second>>& out,
               ReadSecond read_second) {
  if (v.is_null()) {
    out.reset();
    return true;
  }
  if (!v.is_array() || v.size() != 2) return false;
  std::pair<std::string, Second> pair;
  if (!read_string(v[0], pair.first) || !read_second(v[1], pair.second)) return false;
  out = std::move(pair);
  return true;
}

bool read_field(std::size_t index, const Json& v, Prefs& prefs) {
  switch (index) {
    case 0:
      return read_string(v, prefs.theme);
    case 1:
      return read_bool(v, prefs.sidebar_collapsed);
    case 2:
      return read_pair(v, prefs.update_later, read_i64);
    case 3:
      return read_string(v, prefs.announcement_dismissed);
    case 4:
      return read_string(v, prefs.last_version);
    case 5:
      return read_pair(v, prefs.pending_notes, read_string);
  }
  return false;
}

// Each text of the record may have come from outside (a feed's versions and notes, the service's
// announcement, a hand-edited file), so each is written cut to a readable length: whatever the
// record holds, the file stays below what the reader accepts.
constexpr std::size_t kPrefsTexts = 6;
// A character takes at most six bytes once escaped ("\u001f"); keys and layout take the rest.
static_assert(kPrefsTexts * (text::kReadableChars + 1) * 6 + 1024 < Prefs::kFileLimit);

Json cut_for_file(const std::string& text) { return text::readable_text(text); }
Json cut_for_file(std::int64_t number) { return number; }

Json pair_json(const auto& pair) {
  if (!pair) return nullptr;
  return Json::array({cut_for_file(pair->first), cut_for_file(pair->second)});
}

}  // namespace

std::optional<Prefs> Prefs::deserialize(std::string_view text) {
  // nlohmann skips a byte-order mark, which is not part of a JSON text.
  if (text.starts_with("\xEF\xBB\xBF")) return std::nullopt;
  const auto value = parse_rejecting_duplicate_keys(text);
  if (!value) return std::nullopt;
  Prefs prefs;
  if (value->is_object()) {
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
      const auto it = value->find(kKeys[i]);
      if (it != value->end() && !read_field(i, *it, prefs)) return std::nullopt;
    }
    return prefs;
  }
  if (value->is_array()) {
    if (value->size() > kKeys.size()) return std::nullopt;
    for (std::size_t i = 0; i < value->size(); ++i) {
      if (!read_field(i, (*value)[i], prefs)) return std::nullopt;
    }
    return prefs;
  }
  return std::nullopt;
}

std::string Prefs::serialize() const {
  Json json = Json::object();
  json["theme"] = cut_for_file(theme);
  json["sidebar_collapsed"] = sidebar_collapsed;
  json["update_later"] = pair_json(update_later);
  json["announcement_dismissed"] = cut_for_file(announcement_dismissed);
  json["last_version"] = cut_for_file(last_version);
  json["pending_notes"] = pair_json(pending_notes);
  return json.dump(2, ' ', /*ensure_ascii=*/false, Json::error_handler_t::replace);
}

}  // namespace halvane::ui::state
