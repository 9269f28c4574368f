#include "feedback/HovexNumberFeeder.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <netdb.h>
#include <arpa/inet.h>

#include "platform/link/CommLink.h"
#include "feedback/FeedbackDisplay.h"
#include "feedback/LaunchWords.h"
#include "core/Log.h"
#include "core/Messages.h"
#include "core/Round.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"

namespace kelvane {
namespace {

constexpr std::uint8_t kRound = 130;
constexpr std::uint8_t kReady = 1;
constexpr std::uint8_t kQuitting = 7;

const char* const kConfigCorrupt =
    "Error #50!\nThe configuration file is corrupted, please run\nConfigurator and re-create it.";
const char* const kSerialFailed = "Warning: Connection Error #101!\nPress 'c' on the keyboard to connect.";
const char* const kTcpFailed = "Warning: Connection Error #102!\nPress 'c' on the keyboard to connect.";

SettingsFile& gameCfg() { return SettingsFile::instance(keys::kGameCfg); }

// Whether the host name's first IPv4 address reads as the loopback address.
bool resolvesToLoopback(const std::string& host)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
    char dotted[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr, dotted, sizeof dotted);
    freeaddrinfo(found);
    return std::strncmp(dotted, "127.0.0.1", 9) == 0;
}

float normalised(std::uint8_t b) { return static_cast<float>(b) / 255.f; }

} // namespace

HovexNumberFeeder::~HovexNumberFeeder()
{
    if (link_ && connected_) sendToHost(kRound, kQuitting);
    disconnect();
}

void HovexNumberFeeder::applyLaunchArguments(const char* const* words, int count)
{
    applyLaunchWords(words, count, gameCfg());
}

void HovexNumberFeeder::connect()
{
    if (connected_) disconnect();
    const SettingsFile& cfg = gameCfg();
    if (keys::eegSource.read(cfg) != "hovex") {
        showMessage(kConfigCorrupt);
        return;
    }
    const std::string file = keys::hovexDatafile.read(cfg);
    if (!file.empty()) {
        loadPlayback(file);
        return;
    }
    if (playingBack_) {
        playback_.clear();
        playingBack_ = false;
    }
    link_ = CommObject();
    legacy_ = keys::legacyCompat.read(cfg);
    reportedDown_ = false;
    const unsigned port = keys::commPort.read(cfg);
    if (port != 0) connectSerial(port);
    else connectTcp();
}

void HovexNumberFeeder::loadPlayback(const std::string& file)
{
    if (!playback_.load(file)) {
        logPrint("Hovex: Cannot play back %s\n", file.c_str());
        connected_ = false;
        return;
    }
    logPrint("Hovex: Playing back %s (%zu records)\n", file.c_str(), playback_.size() / 2);
    playingBack_ = true;
    connected_ = true;
}

void HovexNumberFeeder::connectSerial(unsigned port)
{
    char name[32];
    std::snprintf(name, sizeof name, "COM%u", port);
    logPrint("Connecting with comm port: %s\n", name);
    if (CommConnect(link_, "serial", name, legacy_ ? 9600 : 115200, kCommFramed) != 0) {
        showMessage(kSerialFailed);
        disconnect();
        return;
    }
    CommSetLegacy(link_, legacy_ ? 1 : 0, 0);
    if (started_ && !legacy_) sendToHost(kRound, kReady);
    CommCommDTR(link_, 1);
    CommCommRTS(link_, 1);
    connected_ = true;
}

void HovexNumberFeeder::connectTcp()
{
    CommSetOptions(link_, kCommOptionNoDelay);
    std::string host = keys::hostname.read(gameCfg());
    if (host.empty()) host = "localhost";
    unsigned flags = kCommFramed;
    if (resolvesToLoopback(host)) flags |= kCommLocalPeer;
    // The link takes 16 bits; a larger number is cut, as ever, but visibly.
    const std::uint32_t setting = keys::port.read(gameCfg());
    const auto port = static_cast<std::uint16_t>(setting);
    if (setting != port) logPrint("Hovex: port %u does not fit 16 bits; using %u.\n", setting, unsigned{port});
    if (CommConnect(link_, "ethernet", host.c_str(), port, flags) != 0) {
        logPrint("Hovex: Connection failure (%s:%d, %d)\n", host.c_str(), port, flags);
        showMessage(kTcpFailed);
        disconnect();
        return;
    }
    logPrint("Hovex: Connected (%s:%d, %d)\n", host.c_str(), port, flags);
    connected_ = true;
    if (started_ && !legacy_) sendToHost(kRound, kReady);
}

void HovexNumberFeeder::disconnect()
{
    if (link_) {
        CommCommDTR(link_, 0);
        CommCommRTS(link_, 0);
        CommDisconnect(link_);
        CommObjectFree(link_);
        link_ = nullptr;
    }
    connected_ = false;
}

bool HovexNumberFeeder::isConnected() const
{
    return connected_ && !playingBack_ && link_ && CommLinkUp(link_);
}

void HovexNumberFeeder::start()
{
    started_ = true;
    if (connected_ && link_ && !playingBack_ && !legacy_) sendToHost(kRound, kReady);
}

void HovexNumberFeeder::pump()
{
    if (!connected_) return;
    if (playingBack_) {
        if (started_ && playback_.loaded()) handleCommand(playback_.next());
        return;
    }
    pumpLive();
}

void HovexNumberFeeder::pumpLive()
{
    int taken = 0;
    while (link_ && CommLinkUp(link_) && taken < kMaxMessagesPerPump && CommMessageCheck(link_, -1)) {
        const int n = CommReceiveMessage(link_, -1, message_, sizeof message_);
        if (n == 0) continue;
        ++taken;
        decodeHostMessage(message_, static_cast<std::size_t>(n), legacy_, channelThreshold_, *this);
    }
    if (link_ && !CommLinkUp(link_) && !reportedDown_) {
        reportedDown_ = true;
        logPrint("Hovex: Connection lost\n");
    }
}

void HovexNumberFeeder::sendToHost(std::uint8_t code, std::uint8_t value)
{
    std::uint8_t buffer[100];
    CommBuildMessage(link_, buffer, sizeof buffer, code, value, 0, 0);
    CommSendMessage(link_, buffer, 0);
}

void HovexNumberFeeder::handleCommand(std::uint16_t command)
{
    const std::uint8_t code = static_cast<std::uint8_t>(command >> 8);
    const std::uint8_t b = static_cast<std::uint8_t>(command & 0xFF);
    if (textMode_ == 2) {
        if (b == 0) textMode_ = 0;
        else if (nameText_.size() < kMaxNameLength) nameText_.push_back(static_cast<char>(b));
        return;
    }
    const bool blue = colourMode() == 1;
    switch (code) {
    case 0:
        if (b == 0) requestRoundStart(false);
        break;
    case 128:
        if (b == 48) {
            if (!nameText_.empty() && hostEvents().resultsTitle) hostEvents().resultsTitle("Results for " + nameText_);
            nameText_.clear();
        } else if (b >= 1 && b <= 50) {
            nameText_.clear();
        } else {
            textMode_ = 2;
        }
        break;
    case 130:
        if (b == 1 || b == 3) requestRoundStart(true);
        else if (b == 2 || b == 4) endRound();
        else if (b == 7) requestQuit();
        else if (b == 9) setColourMode(1);
        else if (b == 10) setColourMode(0);
        break;
    case 145: ++rewardCount; break;
    case 160: purpleValue.put(normalised(b)); break;
    case 161: if (blue) targetValue.put(normalised(b)); break;
    case 162: if (!blue) targetValue.put(normalised(b)); break;
    case 163: yellowValue.put(normalised(b)); break;
    case 168: purpleThreshold.put(normalised(b)); break;
    case 169: if (blue) targetThreshold.put(normalised(b)); break;
    case 170: if (!blue) targetThreshold.put(normalised(b)); break;
    case 171: yellowThreshold.put(normalised(b)); break;
    default: break;
    }
}

void HovexNumberFeeder::windowOrder(bool topmost)
{
    if (hostEvents().windowOrder) hostEvents().windowOrder(topmost);
}

// Non-finite floats from the host would poison the mixer and the nitro
// timer; they are dropped.
void HovexNumberFeeder::masterVolume(float volume)
{
    if (std::isfinite(volume) && hostEvents().masterVolume) hostEvents().masterVolume(volume);
}

void HovexNumberFeeder::soundVolume(const char* sound, float volume)
{
    if (std::isfinite(volume) && hostEvents().soundVolume) hostEvents().soundVolume(sound, volume);
}

void HovexNumberFeeder::nitroLimit(float seconds)
{
    if (std::isfinite(seconds)) nitroTimeLimit = seconds;
}

std::unique_ptr<NumberFeeder> createNumberFeeder(const char* const* words, int count)
{
    auto feeder = std::make_unique<HovexNumberFeeder>();
    feeder->applyLaunchArguments(words, count);
    feeder->connect();
    return feeder;
}

} // namespace kelvane
