#pragma once

#include <vector>

#include "api/json.hpp"

// Real windows and displays before the tiny auxiliary ones that list results are full of.
namespace fmt {

// An object whose "width" and "height" are finite numbers of at least 64.
bool is_large_object(const api::Json& value);

// Large objects first, each group in its earlier order.
void sort_large_first(std::vector<api::Json>& list);

}  // namespace fmt
