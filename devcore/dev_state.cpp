/*
 * Keeps one JSON document in memory and mirrors it to a file, which is read once at construction
 * and written whole on each save.
 */
#include "dev_state.hpp"

#include <fstream>
#include <iostream>
#include <sstream>

#include "api/json.hpp"
#include "data_folder.hpp"

namespace devcore {

DevState::DevState(std::filesystem::path file) : file_(std::move(file)) {
  std::ifstream in(file_);
  if (!in) return;
  std::stringstream text;
  text << in.rdbuf();
  auto loaded = api::parse_json(text.str());
  if (loaded.is_object()) {
    document_ = std::move(loaded);
    return;
  }
  std::error_code ignored;
  // Content that is not a JSON object counts as damaged; moving it aside keeps the next save from
  // overwriting it.
  std::filesystem::rename(file_, file_.string() + ".bad", ignored);
  std::cerr << "halvane-core: " << file_ << " was damaged; kept as .bad, starting afresh\n";
}

Json& DevState::section(Json& document, std::string_view name) {
  // Adding a section can move the others, as ordered_json keeps members in a vector, so take
  // references again afterwards.
  auto& part = document[std::string(name)];
  if (!part.is_object()) part = Json::object();
  return part;
}

const Json& DevState::section(const Json& document, std::string_view name) {
  static const Json empty = Json::object();
  const auto found = document.find(std::string(name));
  return found != document.end() && found->is_object() ? *found : empty;
}

void DevState::save_locked() const {
  // `replace` turns invalid UTF-8 into a replacement character instead of throwing; `update` saves
  // from a destructor, where a throw would end the process.
  const auto text = document_.dump(2, ' ', false, Json::error_handler_t::replace);
  if (auto saved = write_private_file(file_, text + "\n"); !saved) {
    std::cerr << "halvane-core: state not saved: " << saved.error() << '\n';
  }
}

}  // namespace devcore
