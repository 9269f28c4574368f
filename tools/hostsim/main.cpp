// kelvane-hostsim: a stand-in for the neurofeedback host. Listens on TCP or
// opens a serial device, plays a session (the built-in default or a
// script), prints what the game sends back as "recv CODE VALUE", and exits
// 0 once the session has ended and the game has said goodbye.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/link/Channel.h"
#include "platform/link/CommLink.h"
#include "hostsim/Outputs.h"
#include "hostsim/Session.h"
#include "hostsim/SessionRunner.h"

using namespace kelvane;
using namespace kelvane::hostsim;
using Clock = std::chrono::steady_clock;

namespace {

enum Exit {
    kDone = 0,
    kUsage = 2,
    kLinkFailed = 3,   // could not listen, open or accept, or the game left early
    kNoGoodbye = 4,    // the session ended but the game never said goodbye
};

constexpr double kGoodbyeTimeout = 15.0;

const char* const kUsageText =
    "usage: kelvane-hostsim (--listen HOST:PORT | --serial PATH | --record FILE) [options]\n"
    "  --listen HOST:PORT   wait for the game on TCP (PORT 0 picks one; printed on stderr)\n"
    "  --serial PATH        talk over a serial device (a pseudo-terminal in tests)\n"
    "  --legacy             the legacy protocol generation (code and one byte)\n"
    "  --script FILE        play FILE instead of the default session (docs/host-link.md)\n"
    "  --target high|low|wander   hold the target channel above or below its threshold\n"
    "  --record FILE        also write the session as a playback file; alone, without\n"
    "                       a link, writes it at once from session time\n"
    "  --rounds N --round-seconds S --pause-seconds S --rate HZ --seed N --name TEXT\n"
    "  --legacy-start-delay S   seconds before the first start in legacy mode (5)\n"
    "  --accept-timeout S   give up when no game connects within S seconds (120)\n";

struct Args {
    std::string listen, serial, script, record;
    bool legacy = false;
    double acceptTimeout = 120.0;
    SessionOptions session;
};

bool number(const char* text, double lo, double hi, double& out)
{
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (!text[0] || *end || !(v >= lo && v <= hi)) return false;
    out = v;
    return true;
}

bool parseArgs(int argc, char** argv, Args& a)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        auto value = [&]() -> const char* { return hasValue ? argv[++i] : nullptr; };
        double d = 0;
        if (arg == "--legacy") a.legacy = true;
        else if (arg == "--listen" && hasValue) a.listen = value();
        else if (arg == "--serial" && hasValue) a.serial = value();
        else if (arg == "--script" && hasValue) a.script = value();
        else if (arg == "--record" && hasValue) a.record = value();
        else if (arg == "--name" && hasValue) a.session.traineeName = value();
        else if (arg == "--target" && hasValue) {
            if (!parseTarget(value(), a.session.target)) return false;
        } else if (arg == "--rounds" && hasValue && number(value(), 0, 1000, d)) a.session.rounds = static_cast<int>(d);
        else if (arg == "--round-seconds" && hasValue && number(value(), 0.1, 86400, d)) a.session.roundSeconds = d;
        else if (arg == "--pause-seconds" && hasValue && number(value(), 0, 86400, d)) a.session.pauseSeconds = d;
        else if (arg == "--rate" && hasValue && number(value(), 1, 1000, d)) a.session.valueRate = d;
        else if (arg == "--seed" && hasValue && number(value(), 0, 4294967295.0, d)) a.session.seed = static_cast<std::uint32_t>(d);
        else if (arg == "--legacy-start-delay" && hasValue && number(value(), 0, 3600, d)) a.session.legacyReadyDelay = d;
        else if (arg == "--accept-timeout" && hasValue && number(value(), 0, 86400, d)) a.acceptTimeout = d;
        else return false;
    }
    const int links = !a.listen.empty() + !a.serial.empty();
    return links == 1 || (links == 0 && !a.record.empty());
}

bool loadProgram(const Args& a, std::vector<Instruction>& program)
{
    if (a.script.empty()) {
        program = defaultSession(a.session);
        return true;
    }
    std::ifstream in(a.script, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "hostsim: cannot read %s\n", a.script.c_str());
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    if (!parseScript(text.str(), program, error)) {
        std::fprintf(stderr, "hostsim: %s: %s\n", a.script.c_str(), error.c_str());
        return false;
    }
    return true;
}

int writeRecording(const Recorder& recorder, const std::string& path)
{
    if (recorder.write(path)) {
        std::fprintf(stderr, "hostsim: wrote %zu records to %s\n", recorder.bytes().size() / 2, path.c_str());
        return kDone;
    }
    std::fprintf(stderr, "hostsim: cannot write %s\n", path.c_str());
    return kLinkFailed;
}

int recordOffline(const Args& a, std::vector<Instruction> program)
{
    Recorder recorder;
    SessionRunner runner(std::move(program), a.session, a.legacy, recorder);
    double t = 0;
    const double step = 0.5 / a.session.valueRate;
    while (runner.advance(t, true)) t += step;
    recorder.finish(runner.clock());
    return writeRecording(recorder, a.record);
}

bool attachPeer(CommListener* listener, CommLink* link, double timeoutSeconds)
{
    const auto until = Clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (Clock::now() < until)
        if (CommAccept(listener, link, 200) == 0) return true;
    return false;
}

int runLive(const Args& a, std::vector<Instruction> program)
{
    CommLink* link = CommObject();
    CommListener* listener = nullptr;
    if (!a.serial.empty()) {
        if (CommConnect(link, "serial", a.serial.c_str(), a.legacy ? 9600 : 115200, kCommFramed) != 0) {
            std::fprintf(stderr, "hostsim: cannot open %s\n", a.serial.c_str());
            CommObjectFree(link);
            return kLinkFailed;
        }
        std::fprintf(stderr, "hostsim: serial %s open\n", a.serial.c_str());
    } else {
        std::string host;
        std::uint16_t port = 0;
        if (!link::splitHostPort(a.listen, host, port) || !(listener = CommListen(host.c_str(), port))) {
            std::fprintf(stderr, "hostsim: cannot listen on %s\n", a.listen.c_str());
            CommObjectFree(link);
            return kLinkFailed;
        }
        std::fprintf(stderr, "hostsim: listening %s:%u\n", host.c_str(), CommListenerPort(listener));
        if (!attachPeer(listener, link, a.acceptTimeout)) {
            std::fprintf(stderr, "hostsim: no game connected\n");
            CommListenerFree(listener);
            CommObjectFree(link);
            return kLinkFailed;
        }
        std::fprintf(stderr, "hostsim: game connected\n");
    }
    CommSetLegacy(link, a.legacy ? 1 : 0, 0);

    LinkOutput linkOut(link, a.legacy);
    Recorder recorder;
    TeeOutput tee(linkOut, recorder);
    SessionOutput& out = a.record.empty() ? static_cast<SessionOutput&>(linkOut) : tee;
    SessionRunner runner(std::move(program), a.session, a.legacy, out);

    const auto t0 = Clock::now();
    auto now = [&] { return std::chrono::duration<double>(Clock::now() - t0).count(); };
    bool ready = false, goodbye = false, more = true;
    double quitAt = -1;
    int result = kDone;
    std::uint8_t message[1600];
    for (;;) {
        const double t = now();
        const bool gameReady = ready || (a.legacy && t >= a.session.legacyReadyDelay);
        if (more) more = runner.advance(t, gameReady);
        if (runner.quitSent() && quitAt < 0) quitAt = t;
        while (CommMessageCheck(link, 0)) {
            const int n = CommReceiveMessage(link, -1, message, sizeof message);
            if (n < 2) continue;
            std::printf("recv %u %u\n", message[0], message[1]);
            std::fflush(stdout);
            if (message[0] == kRoundCode && message[1] == 1) ready = true;
            if (message[0] == kRoundCode && message[1] == 7) goodbye = true;
        }
        if (goodbye && !more) break;
        if (!CommLinkUp(link)) {
            if (goodbye && !more) break;
            if (listener && !goodbye && !runner.quitSent()) {
                // The game went away (or reconnects with its C key): wait for it again.
                std::fprintf(stderr, "hostsim: game disconnected, waiting\n");
                CommDisconnect(link);
                if (attachPeer(listener, link, a.acceptTimeout)) {
                    std::fprintf(stderr, "hostsim: game connected\n");
                    continue;
                }
            }
            if (runner.quitSent()) {
                std::fprintf(stderr, "hostsim: the game left without a goodbye\n");
                result = kNoGoodbye;
            } else {
                std::fprintf(stderr, "hostsim: game left before the session ended\n");
                result = kLinkFailed;
            }
            break;
        }
        if (goodbye && more) {
            std::fprintf(stderr, "hostsim: game quit before the session ended\n");
            result = kLinkFailed;
            break;
        }
        if (!more && quitAt >= 0 && t - quitAt > kGoodbyeTimeout) {
            std::fprintf(stderr, "hostsim: no goodbye from the game\n");
            result = kNoGoodbye;
            break;
        }
        CommMessageCheck(link, 5);
    }
    if (!a.record.empty()) {
        recorder.finish(runner.clock());
        if (writeRecording(recorder, a.record) != kDone) result = kLinkFailed;
    }
    CommObjectFree(link);
    CommListenerFree(listener);
    if (result == kDone) std::fprintf(stderr, "hostsim: session complete\n");
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    Args args;
    if (!parseArgs(argc, argv, args)) {
        std::fputs(kUsageText, stderr);
        return kUsage;
    }
    std::vector<Instruction> program;
    if (!loadProgram(args, program)) return kUsage;
    if (args.listen.empty() && args.serial.empty()) return recordOffline(args, std::move(program));
    return runLive(args, std::move(program));
}
