/*
 * Turns the page's state into what is drawn, narrowing in steps: no list yet, an empty list, no
 * match for the query, then one page of rows. Each early return leaves the later fields at their
 * defaults, so a loading model has a total of 0 and no rows.
 */
#include "ui/pages/projects/project_list_model.hpp"

#include "base/unicode.hpp"
#include "text/search_terms.hpp"

namespace halvane::ui::pages::projects {

bool project_matches_terms(const api::Project& project, const std::vector<std::string>& terms) {
  // The line feed keeps a term from matching across the end of the name and the path.
  return text::matches_terms(terms, project.name + "\n" + project.path);
}

std::vector<api::Project> filter_projects_by_terms(const std::vector<api::Project>& list,
                                                   const std::vector<std::string>& terms) {
  std::vector<api::Project> out;
  for (const api::Project& project : list) {
    if (project_matches_terms(project, terms)) out.push_back(project);
  }
  return out;
}

ProjectsModel projects_model(const ProjectsInputs& in) {
  ProjectsModel m;
  if (!in.projects) return m;
  const std::vector<api::Project>& all = *in.projects;
  m.total = all.size();
  // Counts all projects, not the matches, so the box stays while a query narrows the list: 10
  // projects hide it, 11 show it.
  m.search_shown = all.size() >= kSearchFrom;
  if (all.empty()) {
    m.body = ListBody::Empty;
    return m;
  }
  std::vector<api::Project> matching = filter_projects_by_terms(all, text::search_terms(in.query));
  m.matches = matching.size();
  if (matching.empty()) {
    m.body = ListBody::NoMatch;
    return m;
  }
  m.body = ListBody::Rows;
  m.window = widgets::page_window(matching.size(), in.page, kRowsPerPage);
  const bool can_save = !text::trim_white_space(in.rename_text).empty();
  for (std::size_t i = 0; i < m.window.size; ++i) {
    api::Project& project = matching[m.window.first + i];
    const bool editing = in.renaming == project.id;
    std::optional<PanelKind> panel;
    if (in.panel_project == project.id) panel = in.panel_kind;
    // The project is moved out last, after its id has been compared; `matching` is a local copy,
    // so the page's list stays intact.
    m.rows.push_back({std::move(project), i, editing, editing && can_save, in.busy, panel});
  }
  return m;
}

}  // namespace halvane::ui::pages::projects
