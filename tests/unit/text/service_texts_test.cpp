/*
 * Checks the display texts for two sets of status words. A known word is translated, an empty one
 * becomes a dash, and other words come back unchanged.
 */
#include "text/service_texts.hpp"

#include <gtest/gtest.h>

namespace {

struct Case {
  std::string_view word, shown;
};

TEST(RuntimeReadinessText, KnownWordsAreTranslatedOthersShownAsWritten) {
  // The comparison is exact: a capital letter or a trailing blank makes a word unknown.
  const Case cases[] = {{"", "—"},
                        {"ready", "已就绪"},
                        {"failed", "启动失败"},
                        {"preparing", "准备中"},
                        {"uninitialized", "未准备"},
                        {"Ready", "Ready"},
                        {"ready ", "ready "},
                        {"running", "running"}};
  for (const auto& c : cases) EXPECT_EQ(text::runtime_readiness_text(c.word), c.shown) << c.word;
}

TEST(RuntimeStateText, KnownWordsAreTranslatedOthersShownAsWritten) {
  // The two sets are separate. "ready" has a translation as a readiness word but passes through
  // here unchanged.
  const Case cases[] = {{"", "—"},
                        {"starting", "启动中"},
                        {"stopped", "未运行"},
                        {"running", "运行中"},
                        {"backoff", "正在重启"},
                        {"Running", "Running"},
                        {"ready", "ready"}};
  for (const auto& c : cases) EXPECT_EQ(text::runtime_state_text(c.word), c.shown) << c.word;
}

}  // namespace
