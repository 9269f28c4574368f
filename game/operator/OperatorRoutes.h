#pragma once
// What the operator page answers, apart from any socket: the request as the
// HTTP library parsed it in, the response out. Access rules first (token,
// Host), then the four paths. The server and the fuzz target both call it.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kelvane {

struct OperatorRequest {
    std::string method;
    std::string path;
    std::string host;          // the Host header; empty when absent
    std::string origin;        // the Origin header; empty when absent
    std::string authorization; // the Authorization header; empty when absent
    bool hasTokenParam = false;
    std::string tokenParam;    // ?token=
};

struct OperatorResponse {
    int status = 200;
    std::string contentType = "text/plain; charset=utf-8";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

struct OperatorContent {
    std::function<std::string()> status;                      // /status.json
    std::function<std::shared_ptr<const std::string>()> frame; // /frame.jpg; null: no picture yet
    std::function<void()> mark;                               // POST /mark; empty: no session record
};

struct OperatorAccess {
    // Required on every request when not empty, as "Authorization: Bearer T" or "?token=T".
    std::string token;
    // Without a token, the Host names a browser may have used to reach us:
    // a page of another site that made its name point at 127.0.0.1 is refused.
    std::vector<std::string> hosts;
};

// The Bearer token of an Authorization header, or empty.
std::string bearerToken(const std::string& authorization);

// Equal texts, in a time that does not depend on where they first differ.
bool sameSecret(const std::string& a, const std::string& b);

// The Host header without its port ("[::1]:8080" gives "[::1]").
std::string hostName(const std::string& hostHeader);

class OperatorRoutes {
public:
    OperatorRoutes(OperatorAccess access, OperatorContent content, std::string page);

    OperatorResponse handle(const OperatorRequest& request) const;

private:
    bool authorised(const OperatorRequest& request) const;
    bool hostAllowed(const std::string& hostHeader) const;

    OperatorAccess access_;
    OperatorContent content_;
    std::string page_;
};

} // namespace kelvane
