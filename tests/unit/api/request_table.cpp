#include "request_table.hpp"

#include <gtest/gtest.h>

#include "recording_core.hpp"

namespace api_test {

void expect_requests(std::span<const RequestRow> rows) {
  for (const auto& row : rows) {
    RecordingCore core(row.reply);
    EXPECT_TRUE(row.call()) << row.name;
    ASSERT_EQ(core.sent().size(), 1u) << row.name;
    const auto& sent = core.sent()[0];
    EXPECT_EQ(sent.method, row.method) << row.name;
    EXPECT_EQ(sent.path, row.target) << row.name;
    EXPECT_EQ(sent.body, row.body) << row.name;
    EXPECT_EQ(sent.timeout, row.timeout) << row.name;
  }
}

}  // namespace api_test
