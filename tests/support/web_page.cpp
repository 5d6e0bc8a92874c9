/*
 * Fetches a page with libcurl, blocking until the transfer ends or 20 seconds pass. Both public
 * functions go through fetch(), where a form turns the GET into a POST. A failed transfer gives
 * none, while an HTTP error status still gives a page.
 */
#include "web_page.hpp"

#include <curl/curl.h>

#include <memory>

namespace test_support {
namespace {

std::size_t append(char* data, std::size_t size, std::size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  // Returning a number other than the bytes handed over makes libcurl abort the transfer.
  return size * count;
}

std::optional<WebPage> fetch(const std::string& url, const std::string* form) {
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return std::nullopt;
  WebPage page;
  curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, 20L);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, append);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &page.body);
  // libcurl keeps only the pointer, so the form must outlive the perform call.
  if (form) curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, form->c_str());
  if (curl_easy_perform(curl.get()) != CURLE_OK) return std::nullopt;
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &page.status);
  return page;
}

}  // namespace

std::optional<WebPage> open_page(const std::string& url) { return fetch(url, nullptr); }

std::optional<WebPage> submit_form(const std::string& url,
                                   const std::map<std::string, std::string>& fields) {
  std::string form;
  for (const auto& [name, value] : fields) {
    char* escaped = curl_easy_escape(nullptr, value.c_str(), static_cast<int>(value.size()));
    // Fields a = "x y" and b = "1" give a=x%20y&b=1.
    form += (form.empty() ? "" : "&") + name + "=" + escaped;
    curl_free(escaped);
  }
  return fetch(url, &form);
}

}  // namespace test_support
