#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/os_error.hpp"

namespace datadir {

// Where in the coordination a failure arose, shown as "S0".."S7".
enum class DataDirStage : std::uint8_t { S0, S1, S2, S3, S4, S5, S6, S7 };

enum class DataDirErrorKind : std::uint8_t {
  CoordOpen,
  CoordTimeout,
  CoordLock,
  CoordProtocol,
  CoordIdentityChanged,
  CommitRecordFailed,
  Unsupported,
  Reentrant,
  UntrustedPath,
  InvalidInput,
  UnsupportedPath,
  InvalidLayout,
  UnsupportedAlias,
  UnclassifiedProductPath,
  RootsUnavailable,
  DirectoryConflict,
  CommittedNewMissing,
  ExternalLegacyReappeared,
  InspectOld,
  InspectNew,
  LegacyBusy,
  LegacyInspect,
  LegacyRecoveryRequired,
  ExplicitLegacyRefused,
  DestinationChanged,
  ParentBudgetExhausted,
  SpawnIo,
};

// Bits of DataDirError::steps_done: what the coordination had already changed on disk.
namespace step {
inline constexpr std::uint8_t kCoordinationCreated = 1;
inline constexpr std::uint8_t kNewParentsCreated = 2;
inline constexpr std::uint8_t kEmptyNewRemoved = 4;
inline constexpr std::uint8_t kLegacyRenamed = 8;
inline constexpr std::uint8_t kNewRootCreated = 16;
inline constexpr std::uint8_t kCommitAttempted = 32;
}  // namespace step

struct DataDirError {
  std::optional<platform::OsError> os_error;
  DataDirStage stage = DataDirStage::S0;
  DataDirErrorKind kind = DataDirErrorKind::CoordOpen;
  std::uint8_t steps_done = 0;

  // The only form in which the error reaches the user; the process then exits 78.
  std::string display_text() const;
};

DataDirError data_dir_error(DataDirErrorKind kind, DataDirStage stage, std::uint8_t steps = 0,
                            std::optional<platform::OsError> os_error = std::nullopt);

// The same error as the failed value of a fallible datadir operation.
inline std::unexpected<DataDirError> data_dir_failure(
    DataDirErrorKind kind, DataDirStage stage, std::uint8_t steps = 0,
    std::optional<platform::OsError> os_error = std::nullopt) {
  return std::unexpected(data_dir_error(kind, stage, steps, std::move(os_error)));
}

std::string_view kind_name(DataDirErrorKind kind);
std::string_view stage_text(DataDirStage stage);

// The texts of the set step bits, in ascending bit order.
std::vector<std::string_view> migration_steps_collect(std::uint8_t steps);

}  // namespace datadir
