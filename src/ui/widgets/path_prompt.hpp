#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

namespace widgets {

// The platform's dialog for choosing one existing file or one folder. `ask` returns at once;
// the answer comes later on the UI thread, once: the chosen paths as the file system's bytes,
// or none when the user cancelled or the dialog failed. A dialog that goes away without an
// answer never calls back.
class PathPrompt {
 public:
  using Deliver = std::function<void(std::vector<std::string> paths)>;
  virtual ~PathPrompt() = default;
  // Folders only when `directories`, else files only; one path; no text of our own.
  virtual void ask(QWidget* parent, bool directories, Deliver deliver) = 0;
};

// The prompt the pickers use: the system dialog unless another one was installed.
PathPrompt& path_prompt();
// Tests answer pickers through their own prompt; nullptr brings the system dialog back.
void install_path_prompt(PathPrompt* prompt);

}  // namespace widgets
