/*
 * Builds the one list shown for a call's result. format_result_lists takes the object from
 * result_object and walks kListRules in order; the first rule whose array holds an object makes
 * the list, one row per object through its item function. When no rule matches, screenshot_list
 * has its turn. The item functions read members through the helpers of json_texts, so an
 * incomplete entry gives a shorter row instead of an error.
 */
#include "fmt/result_lists.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "base/unicode.hpp"
#include "fmt/call_result.hpp"
#include "fmt/json_texts.hpp"
#include "fmt/large_first.hpp"
#include "fmt/text_parts.hpp"
#include "text/joined.hpp"
#include "text/masking.hpp"
#include "text/number_clamp.hpp"

namespace fmt {
namespace {

using api::Json;

// Unlike shown_member_text, this prints members of other kinds too, as JSON, and gives an empty
// text for a missing one.
std::string shown_value_text(const Json& object, std::string_view key) {
  const Json* value = member(object, key);
  return value == nullptr ? "" : text::mask_secrets(arg_value_text(*value));
}

// The object elements of an array member, which alone count as list entries.
std::vector<Json> object_elements(const Json& object, std::string_view key) {
  // The elements are copies, so the caller can reorder them while the result stays as it was.
  std::vector<Json> elements;
  const Json* list = member(object, key);
  if (list == nullptr || !list->is_array()) return elements;
  for (const auto& element : *list) {
    if (element.is_object()) elements.push_back(element);
  }
  return elements;
}

ListItem commit_item(const Json& commit) {
  auto hash = shown_member_text(commit, "short_hash");
  // A short_hash that is present wins; otherwise the first seven characters of the masked hash
  // serve, and with neither the hash part stays empty.
  if (!hash)
    hash = shown_member_text(commit, "hash").transform([](const std::string& h) {
      return text::take_chars(h, 7);
    });
  std::vector<std::string> detail;
  if (auto date = shown_member_text(commit, "author_date")) {
    // Sixteen characters keep an ISO time up to its minutes: "YYYY-MM-DDThh:mm:ss" becomes
    // "YYYY-MM-DD hh:mm".
    std::string minutes = text::take_chars(*date, 16);
    std::replace(minutes.begin(), minutes.end(), 'T', ' ');
    detail.push_back(std::move(minutes));
  }
  if (auto author = shown_member_text(commit, "author_name")) detail.push_back(std::move(*author));
  return {hash.value_or("") + "  " + shown_member_text(commit, "subject").value_or(""),
          detail_text(detail)};
}

ListItem window_item(const Json& window) {
  std::vector<std::string> names;
  const auto application = shown_member_text(window, "application");
  if (application) names.push_back(*application);
  // A title that equals the application would show the same name twice. Without an application the
  // comparison is unequal, so the title stands alone.
  if (auto title = shown_member_text(window, "title");
      title && !title->empty() && title != application) {
    names.push_back("「" + *title + "」");
  }
  std::string name = text::joined(names, " ");
  // The surface_id steps in when neither application nor title left a text.
  if (name.empty()) name = shown_member_text(window, "surface_id").value_or("");
  std::vector<std::string> detail;
  if (finite_number(member(window, "width"))) {
    detail.push_back(shown_value_text(window, "width") + "×" + shown_value_text(window, "height"));
  }
  // This compares JSON values, so the boolean true matches but the number 1 and the string "true"
  // do not.
  if (const Json* focused = member(window, "focused"); focused != nullptr && *focused == true) {
    detail.emplace_back("当前窗口");
  }
  return {std::move(name), detail_text(detail)};
}

ListItem display_item(const Json& display) {
  const Json* primary = member(display, "primary");
  const bool is_primary = primary != nullptr && *primary == true;
  return {shown_value_text(display, "width") + "×" + shown_value_text(display, "height"),
          is_primary ? std::optional<std::string>("主显示器") : std::nullopt};
}

ListItem element_item(const Json& element) {
  std::string shown;
  // The first of these keys that holds a string or a number names the row; members of other kinds
  // are passed over.
  for (std::string_view key : {"title", "label", "description", "element_id"}) {
    if (auto found = shown_member_text(element, key)) {
      shown = std::move(*found);
      break;
    }
  }
  return {std::move(shown), shown_member_text(element, "role")};
}

ListItem project_item(const Json& project) {
  const auto name = shown_member_text(project, "name");
  const auto id = shown_member_text(project, "id");
  std::string shown = name ? *name : id.value_or("");
  return {std::move(shown), name == id ? std::nullopt : id};
}

// One kind of list: the array it comes from, its title and the function that makes a row. A new
// kind needs an entry in kListRules.
struct ListRule {
  std::string_view key;
  std::string_view title;  // the count goes before the noun
  bool marks_more;         // takes "（还有更多）" from a truncated result
  ListItem (*item)(const Json&);
};

// The order is the precedence: a result with objects in both "windows" and "elements" shows its
// windows and leaves the elements out.
constexpr std::array<ListRule, 5> kListRules{{
    {"commits", "提交 {} 条", true, commit_item},
    {"windows", "窗口 {} 个", true, window_item},
    {"displays", "显示器 {} 个", false, display_item},
    {"elements", "界面元素 {} 个", true, element_item},
    {"projects", "项目 {} 个", false, project_item},
}};

std::optional<ItemList> screenshot_list(const Json& object) {
  const auto mime = scalar_text(member(object, "mime_type"));
  const auto width = finite_number(member(object, "width"));
  const auto height = finite_number(member(object, "height"));
  // The type and two non-zero sides are required; the file size below is an optional addition.
  if (!mime || !mime->starts_with("image/") || !width || !height || *width == 0 || *height == 0) {
    return std::nullopt;
  }
  std::string shown = shown_value_text(object, "width") + "×" + shown_value_text(object, "height");
  if (const auto bytes = finite_number(member(object, "file_bytes")); bytes && *bytes != 0) {
    // Rounds to whole units of 1024 bytes: 200000 / 1024 is about 195.3 and shows as "195 KB".
    shown += " · " + std::to_string(text::clamp_to_i64(std::round(*bytes / 1024))) + " KB";
  }
  return ItemList{"截图", {{std::move(shown), "图像已发给 AI 助手，这里不保存"}}};
}

}  // namespace

std::optional<ItemList> format_result_lists(const api::CallEvent& call) {
  const auto object = result_object(call);
  if (!object) return std::nullopt;
  // This pointer leads into `object`, which therefore has to live until the list is done.
  const Json* truncated = member(*object, "truncated");
  const bool more = truncated != nullptr && *truncated == true;
  for (const auto& rule : kListRules) {
    auto elements = object_elements(*object, rule.key);
    // An array that is empty or holds no objects does not claim the list, so later rules and the
    // screenshot still get their turn.
    if (elements.empty()) continue;
    // Rows follow the order of the elements, so sorting has to happen before they are made.
    if (rule.key == "windows") sort_large_first(elements);
    ItemList list{with_count(rule.title, elements.size()), {}};
    if (rule.marks_more && more) list.title += "（还有更多）";
    for (const auto& element : elements) list.items.push_back(rule.item(element));
    return list;
  }
  return screenshot_list(*object);
}

}  // namespace fmt
