#pragma once

#include <QString>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "ui/state/store.hpp"
#include "ui/style/icon.hpp"
#include "ui/widgets/model_section.hpp"
#include "ui/widgets/render_scheduler.hpp"

class QLineEdit;
class QVBoxLayout;

namespace widgets {
class Button;
}  // namespace widgets

namespace halvane::ui::parts {

// What sets one form dialog apart: its element ids, its header and its confirming button.
struct ModalFormSpec {
  QString modal_id;
  QString error_id;
  QString cancel_id;
  QString confirm_id;
  style::Icon icon;
  bool danger = false;  // the danger header and a Danger confirming button
  QString title;
  std::optional<QString> subtitle;
  QString confirm_label;
  QString busy_label;  // the confirming button's label while busy
};

// A dialog that sends what is typed into a few fields: the modal's header, a column of rows
// under an error callout, and a footer with 取消, which closes the modal, and the confirming
// button. Typing re-renders it, Enter in a field submits, and the first field takes the focus
// when the dialog is first shown. While busy the fields and both buttons are locked, and so is
// the Store's modal; a failure unlocks them and shows its message, the typed texts kept.
class ModalForm : public QWidget {
  Q_OBJECT
 public:
  const std::string& error() const { return error_; }
  bool busy() const { return busy_; }

 protected:
  ModalForm(state::Store& store, ModalFormSpec spec, QWidget* parent);

  void add_row(QWidget* row);
  // A labelled input of the form (`form_field`), locked while busy.
  void add_field(const QString& label, QLineEdit* input, const std::optional<QString>& hint);

  // The confirming action, of the button and of Enter in a field.
  virtual void submit() = 0;
  // Whether the confirming button can be pressed, busy aside.
  virtual bool can_submit() const = 0;
  // Brings the dialog's own rows up to date; the form renders its parts around them.
  virtual void render_rows() {}

  // The typed texts were refused before anything was sent.
  void refuse(std::string message);
  // A request starts: the error goes and the form and the Store's modal lock.
  void lock();
  // The request failed: its message shows and the form unlocks.
  void fail(std::string message);

  // Renders now; a subclass calls it once its rows are in.
  void render();
  void request_render() { renders_.request(); }
  state::Store& store() const { return *store_; }

  void showEvent(QShowEvent* event) override;

 private:
  state::Store* store_;
  ModalFormSpec spec_;
  std::string error_;
  bool busy_ = false;
  bool focused_ = false;

  widgets::RenderScheduler renders_;
  QVBoxLayout* body_;
  widgets::ModelSection<std::string> error_section_;
  std::vector<QLineEdit*> fields_;
  widgets::Button* cancel_;
  widgets::Button* confirm_;
};

}  // namespace halvane::ui::parts
