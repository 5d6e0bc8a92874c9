#pragma once

#include <QString>
#include <cstdint>

#include "ui/widgets/pager.hpp"

namespace style {

// Pages count from 0; `more` says that pages beyond `count` exist, `latest` adds "最新".
widgets::Pager* pager(const QString& prefix, const QString& summary, std::uint64_t page,
                      std::uint64_t count, bool more, bool latest, widgets::Pager::PageFn on_page);

}  // namespace style
