/*
 * Compares the core's version with this program's and assembles the diagnostics text for copying.
 */
#include "text/diagnostics_texts.hpp"

#include "base/unicode.hpp"
#include "product.hpp"
#include "text/masking.hpp"
#include "text/value_texts.hpp"

namespace text {

bool core_version_differs(std::string_view core_version) {
  return trim_white_space(core_version) != product::kVersion;
}

std::string diagnostics_text(const api::Diagnostics& d) {
  std::string out = "Halvane core " + d.core_version;
  out += "\nLumaport " + d.lumaport_version;
  out += "\n系统 " + d.os + "/" + d.arch;
  out += "\n网关 " + d.gateway_url;
  out += "\n数据目录 " + d.data_dir;
  out += "\n日志目录 " + d.logs_dir;
  if (d.startup) {
    out += "\n--- 启动诊断 ---";
    for (const auto& row : flatten_json_rows(*d.startup)) out += "\n" + row.path + ": " + row.text;
  }
  // Masking runs last, over the assembled text, so the gateway address, the folders and the
  // start-up rows all pass through it.
  return mask_secrets(out);
}

}  // namespace text
