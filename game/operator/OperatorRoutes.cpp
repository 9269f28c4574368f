/*
 * Turns a parsed request into a response without touching a socket. Each request passes the same
 * gates in order: token (401), Host name (403), path (404), method (405), and only then is the
 * content asked for through the callbacks given at construction. The object does not change after
 * construction and handle takes no lock, so callbacks reached from several server threads must do
 * their own locking.
 */
#include "game/operator/OperatorRoutes.h"

#include <algorithm>
#include <cctype>

namespace kelvane {
namespace {

// Builds the plain-text answers; the content type is the default of OperatorResponse, and a
// newline is added to the body.
OperatorResponse text(int status, std::string body)
{
    OperatorResponse r;
    r.status = status;
    r.body = std::move(body);
    r.body += '\n';
    return r;
}

bool equalsIgnoringCase(const std::string& a, const std::string& b)
{
    // The sizes are compared first because this form of std::equal reads as many characters from b
    // as a has. The lambda takes unsigned char since tolower is undefined for negative values,
    // which bytes above 127 would be in a signed char.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

struct Path {
    const char* path;
    const char* allow; // the methods it takes, for 405's Allow header
};
// handle reads the first letter of the allow text to pick the method rule: 'P' means POST only,
// anything else GET and HEAD. A path added here also needs its own branch in handle, or it falls
// into the last one and sets a mark.
constexpr Path kPaths[] = {
    {"/", "GET, HEAD"},
    {"/status.json", "GET, HEAD"},
    {"/frame.jpg", "GET, HEAD"},
    {"/mark", "POST"},
};

} // namespace

// The scheme is matched in any case and must be followed by a space or tab: "bearer  abc " gives
// "abc", while "Bearerabc" gives an empty string.
std::string bearerToken(const std::string& authorization)
{
    const std::string scheme = "bearer";
    // Demanding more characters than the scheme has makes the read of authorization[begin] below
    // valid.
    if (authorization.size() <= scheme.size() || !equalsIgnoringCase(authorization.substr(0, scheme.size()), scheme))
        return {};
    std::size_t begin = scheme.size();
    if (authorization[begin] != ' ' && authorization[begin] != '\t') return {};
    while (begin < authorization.size() && (authorization[begin] == ' ' || authorization[begin] == '\t')) ++begin;
    // If only blanks follow the scheme, begin has already reached the end and the result is empty,
    // which authorised takes as no token.
    std::size_t end = authorization.size();
    while (end > begin && (authorization[end - 1] == ' ' || authorization[end - 1] == '\t')) --end;
    return authorization.substr(begin, end - begin);
}

bool sameSecret(const std::string& a, const std::string& b)
{
    const std::size_t n = std::max(a.size(), b.size());
    // A difference in length is recorded at the start, because the shorter text is padded with
    // zero bytes below and would otherwise equal a longer one that ends in real zero bytes.
    unsigned char diff = a.size() == b.size() ? 0 : 1;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        // Differences are gathered with OR and the loop has no early exit, so its number of rounds
        // depends on the longer length alone.
        diff |= static_cast<unsigned char>(x ^ y);
    }
    return diff == 0;
}

// IPv6 names keep their brackets, because the colons inside them would otherwise be taken for the
// start of the port. Without a colon, find returns npos and substr keeps the whole text, so
// "localhost" and "localhost:8080" give the same name.
std::string hostName(const std::string& hostHeader)
{
    if (!hostHeader.empty() && hostHeader[0] == '[') {
        const std::size_t close = hostHeader.find(']');
        return close == std::string::npos ? hostHeader : hostHeader.substr(0, close + 1);
    }
    return hostHeader.substr(0, hostHeader.find(':'));
}

OperatorRoutes::OperatorRoutes(OperatorAccess access, OperatorContent content, std::string page)
    : access_(std::move(access)), content_(std::move(content)), page_(std::move(page))
{
}

// Either form is enough: a wrong ?token= does not rule out a correct Authorization header in the
// same request.
bool OperatorRoutes::authorised(const OperatorRequest& request) const
{
    if (access_.token.empty()) return true;
    if (request.hasTokenParam && sameSecret(request.tokenParam, access_.token)) return true;
    const std::string bearer = bearerToken(request.authorization);
    return !bearer.empty() && sameSecret(bearer, access_.token);
}

// The list counts only when no token is set. A request without a Host header passes. Entries must
// be written as hostName returns them, without a port and with brackets around IPv6, or they will
// not match.
bool OperatorRoutes::hostAllowed(const std::string& hostHeader) const
{
    if (!access_.token.empty() || hostHeader.empty()) return true;
    const std::string name = hostName(hostHeader);
    return std::any_of(access_.hosts.begin(), access_.hosts.end(),
                       [&](const std::string& h) { return equalsIgnoringCase(h, name); });
}

OperatorResponse OperatorRoutes::handle(const OperatorRequest& request) const
{
    // Being first, this check gives a caller without the token the same 401 for each path,
    // existing or not.
    if (!authorised(request)) {
        OperatorResponse r = text(401, "401 Unauthorized: this page needs its token (?token=... or Authorization: Bearer ...)");
        r.headers.emplace_back("WWW-Authenticate", "Bearer realm=\"kelvane\"");
        return r;
    }
    if (!hostAllowed(request.host)) return text(403, "403 Forbidden: not a name of this computer's loopback address");

    // The match is exact, so "/mark/" is not "/mark" and ends in 404.
    const Path* path = nullptr;
    for (const Path& p : kPaths)
        if (request.path == p.path) path = &p;
    if (!path) return text(404, "404 Not Found: the operator page has /, /status.json, /frame.jpg and /mark");

    // HEAD takes the same way as GET and gets the same body; nothing here removes it.
    const bool get = request.method == "GET" || request.method == "HEAD";
    if (path->allow[0] == 'P' ? request.method != "POST" : !get) {
        OperatorResponse r = text(405, std::string("405 Method Not Allowed: ") + path->path + " takes " + path->allow);
        r.headers.emplace_back("Allow", path->allow);
        return r;
    }

    OperatorResponse r;
    // The page polls the same status address again and again, and a stored copy would show old
    // figures as current.
    r.headers.emplace_back("Cache-Control", "no-store");
    if (request.path == "/") {
        r.contentType = "text/html; charset=utf-8";
        r.body = page_;
        // The page is self-contained; nothing else may run in or frame it.
        r.headers.emplace_back("Content-Security-Policy",
                               "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; "
                               "img-src 'self'; connect-src 'self'; frame-ancestors 'none'");
    } else if (request.path == "/status.json") {
        r.contentType = "application/json";
        r.body = content_.status ? content_.status() : std::string("{}\n");
    } else if (request.path == "/frame.jpg") {
        // The shared pointer keeps this picture alive while it is copied into the body, even if
        // its producer moves on to another. A callback that is not set and one that returns null
        // both lead to the 503.
        const auto jpeg = content_.frame ? content_.frame() : nullptr;
        if (!jpeg) {
            OperatorResponse none = text(503, "503 Service Unavailable: no picture yet");
            none.headers.emplace_back("Retry-After", "1");
            return none;
        }
        r.contentType = "image/jpeg";
        r.body = *jpeg;
    } else {
        // The path is known, but without a callback there is no record to mark, so the answer is
        // 404 rather than a success that did nothing.
        if (!content_.mark) return text(404, "404 Not Found: no session record is being written, so there is nothing to mark");
        // A form on another site can post here too; a browser names that site in Origin.
        if (access_.token.empty() && !request.origin.empty() && request.origin != "http://" + request.host)
            return text(403, "403 Forbidden: a mark comes only from the operator page itself");
        content_.mark();
        r.contentType = "application/json";
        r.body = "{\"marked\":true}\n";
    }
    return r;
}

} // namespace kelvane
