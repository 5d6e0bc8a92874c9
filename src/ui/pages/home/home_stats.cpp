/*
 * Derives the home page's three figures, each with a colour and a line beneath, from the Store's
 * state. The functions keep nothing between calls and differ in how they treat data that has not
 * arrived: calls and projects show a dash, jobs show zero.
 */
#include "ui/pages/home/home_stats.hpp"

#include <algorithm>

#include "ui/parts/call_look.hpp"
#include "ui/parts/visible_calls.hpp"

namespace halvane::ui::pages {
namespace {

using style::Role;

const QString kUnknown = QStringLiteral("—");

bool registered(const state::StoreState& s) { return s.status && s.status->device_registered; }

}  // namespace

StatValue calls_stat(const state::StoreState& s) {
  const auto visible = parts::visible_calls(s.events);
  StatValue stat;
  stat.value = s.activity_loaded ? QString::number(visible.size()) : kUnknown;
  const auto failed = std::count_if(visible.begin(), visible.end(), [](const api::CallEvent* c) {
    return api::call_state_of(*c) == api::CallState::Error;
  });
  // Running calls take precedence over failures: with 2 running and 3 failed, the line mentions
  // only the 2. The colour changes only for running calls.
  if (s.running_calls != 0) {
    stat.colour = Role::info;
    stat.sub = QStringLiteral("%1 个正在执行").arg(s.running_calls);
  } else if (failed != 0) {
    stat.sub = QStringLiteral("其中 %1 次失败").arg(failed);
  } else {
    stat.sub = QStringLiteral("本次运行以来");
  }
  return stat;
}

StatValue jobs_stat(const state::StoreState& s) {
  std::size_t live = 0;
  // A job list that is absent, or a device that is not registered, leaves the count at 0.
  if (s.jobs && registered(s)) {
    live = std::count_if(s.jobs->begin(), s.jobs->end(),
                         [](const api::ActivityJob& job) { return api::job_is_live(job.status); });
  }
  return {QString::number(live), live != 0 ? Role::info : Role::text,
          QStringLiteral("正在运行的耗时命令")};
}

StatValue projects_stat(const state::StoreState& s) {
  // No list yet gives the dash; a loaded but empty list gives 0 and the invitation to add a
  // folder.
  if (!s.projects) return {kUnknown, Role::text, QStringLiteral("AI 助手可以使用的文件夹")};
  const std::size_t count = s.projects->size();
  return {
      QString::number(count), Role::text,
      count == 0 ? QStringLiteral("还没有，去添加") : QStringLiteral("AI 助手可以使用的文件夹")};
}

}  // namespace halvane::ui::pages
