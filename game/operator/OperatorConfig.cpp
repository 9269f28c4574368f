/*
 * Decides whether the operator server may start with a given configuration. The start check rests
 * on the loopback test: an address that other computers could reach is accepted only together with
 * a token.
 */
#include "game/operator/OperatorConfig.h"

#include <arpa/inet.h>

#include <cstring>

namespace kelvane {

// Only "localhost" and numeric addresses are recognised. Any other host name, even one that
// resolves to this machine, returns false and so needs a token.
bool isLoopbackAddress(const std::string& address)
{
    if (address == "localhost") return true;
    in_addr v4{};
    if (inet_pton(AF_INET, address.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, address.c_str(), &v6) == 1) return std::memcmp(&v6, &in6addr_loopback, sizeof v6) == 0;
    return false;
}

std::string configProblem(const OperatorConfig& config)
{
    if (config.bind.empty()) return "operator_bind is empty";
    // Port 0 passes, since it asks for any free port.
    if (config.port > 65535) return "operator_port " + std::to_string(config.port) + " is not a TCP port";
    if (!isLoopbackAddress(config.bind) && config.token.empty())
        return "operator_bind " + config.bind + " is reachable from other computers, and operator_token is empty";
    return {};
}

} // namespace kelvane
