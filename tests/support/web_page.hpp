#pragma once

#include <map>
#include <optional>
#include <string>

namespace test_support {

// What a browser would get from a page on this computer.
struct WebPage {
  long status = 0;
  std::string body;
};

// GET, or POST of an HTML form (application/x-www-form-urlencoded); none when nothing answered.
std::optional<WebPage> open_page(const std::string& url);
std::optional<WebPage> submit_form(const std::string& url,
                                   const std::map<std::string, std::string>& fields);

}  // namespace test_support
