/*
 * Builds the Store from the preferences file and the production links, which receive the data
 * home's directory.
 */
#include "ui/state/app_store.hpp"

#include "datadir/guard.hpp"
#include "datadir/home_files.hpp"

namespace halvane::ui::state {

std::unique_ptr<Store> create_app_store() {
  return std::make_unique<Store>(PrefsFile(datadir::ui_prefs_path()),
                                 production_store_links(datadir::require_data_home().data_dir));
}

}  // namespace halvane::ui::state
