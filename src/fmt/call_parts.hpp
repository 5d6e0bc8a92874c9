#pragma once

#include <optional>
#include <string>
#include <vector>

// The readable form of one tool call: labelled rows, the command it ran and titled item lists.
// Every text in them that came from the call has its credentials masked.
namespace fmt {

struct FieldRow {
  std::string label;
  std::string value;
  bool mono = false;   // fixed-width face
  bool block = false;  // shown below its label: it has line breaks, is long or is formatted JSON

  bool operator==(const FieldRow&) const = default;
};

struct CommandBlock {
  std::string title;
  std::string text;
  std::optional<std::string> prompt = std::nullopt;  // "$" or none

  bool operator==(const CommandBlock&) const = default;
};

struct ListItem {
  std::string text;
  std::optional<std::string> detail = std::nullopt;

  bool operator==(const ListItem&) const = default;
};

struct ItemList {
  std::string title;
  std::vector<ListItem> items = {};

  bool operator==(const ItemList&) const = default;
};

struct CallArgs {
  std::vector<FieldRow> rows = {};
  std::optional<CommandBlock> command = std::nullopt;
  std::optional<ItemList> list = std::nullopt;
  // What the panel offers to copy; present exactly for "run_shell", "run_script" and
  // "run_process".
  std::optional<std::string> copy_text = std::nullopt;

  bool operator==(const CallArgs&) const = default;
};

}  // namespace fmt
