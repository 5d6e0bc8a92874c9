#pragma once

#include <string_view>

// The updater's user texts that more than one step gives.
namespace update::texts {
inline constexpr std::string_view kFeedInvalid =
    "更新信息有误。请稍后重试，或到官网下载最新安装包。";
inline constexpr std::string_view kNoFolder = "找不到 Halvane 所在的文件夹，无法更新。";
inline constexpr std::string_view kMismatch =
    "下载的安装包与新版本对不上，已取消更新。请到官网下载最新安装包。";
inline constexpr std::string_view kTooLarge =
    "下载的安装包不完整，已取消更新。请重试，或到官网下载最新安装包。";
}  // namespace update::texts
