#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "ui/widgets/box.hpp"

class QLabel;

namespace widgets {

class Button;
class IconButton;

// The row under a paged list: a summary on the left, then "最新" (when asked for), the previous
// page, "page / count" and the next page. Element ids are the prefix followed by "-latest",
// "-prev" and "-next". Pages count from 0.
class Pager : public Box {
  Q_OBJECT
 public:
  using PageFn = std::function<void(std::uint64_t)>;

  Pager(const QString& prefix, bool latest, PageFn on_page, QWidget* parent = nullptr);

  // A view's next render brings the pager in line in place. The note follows the summary in
  // the faint ink (element id: the prefix followed by "-note").
  void set_state(const QString& summary, std::uint64_t page, std::uint64_t count, bool more,
                 const QString& note = {});

  QString page_text() const;

 private:
  void go(std::uint64_t page) const;

  QString prefix_;
  std::shared_ptr<PageFn> on_page_;
  QLabel* summary_;
  QLabel* note_;
  Button* latest_ = nullptr;
  IconButton* prev_;
  QLabel* page_text_;
  IconButton* next_;
  std::uint64_t page_ = 0;
  std::uint64_t count_ = 0;
  bool more_ = false;
};

// The rows of a paged list that one page shows. The stored page is clamped to the last page only
// for showing, never written back, so that the page shows again when the list grows back.
struct PageWindow {
  std::uint64_t shown = 0;
  // 0 for an empty list.
  std::uint64_t count = 0;
  std::size_t first = 0;
  std::size_t size = 0;
  bool operator==(const PageWindow&) const = default;
};
PageWindow page_window(std::size_t items, std::uint64_t page, std::size_t per_page);

// Pages count from 0; `more` says that pages beyond `count` exist, `latest` adds "最新".
Pager* pager(const QString& prefix, const QString& summary, std::uint64_t page, std::uint64_t count,
             bool more, bool latest, Pager::PageFn on_page);

}  // namespace widgets
