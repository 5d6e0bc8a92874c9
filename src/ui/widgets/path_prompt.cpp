/*
 * Asks for a path through a QFileDialog, or through whichever prompt was installed in its place.
 * Each question gets its own dialog, whose finished signal turns the selection into bytes, hands
 * them to the callback and disposes of the dialog.
 */
#include "ui/widgets/path_prompt.hpp"

#include <QFile>
#include <QFileDialog>

namespace widgets {
namespace {

// Opened with open(), never exec(): the UI thread keeps running while the dialog is up.
class DialogPathPrompt final : public PathPrompt {
 public:
  void ask(QWidget* parent, bool directories, Deliver deliver) override {
    auto* dialog = new QFileDialog(parent);
    dialog->setFileMode(directories ? QFileDialog::Directory : QFileDialog::ExistingFile);
    if (directories) dialog->setOption(QFileDialog::ShowDirsOnly);
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [dialog, deliver = std::move(deliver)](int result) {
                       std::vector<std::string> paths;
                       if (result == QDialog::Accepted) {
                         for (const QString& file : dialog->selectedFiles())
                           paths.push_back(QFile::encodeName(file).toStdString());
                       }
                       // Deferred, because the dialog is still emitting the signal that runs this
                       // lambda.
                       dialog->deleteLater();
                       deliver(std::move(paths));
                     });
    dialog->open();
  }
};

// Not owned: an installed prompt must stay alive until it is replaced or reset to null.
PathPrompt* installed = nullptr;

}  // namespace

PathPrompt& path_prompt() {
  static DialogPathPrompt dialog;
  return installed ? *installed : dialog;
}

void install_path_prompt(PathPrompt* prompt) { installed = prompt; }

}  // namespace widgets
