#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "api/projects.hpp"
#include "ui/widgets/pager.hpp"

// What the projects page shows, as values computed from the page's state: the header, the body
// and the rows of the shown page. Pure functions, so a test is a line of input and one of output.
namespace halvane::ui::pages::projects {

inline constexpr std::size_t kRowsPerPage = 10;
// The search box shows from this many projects on.
inline constexpr std::size_t kSearchFrom = 11;

// The kind of the page's one open side panel.
enum class PanelKind : std::uint8_t { Skills = 0, Memory = 1 };

bool project_matches_terms(const api::Project& project, const std::vector<std::string>& terms);
// The matching projects, copied, in list order.
std::vector<api::Project> filter_projects_by_terms(const std::vector<api::Project>& list,
                                                   const std::vector<std::string>& terms);

// One row as drawn; `position` is its place on the shown page, 0 for the first.
struct ProjectRowModel {
  api::Project project;
  std::size_t position = 0;
  bool editing = false;
  // Editing, and the edited name is not blank.
  bool can_save = false;
  bool busy = false;
  std::optional<PanelKind> panel;
  bool operator==(const ProjectRowModel&) const = default;
};

enum class ListBody : std::uint8_t { Loading, Empty, NoMatch, Rows };

struct ProjectsModel {
  // All projects, for the header; 0 hides it.
  std::size_t total = 0;
  bool search_shown = false;
  ListBody body = ListBody::Loading;
  std::vector<ProjectRowModel> rows;
  // Pages of the matching projects; the pager shows from two on.
  widgets::PageWindow window;
  std::size_t matches = 0;
  bool operator==(const ProjectsModel&) const = default;
};

// The page's state that the model reads.
struct ProjectsInputs {
  const std::optional<std::vector<api::Project>>& projects;
  const std::string& query;
  std::uint64_t page = 0;
  bool busy = false;
  const std::optional<std::string>& renaming;
  const std::string& rename_text;
  const std::optional<std::string>& panel_project;
  std::optional<PanelKind> panel_kind;
};

ProjectsModel projects_model(const ProjectsInputs& in);

}  // namespace halvane::ui::pages::projects
