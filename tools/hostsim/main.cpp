// kelvane-hostsim: a stand-in for the neurofeedback host. Listens on TCP or
// opens a serial device, plays a session (the built-in default or a
// script), prints what the game sends back as "recv CODE VALUE", and exits
// 0 once the session has ended and the game has said goodbye. With --osc it
// plays no session of its own but passes on what an OSC sender says.

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/link/Channel.h"
#include "platform/link/CommLink.h"
#include "tools/hostsim/OscBridge.h"
#include "tools/hostsim/OscSocket.h"
#include "tools/hostsim/Outputs.h"
#include "tools/hostsim/Session.h"
#include "tools/hostsim/SessionRunner.h"

using namespace kelvane;
using namespace kelvane::hostsim;
using Clock = std::chrono::steady_clock;

namespace {

// Exit statuses of the process. A script that cannot be read or parsed counts as kUsage, and a
// recording that cannot be written as kLinkFailed.
enum Exit {
    kDone = 0,
    kUsage = 2,
    kLinkFailed = 3,   // could not listen, open or accept, or the game left early
    kNoGoodbye = 4,    // the session ended but the game never said goodbye
};

// Seconds the game has to answer a quit with its goodbye, in a played session and in the bridge
// alike.
constexpr double kGoodbyeTimeout = 15.0;

const char* const kUsageText =
    "usage: kelvane-hostsim (--listen HOST:PORT | --serial PATH | --record FILE) [options]\n"
    "       kelvane-hostsim --osc HOST:PORT [--listen HOST:PORT | --serial PATH] [--legacy]\n"
    "A stand-in for the neurofeedback host: plays a session to the game Kelvane and\n"
    "prints what the game sends back as \"recv CODE VALUE\".\n"
    "\n"
    "  --listen HOST:PORT   wait for the game on TCP (PORT 0 picks one; printed on stderr)\n"
    "  --serial PATH        talk over a serial device (a pseudo-terminal in tests)\n"
    "  --legacy             the legacy protocol generation (code and one byte)\n"
    "  --script FILE        play FILE instead of the default session (docs/host-link.md)\n"
    "  --target high|low|wander   hold the target channel above or below its threshold\n"
    "  --record FILE        also write the session as a playback file; alone, without\n"
    "                       a link, writes it at once from session time\n"
    "  --rounds N --round-seconds S --pause-seconds S --rate HZ --seed N --name TEXT\n"
    "  --legacy-start-delay S   seconds before the first start in legacy mode (5)\n"
    "  --accept-timeout S   give up when no game connects within S seconds (120)\n"
    "  --osc HOST:PORT      a bridge instead of a session: OSC messages on that UDP\n"
    "                       address become host messages (docs/host-link.md); the\n"
    "                       game is awaited on --listen (default 127.0.0.1:5510)\n"
    "  --help, --version    show this text or the version and exit\n";

// What parseArgs read from the command line. A text left empty means the option was not given, and
// main picks the kind of run from that.
struct Args {
    std::string listen, serial, script, record, osc;
    bool legacy = false;
    double acceptTimeout = 120.0;
    SessionOptions session;
};

// Takes the whole text or nothing: "20x" fails because strtod stops before its end. The range test
// is written as a negated "inside" so that NaN, which fails both comparisons, is refused too. On
// failure `out` keeps its value.
bool number(const char* text, double lo, double hi, double& out)
{
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (!text[0] || *end || !(v >= lo && v <= hi)) return false;
    out = v;
    return true;
}

// False, with the reason in `error`, when the arguments make no run.
bool parseArgs(int argc, char** argv, Args& a, std::string& error)
{
    // An option that takes a value must stand both here and in the chain below. One that is only
    // listed here would be accepted and then ignored.
    static const char* const withValue[] = {"--listen", "--serial", "--script", "--record", "--name", "--target",
                                            "--rounds", "--round-seconds", "--pause-seconds", "--rate", "--seed",
                                            "--legacy-start-delay", "--accept-timeout", "--osc"};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--legacy") {
            a.legacy = true;
            continue;
        }
        bool known = false;
        for (const char* name : withValue) known = known || arg == name;
        if (!known) {
            error = "unknown option " + arg;
            return false;
        }
        if (i + 1 >= argc) {
            error = arg + " needs a value";
            return false;
        }
        // The next argument is the value whatever it looks like, so "--script --legacy" names a
        // script called "--legacy".
        const char* v = argv[++i];
        double d = 0;
        // When number refuses a value, the condition is false and the chain runs on, but no later
        // name matches, so ok stays false for the test below. Whole-number options drop the
        // fraction: --rounds 2.7 plays 2. The upper limit for --seed is the largest 32-bit value,
        // so the cast cannot overflow.
        bool ok = true;
        if (arg == "--listen") a.listen = v;
        else if (arg == "--serial") a.serial = v;
        else if (arg == "--script") a.script = v;
        else if (arg == "--record") a.record = v;
        else if (arg == "--osc") a.osc = v;
        else if (arg == "--name") a.session.traineeName = v;
        else if (arg == "--target") ok = parseTarget(v, a.session.target);
        else if (arg == "--rounds" && (ok = number(v, 0, 1000, d))) a.session.rounds = static_cast<int>(d);
        else if (arg == "--round-seconds" && (ok = number(v, 0.1, 86400, d))) a.session.roundSeconds = d;
        else if (arg == "--pause-seconds" && (ok = number(v, 0, 86400, d))) a.session.pauseSeconds = d;
        else if (arg == "--rate" && (ok = number(v, 1, 1000, d))) a.session.valueRate = d;
        else if (arg == "--seed" && (ok = number(v, 0, 4294967295.0, d))) a.session.seed = static_cast<std::uint32_t>(d);
        else if (arg == "--legacy-start-delay" && (ok = number(v, 0, 3600, d))) a.session.legacyReadyDelay = d;
        else if (arg == "--accept-timeout" && (ok = number(v, 0, 86400, d))) a.acceptTimeout = d;
        if (!ok) {
            error = "bad value for " + arg + ": " + v;
            return false;
        }
    }
    if (!a.osc.empty()) {
        if (!a.script.empty() || !a.record.empty()) {
            error = "--osc plays no session: it takes neither --script nor --record";
            return false;
        }
        // The default address is filled in only when no link was named; with --serial it would
        // make two links and fail the test below.
        if (a.listen.empty() && a.serial.empty()) a.listen = "127.0.0.1:5510";
    }
    // Each bool adds 0 or 1. Exactly one link is a live run or a bridge; none is accepted only
    // with --record, which main relies on when it chooses the offline recording.
    const int links = !a.listen.empty() + !a.serial.empty();
    if (links == 1 || (links == 0 && !a.record.empty())) return true;
    error = links ? "--listen and --serial exclude each other" : "say --listen, --serial or --record";
    return false;
}

// Fills the program from the script or the default session, and prints the reason itself when it
// returns false. With a script the session options still matter, because the runner takes its
// value rate, target and seed from them.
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
        // A record is two bytes, so half the byte count is the number of records.
        std::fprintf(stderr, "hostsim: wrote %zu records to %s\n", recorder.bytes().size() / 2, path.c_str());
        return kDone;
    }
    std::fprintf(stderr, "hostsim: cannot write %s\n", path.c_str());
    return kLinkFailed;
}

// Writes the session without a link or any sleeping: t is a plain counter, and the game is taken
// as ready from the start.
int recordOffline(const Args& a, std::vector<Instruction> program)
{
    Recorder recorder;
    SessionRunner runner(std::move(program), a.session, a.legacy, recorder);
    double t = 0;
    // Half the gap between two values: 0.025 s at 20 per second. Values carry their own due time,
    // so the step hardly shows in the recording; only a WaitReady can move the clock up to the
    // next step.
    const double step = 0.5 / a.session.valueRate;
    while (runner.advance(t, true)) t += step;
    // The runner's clock has passed any wait at the end of the program, so that closing pause
    // counts towards the recording's length.
    recorder.finish(runner.clock());
    return writeRecording(recorder, a.record);
}

// Accepts in short attempts so that the deadline is checked between them. It returns true as soon
// as a game is attached to `link`.
bool attachPeer(CommListener* listener, CommLink* link, double timeoutSeconds)
{
    const auto until = Clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (Clock::now() < until)
        if (CommAccept(listener, link, 200) == 0) return true;
    return false;
}

// Plays the session over a real link and returns the exit status. Once the game is there, a single
// loop advances the runner, reads the game's answers and decides when the run is over.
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
        // The order inside the condition matters: splitHostPort fills host and port before
        // CommListen uses them, and a bad address never gets as far as listening.
        if (!link::splitHostPort(a.listen, host, port) || !(listener = CommListen(host.c_str(), port))) {
            std::fprintf(stderr, "hostsim: cannot listen on %s\n", a.listen.c_str());
            CommObjectFree(link);
            return kLinkFailed;
        }
        // The port is asked of the listener, not taken from the arguments, because port 0 lets the
        // system pick one and the user needs the real number.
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
    // The recorder gets messages only when --record was given. The cast gives both arms a common
    // type, the SessionOutput base.
    SessionOutput& out = a.record.empty() ? static_cast<SessionOutput&>(linkOut) : tee;
    SessionRunner runner(std::move(program), a.session, a.legacy, out);

    // Session time starts here, after the game has connected, so the wait for it uses up none of
    // the session.
    const auto t0 = Clock::now();
    auto now = [&] { return std::chrono::duration<double>(Clock::now() - t0).count(); };
    bool ready = false, goodbye = false, more = true;
    // Session time at which the quit was first seen as sent; negative until then.
    double quitAt = -1;
    int result = kDone;
    std::uint8_t message[1600];
    for (;;) {
        const double t = now();
        // A legacy game never says it is ready, so with the default delay it counts as ready 5 s
        // into the session.
        const bool gameReady = ready || (a.legacy && t >= a.session.legacyReadyDelay);
        if (more) more = runner.advance(t, gameReady);
        if (runner.quitSent() && quitAt < 0) quitAt = t;
        // Empties the link before the state tests below, so a goodbye that arrives just before the
        // game closes the link is still seen. A message shorter than two bytes has no code and
        // value to print and is skipped.
        while (CommMessageCheck(link, 0)) {
            const int n = CommReceiveMessage(link, -1, message, sizeof message);
            if (n < 2) continue;
            std::printf("recv %u %u\n", message[0], message[1]);
            std::fflush(stdout);
            if (message[0] == kRoundCode && message[1] == 1) ready = true;
            if (message[0] == kRoundCode && message[1] == 7) goodbye = true;
        }
        // Success needs both the goodbye and the end of the program. This stands before the link
        // test, since a game that has said goodbye may already have closed its end.
        if (goodbye && !more) break;
        if (!CommLinkUp(link)) {
            if (goodbye && !more) break;
            // Only a listener can take the game back, and only while neither side has ended the
            // session. Session time runs on during the wait, so after a return the next advance
            // plays at once whatever fell due meanwhile.
            if (listener && !goodbye && !runner.quitSent()) {
                // The game went away (or reconnects with its C key): wait for it again.
                std::fprintf(stderr, "hostsim: game disconnected, waiting\n");
                CommDisconnect(link);
                if (attachPeer(listener, link, a.acceptTimeout)) {
                    std::fprintf(stderr, "hostsim: game connected\n");
                    continue;
                }
            }
            // The status tells how far the session got: after a quit only the goodbye is missing,
            // before it the game left early.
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
        // The limit applies once the program has ended, but counts from the quit: sent at 300 s,
        // it runs out after 315 s. A program that ends without a quit leaves quitAt negative, so
        // the loop goes on until the game says goodbye or the link drops.
        if (!more && quitAt >= 0 && t - quitAt > kGoodbyeTimeout) {
            std::fprintf(stderr, "hostsim: no goodbye from the game\n");
            result = kNoGoodbye;
            break;
        }
        // Waits briefly for a message so that the loop does not spin. The result is not needed,
        // because the next pass reads whatever came.
        CommMessageCheck(link, 5);
    }
    // The recording is written after a failed run too, up to the point the runner reached. A write
    // error replaces whatever result the run had.
    if (!a.record.empty()) {
        recorder.finish(runner.clock());
        if (writeRecording(recorder, a.record) != kDone) result = kLinkFailed;
    }
    CommObjectFree(link);
    CommListenerFree(listener);
    if (result == kDone) std::fprintf(stderr, "hostsim: session complete\n");
    return result;
}


// The handler does no more than set this flag, since little else is allowed inside a signal
// handler; volatile sig_atomic_t is the type meant for it. The loop in runOsc looks at the flag on
// each pass.
volatile std::sig_atomic_t stopRequested = 0;
void requestStop(int) { stopRequested = 1; }

// Opens the game's end of the link: a serial device, or a listener to
// accept the game on.
bool openGameLink(const Args& a, CommLink* link, CommListener*& listener)
{
    // On the serial path `listener` stays null, and runOsc takes that as a link that is already
    // connected. On failure the caller still owns `link` and frees it.
    if (!a.serial.empty()) {
        if (CommConnect(link, "serial", a.serial.c_str(), a.legacy ? 9600 : 115200, kCommFramed) != 0) {
            std::fprintf(stderr, "hostsim: cannot open %s\n", a.serial.c_str());
            return false;
        }
        std::fprintf(stderr, "hostsim: serial %s open\n", a.serial.c_str());
        return true;
    }
    std::string host;
    std::uint16_t port = 0;
    if (!link::splitHostPort(a.listen, host, port) || !(listener = CommListen(host.c_str(), port))) {
        std::fprintf(stderr, "hostsim: cannot listen on %s\n", a.listen.c_str());
        return false;
    }
    std::fprintf(stderr, "hostsim: listening %s:%u\n", host.c_str(), CommListenerPort(listener));
    return true;
}

// The OSC bridge: reads OSC, passes what it understood to the game (the
// newest of each value while the game is away), until /kelvane/quit has
// been answered by the game's goodbye, or a signal.
int runOsc(const Args& a)
{
    OscSocket osc;
    std::string error;
    if (!osc.open(a.osc, error)) {
        std::fprintf(stderr, "hostsim: osc: cannot open %s\n", error.c_str());
        return kLinkFailed;
    }
    CommLink* link = CommObject();
    CommListener* listener = nullptr;
    if (!openGameLink(a, link, listener)) {
        CommObjectFree(link);
        return kLinkFailed;
    }
    std::fprintf(stderr, "hostsim: osc: listening %s, port %u\n", a.osc.c_str(), osc.port());
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);

    LinkOutput out(link, a.legacy);
    HostFrameQueue queue;
    // A serial device counts as connected from the start, while a listener has yet to accept its
    // game.
    bool connected = listener == nullptr, quitAsked = false, goodbye = false;
    float lastValue[8] = {};
    bool haveValue[8] = {};
    if (connected) CommSetLegacy(link, a.legacy ? 1 : 0, 0);
    const auto t0 = Clock::now();
    auto now = [&] { return std::chrono::duration<double>(Clock::now() - t0).count(); };
    // Frames go into the queue and not straight to the link, because OSC may arrive while no game
    // is connected. The main loop sends them.
    const OscSocket::Sink sink = [&](const OscTranslation& t) {
        for (const HostFrame& f : t.frames) {
            queue.push(f);
            // What the last value of each channel was, for the summary.
            for (int i = 0; f.code >= 160 && f.code < 168 && i < f.count && f.code - 160 + i < 8; ++i) {
                // Frame codes 160 to 167 name the first channel and the words follow on from it:
                // code 161 with a count of 2 sets channels 1 and 2. The copy turns the payload
                // bits back into a float.
                float v;
                std::memcpy(&v, &f.words[static_cast<std::size_t>(i)], sizeof v);
                lastValue[f.code - 160 + i] = v;
                haveValue[f.code - 160 + i] = true;
            }
        }
        // Once a quit has been asked for it stays so, even when later packets carry none.
        quitAsked = quitAsked || t.quit;
    };
    const OscSocket::Report report = [](const std::string& line) {
        std::fprintf(stderr, "hostsim: osc: %s\n", line.c_str());
    };
    std::uint8_t message[1600];
    double goodbyeDeadline = -1;
    while (!stopRequested) {
        // Tries without waiting, so that OSC is still read while the game is away.
        if (!connected && CommAccept(listener, link, 0) == 0) {
            connected = true;
            queue.gameConnected();
            CommSetLegacy(link, a.legacy ? 1 : 0, 0);
            std::fprintf(stderr, "hostsim: game connected\n");
        }
        // This is the loop's pause as well as its input, and it runs whether or not a game is
        // connected.
        osc.receive(5, 4096, sink, report);
        if (connected) {
            for (const HostFrame& f : queue.take()) out.frame(now(), f);
            while (CommMessageCheck(link, 0)) {
                const int n = CommReceiveMessage(link, -1, message, sizeof message);
                if (n < 2) continue;
                std::printf("recv %u %u\n", message[0], message[1]);
                std::fflush(stdout);
                if (message[0] == kRoundCode && message[1] == 7) goodbye = true;
            }
            // Set once, and only while connected: a quit asked for while the game is away starts
            // its 15 s when the game connects, as it could not have answered before.
            if (quitAsked && goodbyeDeadline < 0) goodbyeDeadline = now() + kGoodbyeTimeout;
            // A goodbye alone does not end the bridge; without a quit it goes on and waits for the
            // next game.
            if (goodbye && quitAsked) break;
            if (!CommLinkUp(link)) {
                if (!listener) {
                    std::fprintf(stderr, "hostsim: serial link lost\n");
                    break;
                }
                std::fprintf(stderr, "hostsim: game disconnected, waiting\n");
                CommDisconnect(link);
                connected = false;
                // A goodbye belongs to the connection it came on. Kept, it would let a later quit
                // end the bridge before the next game had answered.
                goodbye = false;
            }
        }
        // Stands outside the connected block, so the deadline also ends the wait when the game
        // drops the link after the quit.
        if (goodbyeDeadline >= 0 && now() > goodbyeDeadline) {
            std::fprintf(stderr, "hostsim: no goodbye from the game\n");
            break;
        }
    }
    const OscCounts& c = osc.counts();
    std::fprintf(stderr, "hostsim: osc: %zu messages, %zu unknown, %zu malformed, %zu commands dropped\n", c.messages,
                 c.unknown, c.malformed, queue.dropped());
    std::string values;
    for (int ch = 0; ch < 8; ++ch)
        if (haveValue[ch]) values += " " + std::to_string(ch) + "=" + std::to_string(lastValue[ch]);
    std::fprintf(stderr, "hostsim: osc: last values%s\n", values.empty() ? " none" : values.c_str());
    CommObjectFree(link);
    CommListenerFree(listener);
    // Stopping by signal is a normal end of the bridge and gives kDone, even without a goodbye.
    return goodbye || stopRequested ? kDone : kNoGoodbye;
}

} // namespace

int main(int argc, char** argv)
{
    // Looks through all arguments before parseArgs does, so help and version work even beside
    // options that would be refused.
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help")) {
            std::fputs(kUsageText, stdout);
            return kDone;
        }
        if (!std::strcmp(argv[i], "--version")) {
            std::printf("kelvane-hostsim %s\n", KELVANE_VERSION);
            return kDone;
        }
    }
    Args args;
    std::string error;
    if (!parseArgs(argc, argv, args, error)) {
        std::fprintf(stderr, "kelvane-hostsim: %s (try --help)\n", error.c_str());
        return kUsage;
    }
    // The bridge branches off before a program is loaded, since its messages come from OSC alone.
    if (!args.osc.empty()) return runOsc(args);
    std::vector<Instruction> program;
    if (!loadProgram(args, program)) return kUsage;
    // No link at this point means that --record was given, as parseArgs refuses the arguments
    // otherwise.
    if (args.listen.empty() && args.serial.empty()) return recordOffline(args, std::move(program));
    return runLive(args, std::move(program));
}
