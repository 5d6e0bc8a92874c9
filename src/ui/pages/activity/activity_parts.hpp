#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "ui/pages/activity/activity_model.hpp"
#include "ui/parts/call_row.hpp"
#include "ui/widgets/box.hpp"
#include "ui/widgets/btn.hpp"

class QWidget;

// The render functions of the activity page's parts, each from its model.
namespace halvane::ui::pages::activity {

inline constexpr std::string_view kCallsSubtitle =
    "AI 助手在这台电脑上执行的每一步：运行的命令、读写的文件、搜索的内容，以及结果与耗时。"
    "记录只保存在这台电脑上（最多 300 条），退出或重启 Halvane 后会清空。"
    "AI 平台里结果卡片的定时刷新只在失败时显示。";
inline constexpr std::string_view kJobsSubtitle =
    "AI 助手运行的耗时较长、转到后台继续执行的命令（编译、测试等），可以查看输出或随时终止。"
    "已结束的任务保留 24 小时（最多 64 个），重启 Halvane 后仍可查看。";

widgets::BoxLook list_card_look();

// "act-pause": pause while live, resume (with the calls since) while paused.
widgets::BtnEl pause_el(bool paused, std::size_t new_calls);

// "tab-calls" and "tab-jobs".
QWidget* render_tabs(const TabsModel& model, std::function<void(state::ActivityTab)> on_select);

QWidget* render_feed_callout(bool feed_error);

// "act-filter": the six chips with their counts.
QWidget* render_chips(CallFilter selected, const CallCounts& counts,
                      std::function<void(CallFilter)> on_select);

QWidget* render_status_strip(const StripModel& model);
QWidget* render_list_placeholder(ListBody body);

QWidget* render_list_entry(const ListEntry& entry,
                           const std::shared_ptr<const parts::CallRowContext>& context);
bool update_list_entry(QWidget* row, const ListEntry& from, const ListEntry& to,
                       const std::shared_ptr<const parts::CallRowContext>& context);

}  // namespace halvane::ui::pages::activity
