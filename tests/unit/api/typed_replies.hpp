#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "api/error.hpp"

namespace api_test {

// What every operation answers when the core's reply has the wrong shape.
inline const api::ApiError kDecode =
    api::ApiError::make("decode", "后台服务返回的内容无法识别，请稍后重试。");

// Each typed operation on a reply: true when it decodes.
struct TypedCase {
  const char* name;
  std::function<bool()> call;
  const char* reply;
  bool decodes;
};

// An operation as a TypedCase call; a failure must be the decode error.
template <class F>
std::function<bool()> typed(F f) {
  return [f] {
    auto result = f();
    if (!result) {
      EXPECT_EQ(result.error(), kDecode);
    }
    return result.has_value();
  };
}

}  // namespace api_test
