/*
 * Creates a pager and sets its summary, page, count and `more` flag before returning it; no parent
 * is passed in.
 */
#include "ui/style/pager.hpp"

namespace style {

widgets::Pager* pager(const QString& prefix, const QString& summary, std::uint64_t page,
                      std::uint64_t count, bool more, bool latest, widgets::Pager::PageFn on_page) {
  auto* p = new widgets::Pager(prefix, latest, std::move(on_page));
  p->set_state(summary, page, count, more);
  return p;
}

}  // namespace style
