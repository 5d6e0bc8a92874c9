/*
 * Builds coordination errors and turns them into the text shown to the user. Kinds and stages
 * index their name tables by enum value, and step bits select entries from a third table.
 * display_text joins these parts and adds the system error when there is one.
 */
#include "datadir/data_dir_error.hpp"

#include <array>
#include <utility>

namespace datadir {
namespace {

// Must keep the order of DataDirErrorKind: a kind inserted there but not at the same place here
// would shift the names of the kinds after it.
constexpr std::array<std::string_view, 27> kKindNames = {
    "CoordOpen",
    "CoordTimeout",
    "CoordLock",
    "CoordProtocol",
    "CoordIdentityChanged",
    "CommitRecordFailed",
    "Unsupported",
    "Reentrant",
    "UntrustedPath",
    "InvalidInput",
    "UnsupportedPath",
    "InvalidLayout",
    "UnsupportedAlias",
    "UnclassifiedProductPath",
    "RootsUnavailable",
    "DirectoryConflict",
    "CommittedNewMissing",
    "ExternalLegacyReappeared",
    "InspectOld",
    "InspectNew",
    "LegacyBusy",
    "LegacyInspect",
    "LegacyRecoveryRequired",
    "ExplicitLegacyRefused",
    "DestinationChanged",
    "ParentBudgetExhausted",
    "SpawnIo",
};

constexpr std::array<std::string_view, 8> kStageTexts = {"S0", "S1", "S2", "S3",
                                                         "S4", "S5", "S6", "S7"};

// The order here is the order in which the steps are shown.
constexpr std::array<std::pair<std::uint8_t, std::string_view>, 6> kStepTexts = {{
    {step::kCoordinationCreated, "已创建协调对象"},
    {step::kNewParentsCreated, "已创建新目录父级"},
    {step::kEmptyNewRemoved, "已清理空的新目录"},
    {step::kLegacyRenamed, "已把旧目录改名到新位置"},
    {step::kNewRootCreated, "已创建新数据根"},
    {step::kCommitAttempted, "已提交新目录选定"},
}};

}  // namespace

std::string_view kind_name(DataDirErrorKind kind) {
  // at() throws for a value beyond the table instead of reading past its end.
  return kKindNames.at(static_cast<std::size_t>(kind));
}

std::string_view stage_text(DataDirStage stage) {
  return kStageTexts.at(static_cast<std::size_t>(stage));
}

// For example, steps 9 is 1 + 8 and yields the texts of kCoordinationCreated and kLegacyRenamed.
// The views point at string literals, so they stay valid after the call.
std::vector<std::string_view> migration_steps_collect(std::uint8_t steps) {
  std::vector<std::string_view> texts;
  for (const auto& [bit, text] : kStepTexts) {
    if ((steps & bit) != 0) texts.push_back(text);
  }
  return texts;
}

DataDirError data_dir_error(DataDirErrorKind kind, DataDirStage stage, std::uint8_t steps,
                            std::optional<platform::OsError> os_error) {
  return DataDirError{std::move(os_error), stage, kind, steps};
}

// CoordTimeout at S2 with step bit 1 and no system error gives "数据目录启动协调失败(CoordTimeout S2,退出码
// 78);已发生:已创建协调对象"; with no steps it ends at the closing bracket.
std::string DataDirError::display_text() const {
  std::string out = "数据目录启动协调失败(";
  out += kind_name(kind);
  out += ' ';
  out += stage_text(stage);
  out += ",退出码 78)";
  const auto steps = migration_steps_collect(steps_done);
  if (!steps.empty()) {
    out += ";已发生:";
    for (std::size_t i = 0; i < steps.size(); ++i) {
      if (i > 0) out += "、";
      out += steps[i];
    }
  }
  if (os_error) {
    out += ':';
    out += os_error->text();
  }
  return out;
}

}  // namespace datadir
