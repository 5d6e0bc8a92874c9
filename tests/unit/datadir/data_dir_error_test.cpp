/*
 * Pins the full text of a data directory error, which is put together from its kind, stage,
 * completed steps and system error.
 */
#include "datadir/data_dir_error.hpp"

#include <gtest/gtest.h>

#include <cerrno>

namespace datadir {
namespace {

using Kind = DataDirErrorKind;
using Stage = DataDirStage;

TEST(DataDirErrorText, FixedSentenceThenStepsThenSystemError) {
  struct Case {
    DataDirError error;
    const char* text;
  };
  // The step list and the system text appear only when present: with neither, the text ends at the
  // exit code, and with steps 0 a system error follows the closing bracket directly. 0x3F sets six
  // bits and gives all six step phrases.
  const Case cases[] = {
      {data_dir_error(Kind::CoordTimeout, Stage::S2),
       "数据目录启动协调失败(CoordTimeout S2,退出码 78)"},
      {data_dir_error(Kind::CoordOpen, Stage::S4, step::kCoordinationCreated | step::kLegacyRenamed,
                      platform::OsError::from_errno(ENOENT)),
       "数据目录启动协调失败(CoordOpen S4,退出码 78);已发生:已创建协调对象、已把旧目录改名到新位置"
       ":No such file or directory"},
      {data_dir_error(Kind::UntrustedPath, Stage::S3, 0,
                      platform::OsError::refused(platform::OsErrorCategory::kPermissionDenied,
                                                 "group/other 可写 mode=775")),
       "数据目录启动协调失败(UntrustedPath S3,退出码 78):group/other 可写 mode=775"},
      {data_dir_error(Kind::CommitRecordFailed, Stage::S5, 0x3F),
       "数据目录启动协调失败(CommitRecordFailed S5,退出码 "
       "78);已发生:已创建协调对象、已创建新目录父级、"
       "已清理空的新目录、已把旧目录改名到新位置、已创建新数据根、已提交新目录选定"},
      {data_dir_error(Kind::SpawnIo, Stage::S7), "数据目录启动协调失败(SpawnIo S7,退出码 78)"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.error.display_text(), c.text);
}

}  // namespace
}  // namespace datadir
