#include "text/masking.hpp"

#include <gtest/gtest.h>

#include "text/value_texts.hpp"

namespace {

// Each credential form the app can meet, alone and inside other words.
TEST(JsonValueText, HidesEveryStringThatCarriesACredential) {
  struct Case {
    std::string_view text;
    std::string_view shown;
  } cases[] = {
      {"hlv_cap_abc123", "(已隐藏)"},
      {"session hlv_ses_x", "(已隐藏)"},
      {"device token is hlv_dev_Z9-_ here", "(已隐藏)"},
      {"Authorization: Bearer eyJhbGci", "(已隐藏)"},
      {"-----BEGIN OPENSSH PRIVATE KEY-----\nb3Blbn", "(已隐藏)"},
      {"-----BEGIN CERTIFICATE-----", "(已隐藏)"},
      {"bearer lower-case is a word", "bearer lower-case is a word"},
      {"BEARER x", "BEARER x"},
      {"HLV_CAP_upper", "HLV_CAP_upper"},
      {"-----BEGINNING-----", "-----BEGINNING-----"},
      {"hlv_other_prefix", "hlv_other_prefix"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text::json_value_text(api::Json(c.text)), c.shown) << c.text;
  }
}

TEST(MaskSecrets, ReplacesOnlyTheCredentialsInALongerText) {
  struct Case {
    std::string_view text;
    std::string_view masked;
  } cases[] = {
      {"curl -H 'Authorization: Bearer abc.def' https://x",
       "curl -H 'Authorization: Bearer (已隐藏)' https://x"},
      {"url=https://h.example/hlv_cap_S3cr3t-_x/mcp ok", "url=https://h.example/(已隐藏)/mcp ok"},
      {"a hlv_ses_1 b hlv_dev_2", "a (已隐藏) b (已隐藏)"},
      {"key:\n-----BEGIN RSA PRIVATE KEY-----\nMIIE\n-----END RSA PRIVATE KEY-----\ndone",
       "key:\n(已隐藏)\ndone"},
      {"cut off -----BEGIN PRIVATE KEY-----\nMIIE", "cut off (已隐藏)"},
      {"nothing secret here", "nothing secret here"},
      {"Bearer a.b~c+/d==, rest", "Bearer (已隐藏), rest"},
      {"Bearer ", "Bearer (已隐藏)"},
  };
  for (const auto& c : cases) EXPECT_EQ(text::mask_secrets(c.text), c.masked) << c.text;
}

TEST(MaskSecrets, HidesTheUserInfoAndSecretParametersOfAddresses) {
  struct Case {
    std::string_view text;
    std::string_view masked;
  } cases[] = {
      {"https://user:tok@host/mcp?api_key=abc", "https://(已隐藏)@host/mcp?api_key=(已隐藏)"},
      {"https://ghp_T0ken@github.com/o/r.git", "https://(已隐藏)@github.com/o/r.git"},
      {"wss://a:p@ss@h:8443/x", "wss://(已隐藏)@h:8443/x"},
      {"https://h/x?q=git&access_token=t1;Session=s#id_token=t2&page=2",
       "https://h/x?q=git&access_token=(已隐藏);Session=(已隐藏)#id_token=(已隐藏)&page=2"},
      {"https://h/s3?X-Amz-Signature=f00&X-Amz-Date=1&password=",
       "https://h/s3?X-Amz-Signature=(已隐藏)&X-Amz-Date=1&password="},
      {"run \"https://u:p@h/?key=k\" then http://h2/@me?q=1",
       "run \"https://(已隐藏)@h/?key=(已隐藏)\" then http://h2/@me?q=1"},
      {"{\"url\":\"https://h/m?token=abc\",\"n\":1}",
       "{\"url\":\"https://h/m?token=(已隐藏)\",\"n\":1}"},
      {"https://h/hlv_cap_S3cr3t/mcp?apikey=z", "https://h/(已隐藏)/mcp?apikey=(已隐藏)"},
      {"write to user@example.com", "write to user@example.com"},
      {"https://example.com/docs?page=2#intro", "https://example.com/docs?page=2#intro"},
      // A user-info ends at the first "/", "?" or "#".
      {"https://h.example?to=a@b.example", "https://h.example?to=a@b.example"},
      {"https://h.example#a@b", "https://h.example#a@b"},
      {"curl 'https://oapi.example/gettoken?appkey=k1&appsecret=s1'",
       "curl 'https://oapi.example/gettoken?appkey=(已隐藏)&appsecret=(已隐藏)'"},
      // A path parameter is read as a query parameter is.
      {"https://h.example/app;jsessionid=A1B2?q=1",
       "https://h.example/app;jsessionid=(已隐藏)?q=1"},
      {"https://h.example/a;v=1;token=t/b;page=2/c?q=1",
       "https://h.example/a;v=1;token=(已隐藏)/b;page=2/c?q=1"},
  };
  for (const auto& c : cases) EXPECT_EQ(text::mask_secrets(c.text), c.masked) << c.text;
}

// Names are read by words, split at every character that is not an ASCII letter or digit (after
// reading %XX escapes), between letters and digits and at each change of case. A word is secret
// when it is a credential word or a known joining of one ("appkey", "refreshtoken", "jsessionid");
// a credential word inside another word ("keyword", "author", "monkey") is no credential.
TEST(MaskSecrets, HidesParametersNamedByACredentialWordAndNoOthers) {
  struct Case {
    std::string_view name;
    bool hidden;
  } cases[] = {
      {"key", true},
      {"token", true},
      {"secret", true},
      {"pass", true},
      {"password", true},
      {"passwd", true},
      {"pwd", true},
      {"passphrase", true},
      {"auth", true},
      {"authorization", true},
      {"credential", true},
      {"credentials", true},
      {"sig", true},
      {"signature", true},
      {"Session", true},
      {"sessionid", true},
      {"session_id", true},
      {"sessionId", true},
      {"apikey", true},
      {"APIKEY", true},
      {"api_key", true},
      {"apiKey", true},
      {"x-api-key", true},
      {"accesstoken", true},
      {"access_token", true},
      {"accessToken", true},
      {"authtoken", true},
      {"private_key", true},
      {"refreshToken", true},
      {"client_secret", true},
      {"X-Amz-Signature", true},
      {"X-Amz-Credential", true},
      {"AWSAccessKeyId", true},
      {"oauth.token", true},
      // Joined into one word.
      {"appkey", true},
      {"appsecret", true},
      {"clientsecret", true},
      {"secretkey", true},
      {"accesskey", true},
      {"privatekey", true},
      {"refreshtoken", true},
      {"apitoken", true},
      {"sessiontoken", true},
      {"userpassword", true},
      {"idtoken", true},
      {"oauthtoken", true},
      {"bearertoken", true},
      {"masterkey", true},
      // Session cookies and short credential words.
      {"JSESSIONID", true},
      {"PHPSESSID", true},
      {"sessid", true},
      {"jwt", true},
      {"passcode", true},
      // The last capital of an acronym, and a capital after a digit, begin a word.
      {"APIToken", true},
      {"XMLToken", true},
      {"oauth2Token", true},
      {"AWS4Key", true},
      // Brackets, plain or escaped.
      {"user[password]", true},
      {"data[api_key]", true},
      {"auth%5Btoken%5D", true},
      {"user%5bpassword%5d", true},
      {"keyword", false},
      {"author", false},
      {"design", false},
      {"passage", false},
      {"monkey", false},
      {"donkey", false},
      {"turkey", false},
      {"hockey", false},
      {"page", false},
      {"max_tokens", false},
      {"sigma", false},
      {"tokenizer", false},
      {"keys", false},
      {"pinned", false},
      {"state", false},
      {"code", false},
  };
  for (const auto& c : cases) {
    const std::string address = "https://h.example/p?" + std::string(c.name) + "=v1&q=v2";
    const std::string kept = c.hidden ? "=(已隐藏)&q=v2" : "=v1&q=v2";
    EXPECT_EQ(text::mask_secrets(address), "https://h.example/p?" + std::string(c.name) + kept)
        << c.name;
  }
}

TEST(MaskMcpAddress, HidesTheSecretPartAndKeepsTheRest) {
  struct Case {
    std::string_view address;
    std::string_view masked;
  } cases[] = {
      {"https://r.halvane.app/hlv_cap_Ab3-_9z/mcp",
       "https://r.halvane.app/hlv_cap_••••••••••••/mcp"},
      {"https://r.halvane.app/u/hlv_cap_Ab3", "https://r.halvane.app/u/hlv_cap_••••••••••••"},
      {"https://r.halvane.app/hlv_cap_a?x=hlv_cap_b",
       "https://r.halvane.app/hlv_cap_••••••••••••?x=hlv_cap_b"},
      // Without the prefix there is no telling which piece is secret.
      {"https://r.halvane.app/S3cr3tT0ken/mcp/", "••••••••••••"},
      {"https://r.halvane.app/S3cr3tT0ken", "••••••••••••"},
      {"", "••••••••••••"},
  };
  for (const auto& c : cases) EXPECT_EQ(text::mask_mcp_address(c.address), c.masked) << c.address;
}

}  // namespace
