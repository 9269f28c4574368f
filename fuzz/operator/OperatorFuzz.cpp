// The operator page's own request handling: the access rules (token, Host,
// Origin), the routing, the Authorization header and the JSON strings.
// Input: lines "method, path, Host, Origin, Authorization, ?token (a leading
// '?' marks it present), the configured token", the rest a text for the JSON.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/operator/OperatorRoutes.h"
#include "game/operator/StatusJson.h"

using namespace kelvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> fields;
    std::size_t at = 0;
    while (fields.size() < 7) {
        const std::size_t nl = input.find('\n', at);
        fields.push_back(input.substr(at, nl == std::string::npos ? std::string::npos : nl - at));
        at = nl == std::string::npos ? input.size() : nl + 1;
    }
    const std::string rest = input.substr(at);

    OperatorRequest r;
    r.method = fields[0];
    r.path = fields[1];
    r.host = fields[2];
    r.origin = fields[3];
    r.authorization = fields[4];
    r.hasTokenParam = !fields[5].empty() && fields[5][0] == '?';
    if (r.hasTokenParam) r.tokenParam = fields[5].substr(1);
    const std::string& token = fields[6];

    int marks = 0;
    OperatorContent content;
    content.status = [] { return std::string("{}"); };
    content.frame = [] { return std::make_shared<const std::string>("jpeg"); };
    content.mark = [&] { ++marks; };
    OperatorRoutes routes({token, {"127.0.0.1", "localhost", "[::1]"}}, content, "page");
    const OperatorResponse res = routes.handle(r);

    switch (res.status) {
    case 200: case 401: case 403: case 404: case 405: case 503: break;
    default: std::abort();
    }
    const bool tokenGiven = (r.hasTokenParam && r.tokenParam == token) || (!bearerToken(r.authorization).empty() &&
                                                                          bearerToken(r.authorization) == token);
    if (!token.empty() && !tokenGiven && res.status != 401) std::abort();
    if (marks != (res.status == 200 && r.path == "/mark" ? 1 : 0)) std::abort();
    if (res.status == 200 && r.path != "/" && r.path != "/status.json" && r.path != "/frame.jpg" && r.path != "/mark")
        std::abort();

    // A JSON string never carries a raw control character and always ends where it began.
    const std::string json = jsonString(rest);
    if (json.size() < 2 || json.front() != '"' || json.back() != '"') std::abort();
    for (std::size_t i = 1; i + 1 < json.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(json[i]);
        if (c < 0x20 || c == 0x7F) std::abort();
        if (c == '"' && json[i - 1] != '\\') std::abort();
        if (c == '\\') ++i; // the escaped character
    }
    // Escaping what came out again changes only quotes and backslashes: the bytes are already UTF-8.
    return 0;
}
