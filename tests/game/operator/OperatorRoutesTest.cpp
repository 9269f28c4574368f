/*
 * Checks the request rules without a socket: a test fills an OperatorRequest by hand, passes it to
 * OperatorRoutes::handle and compares the status, headers, body or content type that comes back.
 * The content behind the routes is a set of small lambdas, so the expected reply is known in
 * advance and marks can be counted. A large table covers how host, origin, token, path and method
 * interact. The remaining tests cover missing content, header parsing and which bind addresses may
 * go without a token.
 */
#include "game/operator/OperatorConfig.h"
#include "game/operator/OperatorRoutes.h"

#include <gtest/gtest.h>

namespace kelvane {
namespace {

// Without withMark the mark function stays empty, which is how the routes learn that there is
// nothing to mark. The counter is captured as a plain pointer, so it must outlive the routes that
// hold this content.
OperatorContent content(bool withMark, int* marks = nullptr)
{
    OperatorContent c;
    c.status = [] { return std::string("{\"ok\":1}\n"); };
    c.frame = [] { return std::make_shared<const std::string>("JPEG"); };
    if (withMark) c.mark = [marks] { if (marks) ++*marks; };
    return c;
}

// The IPv6 entry keeps its brackets because hostName leaves them on: "[::1]:8080" becomes "[::1]".
const std::vector<std::string> kHosts = {"127.0.0.1", "localhost", "[::1]"};

// An empty token means that none is configured. A null tokenParam is a missing query parameter,
// while "" is one given without a value; with a token configured both must end in 401.
struct Case {
    const char* what;
    const char* token; // configured
    const char* method;
    const char* path;
    const char* host;
    const char* tokenParam;  // nullptr: none
    const char* authorization;
    const char* origin;
    int status;
};

TEST(OperatorRoutes, AnswersEachRequestAsItsRulesSay)
{
    const Case cases[] = {
        {"page", "", "GET", "/", "127.0.0.1:8080", nullptr, "", "", 200},
        {"page by HEAD", "", "HEAD", "/", "localhost:8080", nullptr, "", "", 200},
        {"status", "", "GET", "/status.json", "127.0.0.1:8080", nullptr, "", "", 200},
        {"picture", "", "GET", "/frame.jpg", "[::1]:8080", nullptr, "", "", 200},
        {"mark", "", "POST", "/mark", "127.0.0.1:8080", nullptr, "", "http://127.0.0.1:8080", 200},
        {"mark without Origin (a script)", "", "POST", "/mark", "127.0.0.1:8080", nullptr, "", "", 200},
        {"unknown path", "", "GET", "/admin", "127.0.0.1:8080", nullptr, "", "", 404},
        {"path with a trailing part", "", "GET", "/status.json/x", "127.0.0.1", nullptr, "", "", 404},
        {"POST to the status", "", "POST", "/status.json", "127.0.0.1", nullptr, "", "", 405},
        {"DELETE to the page", "", "DELETE", "/", "127.0.0.1", nullptr, "", "", 405},
        {"GET of the mark", "", "GET", "/mark", "127.0.0.1", nullptr, "", "", 405},
        {"a name that points here from elsewhere", "", "GET", "/status.json", "evil.example:8080", nullptr, "", "", 403},
        {"a mark posted by another site", "", "POST", "/mark", "127.0.0.1:8080", nullptr, "", "http://evil.example", 403},
        {"no Host (HTTP/1.0)", "", "GET", "/status.json", "", nullptr, "", "", 200},
        {"token: none given", "s3cret", "GET", "/status.json", "10.0.0.5:8080", nullptr, "", "", 401},
        {"token: none given, unknown path", "s3cret", "GET", "/admin", "10.0.0.5:8080", nullptr, "", "", 401},
        {"token: wrong", "s3cret", "GET", "/", "10.0.0.5:8080", "s3creT", "", "", 401},
        {"token: a prefix", "s3cret", "GET", "/", "10.0.0.5:8080", "s3cre", "", "", 401},
        {"token: empty", "s3cret", "GET", "/", "10.0.0.5:8080", "", "", "", 401},
        {"token: in the query", "s3cret", "GET", "/status.json", "10.0.0.5:8080", "s3cret", "", "", 200},
        {"token: as Bearer", "s3cret", "GET", "/frame.jpg", "10.0.0.5:8080", nullptr, "Bearer s3cret", "", 200},
        {"token: bearer in small letters", "s3cret", "GET", "/", "therapist-pc:8080", nullptr, "bearer  s3cret ", "", 200},
        {"token: Basic is not Bearer", "s3cret", "GET", "/", "10.0.0.5:8080", nullptr, "Basic s3cret", "", 401},
        {"token: right, then 405", "s3cret", "PUT", "/", "10.0.0.5:8080", "s3cret", "", "", 405},
        {"token: a mark from anywhere holding it", "s3cret", "POST", "/mark", "10.0.0.5:8080", "s3cret", "", "http://x", 200},
    };
    for (const Case& c : cases) {
        // Counter and routes are new for each row, so a mark in one row cannot be counted in
        // another.
        int marks = 0;
        OperatorRoutes routes({c.token, kHosts}, content(true, &marks), "<html>page</html>");
        OperatorRequest r;
        r.method = c.method;
        r.path = c.path;
        r.host = c.host;
        r.origin = c.origin;
        r.authorization = c.authorization;
        r.hasTokenParam = c.tokenParam != nullptr;
        // Building a std::string from a null pointer is undefined, so absence travels in the flag
        // alone.
        if (c.tokenParam) r.tokenParam = c.tokenParam;
        const OperatorResponse res = routes.handle(r);
        EXPECT_EQ(res.status, c.status) << c.what << ": " << res.body;
        const bool isMark = std::string(c.path) == "/mark" && std::string(c.method) == "POST";
        // A refused mark must not reach the callback: the row with a foreign Origin expects 403
        // and a count of 0.
        EXPECT_EQ(marks, isMark && c.status == 200 ? 1 : 0) << c.what;
        if (c.status == 401) {
            // ASSERT ends the test here, since headers[0] below needs at least one element. Only
            // the first header is looked at, so its position matters.
            ASSERT_FALSE(res.headers.empty()) << c.what;
            EXPECT_EQ(res.headers[0].first, "WWW-Authenticate") << c.what;
            EXPECT_EQ(res.body.find("<html>"), std::string::npos) << c.what;
        }
        if (c.status == 405) {
            ASSERT_FALSE(res.headers.empty()) << c.what;
            EXPECT_EQ(res.headers[0].first, "Allow") << c.what;
        }
    }
}

TEST(OperatorRoutes, ServesTheContentItIsGiven)
{
    OperatorRoutes routes({"", kHosts}, content(true), "<html>page</html>");
    OperatorRequest r;
    r.method = "GET";
    r.path = "/";
    EXPECT_EQ(routes.handle(r).body, "<html>page</html>");
    EXPECT_EQ(routes.handle(r).contentType, "text/html; charset=utf-8");
    r.path = "/status.json";
    EXPECT_EQ(routes.handle(r).body, "{\"ok\":1}\n");
    EXPECT_EQ(routes.handle(r).contentType, "application/json");
    r.path = "/frame.jpg";
    EXPECT_EQ(routes.handle(r).body, "JPEG");
    EXPECT_EQ(routes.handle(r).contentType, "image/jpeg");
}

TEST(OperatorRoutes, WithoutASessionRecordTheMarkIsNotFound)
{
    // The expected status is 404 and not 405: with an empty mark function the path itself counts
    // as absent.
    OperatorRoutes routes({"", kHosts}, content(false), "");
    OperatorRequest r;
    r.method = "POST";
    r.path = "/mark";
    EXPECT_EQ(routes.handle(r).status, 404);
}

TEST(OperatorRoutes, BeforeTheFirstPictureTheFrameIsUnavailable)
{
    OperatorContent c = content(false);
    // A null pointer, not an empty string, says that there is no picture yet.
    c.frame = [] { return std::shared_ptr<const std::string>(); };
    OperatorRoutes routes({"", kHosts}, c, "");
    OperatorRequest r;
    r.method = "GET";
    r.path = "/frame.jpg";
    const OperatorResponse res = routes.handle(r);
    EXPECT_EQ(res.status, 503);
    EXPECT_NE(res.contentType, "image/jpeg");
}

TEST(OperatorRoutes, ReadsHeaderPieces)
{
    // The scheme matches in any case but needs white space after it. Blanks around the token go
    // and those inside stay, so "BEARER  a b " gives "a b". An empty result stands for no usable
    // token.
    const std::pair<const char*, const char*> bearers[] = {
        {"Bearer abc", "abc"}, {"bearer\tabc\t", "abc"}, {"BEARER  a b ", "a b"}, {"Bearerabc", ""},
        {"Bearer", ""},        {"Bearer ", ""},          {"Basic abc", ""},      {"", ""},
    };
    for (const auto& [header, token] : bearers) EXPECT_EQ(bearerToken(header), token) << header;
    // In "[::1" the closing bracket is missing; it comes back whole, without its last colon being
    // taken for the start of a port.
    const std::pair<const char*, const char*> hosts[] = {
        {"127.0.0.1:80", "127.0.0.1"}, {"localhost", "localhost"}, {"[::1]:8080", "[::1]"}, {"[::1", "[::1"}, {"", ""},
    };
    for (const auto& [header, name] : hosts) EXPECT_EQ(hostName(header), name) << header;
    EXPECT_TRUE(sameSecret("abc", "abc"));
    EXPECT_FALSE(sameSecret("abc", "abd"));
    EXPECT_FALSE(sameSecret("abc", "abcd"));
    EXPECT_FALSE(sameSecret("", "a"));
    // The explicit length keeps the NUL inside the string. A comparison that stopped there would
    // take these two for equal.
    EXPECT_FALSE(sameSecret(std::string("a\0b", 3), "a"));
}

TEST(OperatorConfig, OnlyLoopbackGoesWithoutAToken)
{
    const std::pair<const char*, bool> addresses[] = {
        {"127.0.0.1", true}, {"127.1.2.3", true}, {"localhost", true},  {"::1", true},
        {"0.0.0.0", false},  {"::", false},       {"192.168.1.20", false}, {"128.0.0.1", false},
        {"therapist-pc", false}, {"", false},
    };
    for (const auto& [address, loopback] : addresses) EXPECT_EQ(isLoopbackAddress(address), loopback) << address;

    OperatorConfig c;
    EXPECT_EQ(configProblem(c), "");
    c.bind = "0.0.0.0";
    EXPECT_NE(configProblem(c).find("operator_token is empty"), std::string::npos);
    c.token = "t";
    EXPECT_EQ(configProblem(c), "");
    // Ports end at 65535. The token is set by now, so the port is the only thing left to complain
    // about.
    c.port = 70000;
    EXPECT_NE(configProblem(c), "");
}

} // namespace
} // namespace kelvane
