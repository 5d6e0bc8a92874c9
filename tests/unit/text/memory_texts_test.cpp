// The size line of a memory file: kilobytes to one decimal against a limit, also for a text of a
// few bytes, and bytes alone without a limit.
#include "text/memory_texts.hpp"

#include <gtest/gtest.h>

namespace {

TEST(MemorySizeText, KilobytesAgainstALimitAndBytesWithoutOne) {
  const struct {
    std::uint64_t bytes;
    std::uint64_t max;
    const char* text;
  } cases[] = {
      {1536, 8192, "1.5 / 8 KB"}, {0, 65536, "0.0 / 64 KB"},  {10, 8192, "0.0 / 8 KB"},
      {52, 65536, "0.1 / 64 KB"}, {8192, 8192, "8.0 / 8 KB"}, {8193, 8192, "8.0 / 8 KB"},
      {1536, 0, "1536 字节"},
  };
  for (const auto& c : cases) EXPECT_EQ(text::memory_size_text(c.bytes, c.max), c.text) << c.bytes;
}

}  // namespace
