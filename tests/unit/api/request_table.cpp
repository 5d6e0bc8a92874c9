/*
 * Runs table rows one by one, each against its own scripted core, and compares the single recorded
 * call with the row.
 */
#include "request_table.hpp"

#include <gtest/gtest.h>

#include "support/scripted_core.hpp"

namespace api_test {

void expect_requests(std::span<const RequestRow> rows) {
  for (const auto& row : rows) {
    // A fresh core per row keeps earlier calls out of the count below.
    test_support::ScriptedCore core;
    core.on_any({test_support::ok_reply(row.reply)});
    EXPECT_TRUE(row.call()) << row.name;
    const auto calls = core.sent();
    // Guards calls[0]; a failure here returns from the function, so later rows are not run.
    ASSERT_EQ(calls.size(), 1u) << row.name;
    const auto& sent = calls[0];
    EXPECT_EQ(sent.method, row.method) << row.name;
    EXPECT_EQ(sent.path, row.target) << row.name;
    EXPECT_EQ(sent.body, row.body) << row.name;
    EXPECT_EQ(sent.timeout, row.timeout) << row.name;
  }
}

}  // namespace api_test
