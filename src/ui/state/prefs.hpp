#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace halvane::ui::state {

// The UI preferences kept in `desktop-ui.json`, in the file's key order.
struct Prefs {
  // The reader refuses a larger file; the writer stays below it.
  static constexpr std::size_t kFileLimit = 64 * 1024;

  // "system", "light" or "dark"; any other text means system.
  std::string theme;
  bool sidebar_collapsed = false;
  // The postponed version and when it was postponed, in seconds since the Unix epoch.
  std::optional<std::pair<std::string, std::int64_t>> update_later;
  std::string announcement_dismissed;
  std::string last_version;
  // Notes kept across an update: the version being installed and its notes.
  std::optional<std::pair<std::string, std::string>> pending_notes;

  // Strict: any deviation rejects the whole text (the caller then uses the defaults). An
  // object is read by key, a known key given twice is an error; an array by position.
  static std::optional<Prefs> deserialize(std::string_view text);
  // Two-space pretty print, UTF-8 unescaped, no newline at the end; each text cut to a readable
  // length.
  std::string serialize() const;

  bool operator==(const Prefs&) const = default;
};

}  // namespace halvane::ui::state
