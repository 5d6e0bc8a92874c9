#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

// Runs a program to its end and gives its standard output; a failure throws with its error text.
std::string run_to_end(const std::filesystem::path& program, const std::vector<std::string>& args);

// An application bundle as the release tooling makes it, and what a test changes about it.
struct BundleSpec {
  std::string app_name = "Halvane.app";
  std::string version = "1.0.0";
  std::string plist_identifier = "app.halvane.desktop";
  std::string sealed_identifier = "app.halvane.desktop";
  bool change_after_sealing = false;
  bool add_after_sealing = false;
  bool other_signer = false;
  bool not_an_image = false;
  // The program the bundle runs, hard-linked in; a script that does nothing when empty.
  std::filesystem::path executable{};
  // Links beside the program (name, target), sealed with the rest.
  std::vector<std::pair<std::string, std::filesystem::path>> links_beside_executable{};
};

// Writes a bundle at `bundle` (its parent must exist) and seals it with the codesign stand-in;
// `work` takes a seed file of another signer when `spec` asks for one.
void make_bundle(const std::filesystem::path& bundle, const BundleSpec& spec,
                 const std::filesystem::path& work);

// Packs `source`/`name` into `image` as the disk-image stand-in reads it.
void pack_image(const std::filesystem::path& image, const std::filesystem::path& source,
                const std::string& name);

// CFBundleShortVersionString of a bundle's Info.plist, read as the updater reads it.
std::string plist_version(const std::filesystem::path& bundle);

}  // namespace test_support
