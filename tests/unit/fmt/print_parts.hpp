/*
 * GoogleTest finds these PrintTo overloads by argument-dependent lookup, so they have to stay in
 * the namespace of the types they print. The one for CallArgs builds on the others, and an
 * optional part that is absent leaves no trace in the text.
 */
#pragma once

#include <ostream>

#include "fmt/call_parts.hpp"

// Readable failure messages for the formatter's results.
namespace fmt {

inline void PrintTo(const FieldRow& row, std::ostream* os) {
  *os << "{" << row.label << ": " << row.value << (row.mono ? " mono" : "")
      << (row.block ? " block" : "") << "}";
}

inline void PrintTo(const ListItem& item, std::ostream* os) {
  *os << "{" << item.text << (item.detail ? " / " + *item.detail : "") << "}";
}

inline void PrintTo(const ItemList& list, std::ostream* os) {
  *os << list.title << " [";
  for (const auto& item : list.items) PrintTo(item, os);
  *os << "]";
}

// A missing prompt prints as empty text, which leaves two spaces between title and text.
inline void PrintTo(const CommandBlock& command, std::ostream* os) {
  *os << command.title << " " << command.prompt.value_or("") << " " << command.text;
}

inline void PrintTo(const CallArgs& args, std::ostream* os) {
  *os << "rows [";
  for (const auto& row : args.rows) PrintTo(row, os);
  *os << "]";
  if (args.command) {
    *os << " command ";
    PrintTo(*args.command, os);
  }
  if (args.list) {
    *os << " list ";
    PrintTo(*args.list, os);
  }
  if (args.copy_text) *os << " copy " << *args.copy_text;
}

}  // namespace fmt
