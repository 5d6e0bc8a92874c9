#include "text/diagnostics_texts.hpp"

#include <gtest/gtest.h>

#include <string>

#include "product.hpp"

namespace {

const std::string kVersion(product::kVersion);

TEST(CoreVersionDiffers, OnlyWhiteSpaceAroundThisVersionCountsAsTheSame) {
  struct Case {
    std::string core;
    bool differs;
  } cases[] = {
      {kVersion, false},          {" " + kVersion + " ", false}, {"\t" + kVersion + "\n", false},
      {kVersion + "-beta", true}, {"v" + kVersion, true},        {"", true},
      {"0.0.56", true},
  };
  for (const auto& c : cases) EXPECT_EQ(text::core_version_differs(c.core), c.differs) << c.core;
}

api::Diagnostics diagnostics() {
  api::Diagnostics d;
  d.core_version = " 0.0.55 ";
  d.lumaport_version = "lumaport 1.2.3 (commit abcdef123456)";
  d.os = "macos";
  d.arch = "arm64";
  d.gateway_url = "https://gw.halvane.app";
  d.data_dir = "/Users/lin/Library/Application Support/app.halvane.Halvane";
  d.logs_dir = "/Users/lin/Library/Application Support/app.halvane.Halvane/logs";
  d.local_api_listen = "127.0.0.1:7616";
  d.lumaport_listen = "127.0.0.1:7617";
  return d;
}

constexpr std::string_view kHead =
    "Halvane core  0.0.55 \n"
    "Lumaport lumaport 1.2.3 (commit abcdef123456)\n"
    "系统 macos/arm64\n"
    "网关 https://gw.halvane.app\n"
    "数据目录 /Users/lin/Library/Application Support/app.halvane.Halvane\n"
    "日志目录 /Users/lin/Library/Application Support/app.halvane.Halvane/logs";

TEST(DiagnosticsText, RawValuesWithoutListenAddressesAndStartupLinesOnlyWhenReported) {
  api::Diagnostics d = diagnostics();
  EXPECT_EQ(text::diagnostics_text(d), kHead);

  d.startup = api::Json::object();
  EXPECT_EQ(text::diagnostics_text(d), std::string(kHead) + "\n--- 启动诊断 ---");

  d.startup = api::Json::parse(R"({"a":{"b":1},"c":[1,2],"d":[{"e":true}],"f":[]})");
  EXPECT_EQ(text::diagnostics_text(d),
            std::string(kHead) + "\n--- 启动诊断 ---\na.b: 1\nc: 1, 2\nd[0].e: 是\nf: —");
}

TEST(DiagnosticsText, MasksCredentialsWhereverTheCorePutThem) {
  api::Diagnostics d = diagnostics();
  d.gateway_url = "https://gw.halvane.app/d/hlv_cap_S3cr3tT0ken/mcp";
  d.data_dir = "/Users/lin/hlv_ses_abc";
  d.startup = api::Json{{"login_store", "Bearer eyJhbGci"}};
  const std::string copied = text::diagnostics_text(d);
  EXPECT_EQ(copied.find("S3cr3tT0ken"), std::string::npos) << copied;
  EXPECT_EQ(copied.find("hlv_ses_abc"), std::string::npos) << copied;
  EXPECT_EQ(copied.find("eyJhbGci"), std::string::npos) << copied;
  EXPECT_NE(copied.find("网关 https://gw.halvane.app/d/(已隐藏)/mcp"), std::string::npos) << copied;
}

}  // namespace
