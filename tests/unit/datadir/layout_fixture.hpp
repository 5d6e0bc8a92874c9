/*
 * Gives tests a private home with paths for a legacy and a new data folder under one root, plus
 * access to the lock file that stores the migration phase. Nothing is created up front apart from
 * the home, so each test builds the starting state it needs.
 */
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "datadir/coordination.hpp"
#include "datadir/data_dir_request.hpp"
#include "fs_fixture.hpp"
#include "product.hpp"
#include "scripted_fs.hpp"
#include "support/fixture_home.hpp"

namespace datadir::testing {

inline const std::string kPrepared = "HALVANE-DATADIR-1 phase=P\n";
inline const std::string kCommitted = "HALVANE-DATADIR-1 phase=N\n";

// The two default folders side by side under a private fixture home.
class LayoutTest : public ::testing::Test {
 protected:
  test_support::FixtureHome home_;
  ScriptedFs fs_;

  std::filesystem::path root() const { return home_.path() / "share"; }
  std::filesystem::path legacy() const { return root() / product::kLegacyIdentifier; }
  std::filesystem::path new_dir() const { return root() / product::kDataIdentifier; }
  DataDirLayout layout() const { return {root(), legacy(), new_dir()}; }
  std::filesystem::path lock_path() const { return coordination_folder(layout()) / "coord.lock"; }

  // The deadline counts from this call, and negative seconds produce one that has already passed.
  DataDirRequest request(std::optional<std::string> explicit_home = std::nullopt,
                         double seconds = 3) const {
    return {home_.path(), std::move(explicit_home), layout(), seconds_from_now(seconds)};
  }
  std::string record() const { return read_file(lock_path()); }
  // Folder and file get modes 0700 and 0600, because looser ones would be refused before the
  // record is read.
  void set_record(const std::string& bytes) {
    make_folder(coordination_folder(layout()), 0700);
    write_file(lock_path(), bytes, 0600);
  }
};

}  // namespace datadir::testing
