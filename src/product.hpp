#pragma once

#include <string_view>

#include "build_config.hpp"

// Constants that name this product; everything else derives from them.
namespace product {
inline constexpr std::string_view kAppName = "Halvane";
inline constexpr std::string_view kVersion = build_config::kVersion;

inline constexpr std::string_view kDataIdentifier = "app.halvane.Halvane";
inline constexpr std::string_view kLegacyIdentifier = "app.halvane.Ostrel";
inline constexpr std::string_view kCoordinationIdentifier = "app.halvane.DataDirCoordination";
inline constexpr std::string_view kClientIdentifier = "app.halvane.desktop";

inline constexpr std::string_view kWebsite = "https://halvane.app/";
inline constexpr std::string_view kUpdateFeedUrl = "https://halvane.app/updates/macos.json";

inline constexpr std::string_view kCoreExecutable = "halvane-core";

// Prefixes of the service's tokens, shared with the core. The secret part of an MCP address
// follows the capability prefix.
inline constexpr std::string_view kCapabilityTokenPrefix = "hlv_cap_";
inline constexpr std::string_view kSessionTokenPrefix = "hlv_ses_";
inline constexpr std::string_view kDeviceTokenPrefix = "hlv_dev_";

// Host and core both exit with this status when the data location is not ready.
inline constexpr int kExitDataHomeUnavailable = 78;
}  // namespace product
