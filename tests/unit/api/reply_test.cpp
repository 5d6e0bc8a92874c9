/*
 * Checks how raw HTTP reply bytes become a status and a body, and how the text of a token file
 * becomes a token. The tables pin down the edges: a damaged status line gives status 0, a broken
 * chunk ends decoding but keeps what came before, and an unusable length counts as none. Only a
 * reply without a complete head end is an error.
 */
#include "api/reply.hpp"

#include <gtest/gtest.h>

#include "api/token.hpp"

namespace api {
namespace {

TEST(ParseReply, StatusAndBody) {
  struct Case {
    std::string bytes;
    std::uint16_t status;
    std::string body;
  };
  // 70000 does not fit the 16-bit status, so it reads as 0 and the body is still kept. The header
  // written as transfer-encoding:chunked, in lower case and without a space, is not recognised
  // here, so its chunk framing stays in the body.
  const Case cases[] = {
      {"HTTP/1.1 204 No Content\r\n\r\n", 204, ""},
      {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}", 200, "{}"},
      {"HTTP/1.1 OK\r\n\r\n", 0, ""},
      {"HTTP/1.1 70000 Big\r\n\r\nx", 0, "x"},
      {"HTTP/1.1\r\n\r\n", 0, ""},
      {"  HTTP/1.1   404\r\n\r\nbody\r\n\r\nmore", 404, "body\r\n\r\nmore"},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", 200,
       "hello"},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;x=1\r\nhello\r\n0\r\n\r\n", 200,
       "hello"},
      {"HTTP/1.1 200 OK\r\ntransfer-encoding:chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", 200,
       "5\r\nhello\r\n0\r\n\r\n"},
  };
  for (const auto& c : cases) {
    auto parsed = parse_reply(c.bytes);
    ASSERT_TRUE(parsed.has_value()) << c.bytes;
    EXPECT_EQ(parsed->status, c.status) << c.bytes;
    EXPECT_EQ(parsed->body, c.body) << c.bytes;
  }
}

TEST(ParseReply, WithoutHeadEndIsUnrecognised) {
  for (const char* bytes : {"", "HTT", "HTTP/1.1 200 OK\r\n\r", "HTTP/1.1 200 OK\n\n{}"}) {
    auto parsed = parse_reply(bytes);
    ASSERT_FALSE(parsed.has_value()) << bytes;
    EXPECT_EQ(parsed.error(), ApiError::make("io", "后台服务返回的内容无法识别，请稍后重试。"));
  }
}

TEST(DecodeChunked, StopsAtTheFirstMalformedPiece) {
  struct Case {
    std::string body;
    std::string decoded;
  };
  // Sizes are hexadecimal: "a" announces 10 bytes, only 5 follow, and the chunk is dropped whole.
  // The two bytes after a chunk are skipped unchecked, which is why "XY" does not stop decoding.
  // ffffffffffffffff is the largest 64-bit value, so adding it to an offset would wrap, and
  // 10000000000000000 is one more than 64 bits can hold.
  const Case cases[] = {
      {"5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n", "hello world"},
      {"a\r\nhello", ""},
      {"5\r\nhello", "hello"},
      {"5\r\nhelloXY3\r\nabc\r\n0\r\n\r\n", "helloabc"},
      {"+3\r\nabc\r\n", "abc"},
      {"-3\r\nabc\r\n", ""},
      {"3\r\nabc\r\nzz\r\nmore\r\n", "abc"},
      {" 3 ;ext\r\nabc\r\n0\r\n", "abc"},
      {"ffffffffffffffff\r\nabc", ""},
      {"10000000000000000\r\nabc", ""},
      {"\xff\r\nabc", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_chunked(c.body), c.decoded) << c.body;
}

TEST(AnnouncedBodyLength, ReadFromTheHeadUnlessChunked) {
  struct Case {
    std::string head;
    std::optional<std::uint64_t> length;
  };
  // Here the header name matches in any case, but only as a whole name, so X-Content-Length does
  // not count. A negative or overflowing number gives no length, and chunked wins over a length
  // that is also present.
  const Case cases[] = {
      {"HTTP/1.1 200 OK\r\nContent-Length: 42", 42},
      {"HTTP/1.1 200 OK\r\ncontent-length:7 \r\nX: y", 7},
      {"HTTP/1.1 200 OK\r\nContent-Length: 104857600", 104857600},
      {"HTTP/1.1 200 OK\r\nContent-Length: -1", std::nullopt},
      {"HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999", std::nullopt},
      {"HTTP/1.1 200 OK\r\nX-Content-Length: 5", std::nullopt},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Length: 5", std::nullopt},
      {"HTTP/1.1 200 OK", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(announced_body_length(c.head), c.length) << c.head;
}

TEST(TokenText, TrimmedAndRefusedWhenItCouldSplitTheHead) {
  EXPECT_EQ(token_from_file_text("abc123\n"), "abc123");
  EXPECT_EQ(token_from_file_text("\t abc123 \r\n"), "abc123");
  // Letters outside ASCII are accepted, so the refusals below are about particular characters and
  // invalid UTF-8, not about every high byte.
  EXPECT_EQ(token_from_file_text("令牌abc"), "令牌abc");
  // Unicode controls, separators and invisible format characters, inside the token.
  for (const char* text :
       {"", " \n\t", "abc 123", "abc\r\nX-Evil: 1", "ab\x01", "\xff\xfe", "ab\u0085cd",
        "ab\u00A0cd", "ab\u2028cd", "ab\u2029cd", "ab\u3000cd", "ab\u200Bcd", "ab\u009Fcd"}) {
    EXPECT_FALSE(token_from_file_text(text).has_value()) << text;
  }
}

}  // namespace
}  // namespace api
