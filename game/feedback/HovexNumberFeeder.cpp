/*
 * Feeds the game from a live host link or a recording, and turns both into one stream of commands.
 * connect() picks the source from the settings. After that, service() handles link events, and
 * pump() takes either one recorded record or a batch of live messages, which the decoder hands
 * back through this object as its sink. Link events should be served before messages are pumped,
 * so that a demo ends before the host's own data is read. Channel commands end in pending samples,
 * and round commands are submitted to the game.
 */
#include "game/feedback/HovexNumberFeeder.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <netdb.h>
#include <arpa/inet.h>

#include "platform/link/CommLink.h"
#include "game/feedback/LaunchWords.h"
#include "game/core/Log.h"
#include "game/core/Messages.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"
#include "platform/link/LinkSession.h"

namespace kelvane {
namespace {

constexpr std::uint8_t kRound = 130;
constexpr std::uint8_t kReady = 1;
constexpr std::uint8_t kQuitting = 7;

const char* const kConfigCorrupt =
    "Error #50!\nThe configuration file is corrupted, please run\nConfigurator and re-create it.";
const char* const kSerialFailed = "Warning: Connection Error #101!\nPress 'c' on the keyboard to connect.";
const char* const kTcpFailed = "Warning: Connection Error #102!\nPress 'c' on the keyboard to connect.";
const std::string kRecordingUnreadable = "Error: the recording cannot be read:\n";

// Whether the host name's first IPv4 address reads as the loopback address.
bool resolvesToLoopback(const std::string& host)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // A name that cannot be resolved counts as not local.
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
    char dotted[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr, dotted, sizeof dotted);
    freeaddrinfo(found);
    return std::strncmp(dotted, "127.0.0.1", 9) == 0;
}

} // namespace

HovexNumberFeeder::~HovexNumberFeeder()
{
    // The quit notice needs an open session, so it goes out before the close and before
    // disconnect() destroys the session.
    if (session_ && session_->open()) sendToHost(kRound, kQuitting);
    if (session_) session_->close();
    disconnect();
}

void HovexNumberFeeder::applyLaunchArguments(const char* const* words, int count)
{
    applyLaunchWords(words, count, cfg_);
}

// Can be called again as a retry. A wrong source setting stops everything, a recording named in
// the settings comes before the host, and only without one is a live session opened.
void HovexNumberFeeder::connect()
{
    const SettingsFile& cfg = cfg_;
    if (keys::eegSource.read(cfg) != "hovex") {
        disconnect();
        messages_.showMessage(kConfigCorrupt);
        return;
    }
    const std::string file = keys::hovexDatafile.read(cfg);
    if (!file.empty()) {
        disconnect();
        // A recording from the settings is no demo, so a host coming alive does not end it.
        demo_ = false;
        connected_ = loadPlayback(file);
        // Without its recording the game has nothing to show and no host to
        // wait for: said on screen, until a retry (the C key) reads it.
        if (connected_)
            clearLinkMessage();
        else
            showFeederMessage(kRecordingUnreadable + file);
        return;
    }
    // Drops a recording that the settings no longer name. A demo plays on while the link is tried.
    if (playingBack_ && !demo_) {
        playback_.clear();
        playingBack_ = false;
    }
    openSession();
}

// The host the settings name, tried at once; the link's thread goes on
// trying by itself. The outcome arrives through `service`.
void HovexNumberFeeder::openSession()
{
    const SettingsFile& cfg = cfg_;
    legacy_ = keys::legacyCompat.read(cfg);
    link::LinkTarget target;
    const unsigned port = keys::commPort.read(cfg);
    // A nonzero comm port selects the serial link, so the host name is read only when it is 0.
    // Port 3 gives the address COM3, with 9600 for a legacy host and 115200 otherwise.
    if (port != 0) {
        target.transport = link::Transport::Serial;
        target.address = "COM" + std::to_string(port);
        target.param = legacy_ ? 9600 : 115200;
        endpoint_ = target.address;
        flags_ = 0;
    } else {
        target.address = keys::hostname.read(cfg);
        if (target.address.empty()) target.address = "localhost";
        target.localPeer = resolvesToLoopback(target.address);
        // The link takes 16 bits; a larger number is cut, as ever, but visibly.
        const std::uint32_t setting = keys::port.read(cfg);
        // Keeps the low 16 bits, so a setting of 70000 becomes 4464.
        target.param = static_cast<std::uint16_t>(setting);
        if (setting != target.param)
            logPrint("Hovex: port %u does not fit 16 bits; using %u.\n", setting, unsigned{target.param});
        flags_ = kCommFramed | (target.localPeer ? kCommLocalPeer : 0);
        endpoint_ = target.address + ":" + std::to_string(target.param);
    }
    target.legacy = legacy_;
    // Starts from the setting; followGeneration changes it once the host's messages show
    // otherwise, while legacy_ keeps what was configured.
    hostLegacy_ = legacy_;
    // An unchanged target keeps its session object and just tries again; a change in any of the
    // four fields replaces it.
    if (session_ && session_->target().transport == target.transport && session_->target().address == target.address &&
        session_->target().param == target.param && session_->target().legacy == target.legacy) {
        session_->retryNow();
    } else {
        session_ = std::make_unique<link::LinkSession>(target);
        // Covers a session made after start(); start() itself covers one that already exists.
        // Legacy hosts get no greeting.
        if (started_ && !legacy_) session_->setGreeting(kRound, kReady);
    }
    // Means that a source has been chosen, not that the link is up; isConnected() asks the session
    // for that.
    connected_ = true;
}

// A failed load returns before touching playingBack_ or playbackFile_. The log halves the size
// because each record is two bytes.
bool HovexNumberFeeder::loadPlayback(const std::string& file)
{
    if (!playback_.load(file)) {
        logPrint("Hovex: Cannot play back %s\n", file.c_str());
        return false;
    }
    logPrint("Hovex: Playing back %s (%zu records)\n", file.c_str(), playback_.size() / 2);
    playingBack_ = true;
    playbackFile_ = file;
    return true;
}

NumberFeeder::Source HovexNumberFeeder::source() const
{
    if (playingBack_) return {playbackFile_, "playback"};
    return {endpoint_, hostLegacy_ ? "legacy" : "current"};
}

void HovexNumberFeeder::playDemo(const std::string& file)
{
    if (!loadPlayback(file)) return;
    // Only a demo played over a session can be ended by a host. Without one, the flag stays false
    // and the next connect() treats the playback as a recording to drop or reload.
    demo_ = session_ != nullptr;
    connected_ = true;
    clearLinkMessage();
}

void HovexNumberFeeder::disconnect()
{
    session_.reset();
    connected_ = false;
}

// False during playback even if a session is open behind a demo, since what the player sees is not
// coming from the host.
bool HovexNumberFeeder::isConnected() const
{
    return connected_ && !playingBack_ && session_ && session_->open();
}

void HovexNumberFeeder::start()
{
    // Also releases playback: pump() takes no record before this is set.
    started_ = true;
    if (session_ && !hostLegacy_) session_->setGreeting(kRound, kReady);
}

LinkHealth HovexNumberFeeder::linkHealth() const
{
    LinkHealth h;
    // isConnected() is false without a session, so alive() is never called on a null pointer.
    h.connected = isConnected() && session_->alive();
    h.playback = playingBack_;
    h.peer = playingBack_ ? playbackFile_ : endpoint_;
    h.legacy = hostLegacy_;
    h.heard = heard_;
    h.lastArrival = lastArrival_;
    h.drops = drops_;
    h.reconnections = reconnections_;
    return h;
}

void HovexNumberFeeder::service()
{
    // onLinkEvent reads the session's target without a check of its own and relies on this return.
    if (!session_) return;
    events_.clear();
    session_->takeEvents(events_);
    for (const link::LinkEvent& e : events_) onLinkEvent(e);
}

void HovexNumberFeeder::onLinkEvent(const link::LinkEvent& e)
{
    const bool serial = session_->target().transport == link::Transport::Serial;
    switch (e.kind) {
    case link::LinkEventKind::Attempt:
        if (serial) logPrint("Connecting with comm port: %s\n", endpoint_.c_str());
        break;
    case link::LinkEventKind::Opened:
        if (!serial) logPrint("Hovex: Connected (%s, %u)\n", endpoint_.c_str(), flags_);
        if (events()) events()->linkChanged(true);
        break;
    case link::LinkEventKind::Failed:
        if (serial) {
            logPrint("Hovex: Cannot open %s: %s\n", endpoint_.c_str(), e.reason.c_str());
        } else {
            logPrint("Hovex: Connection failure (%s, %u)\n", endpoint_.c_str(), flags_);
            logPrint("Hovex: Connection failure reason: %s\n", e.reason.c_str());
        }
        showLinkMessage();
        break;
    case link::LinkEventKind::Alive:
        // The first Alive finds both counters at 0 and counts nothing. After one loss, 1 > 0 makes
        // the next Alive a reconnection.
        if (drops_ > reconnections_) ++reconnections_;
        // The message goes when the host is heard, not at Opened, when only the connection exists.
        clearLinkMessage();
        if (playingBack_ && demo_) endDemoForHost();
        break;
    case link::LinkEventKind::Restarted:
        logPrint("Hovex: The host has started again\n");
        break;
    case link::LinkEventKind::Lost:
        ++drops_;
        logPrint("Hovex: Connection lost (%s)\n", e.reason.c_str());
        if (events()) events()->linkChanged(false);
        showLinkMessage();
        break;
    }
}

// Nothing of the demo reaches the host's session: not its round, its points,
// a name it was spelling nor its title. Runs before the host's first
// messages are taken, so what the host sends is the session's own.
void HovexNumberFeeder::endDemoForHost()
{
    logPrint("Hovex: The host is here; demo playback ends\n");
    playback_.clear();
    playingBack_ = false;
    demo_ = false;
    // Reward ticks counted from the demo would otherwise be credited to the host's session.
    rewardCount = 0;
    nameText_.clear();
    // A demo cut off in the middle of a name would leave mode 2 on, and the host's first commands
    // would be swallowed as letters.
    textMode_ = 0;
    if (events()) events()->resultsTitle("");
    submit({RoundCommand::LiveSession});
}

// A demo on screen is what the user chose; the message would freeze it.
void HovexNumberFeeder::showLinkMessage()
{
    if (playingBack_) return;
    showFeederMessage(session_->target().transport == link::Transport::Serial ? kSerialFailed : kTcpFailed);
}

void HovexNumberFeeder::showFeederMessage(const std::string& text)
{
    // Remembered so that clearLinkMessage can tell this text from one that another part of the
    // game has put up since.
    linkMessage_ = text;
    messages_.showMessage(linkMessage_);
}

void HovexNumberFeeder::clearLinkMessage()
{
    // Clears the board only while it still shows the feeder's own text, so an unrelated message
    // stays. The remembered text is forgotten either way.
    if (!linkMessage_.empty() && messages_.currentMessage() == linkMessage_) messages_.clearMessage();
    linkMessage_.clear();
}

void HovexNumberFeeder::pump()
{
    if (!connected_) return;
    if (playingBack_) {
        // One record a call, so a recording runs at the pace of the frames.
        if (started_ && playback_.loaded()) handleCommand(playback_.next());
        return;
    }
    pumpLive();
}

void HovexNumberFeeder::pumpLive()
{
    // connected_ alone does not prove a session: playDemo also sets it.
    if (!session_) return;
    taken_.clear();
    session_->takeMessages(taken_, kMaxMessagesPerPump);
    decodeTaken();
}

// Playback moves on one record a frame, in `pump` alone.
std::size_t HovexNumberFeeder::pumpValues()
{
    // Playback is left out because a second call in a frame would make the recording run too fast.
    if (!connected_ || playingBack_ || !session_) return 0;
    taken_.clear();
    const std::size_t n = session_->takeMessages(taken_, kMaxMessagesPerPump, [this](const link::LinkMessage& m) {
        // Lets through only channel data of the generation already followed. Round commands, and
        // any message that would switch generation, are left for pump().
        return m.legacy == hostLegacy_ && carriesChannelsOnly(m.record.data(), m.record.size());
    });
    decodeTaken();
    return n;
}

void HovexNumberFeeder::decodeTaken()
{
    for (const link::LinkMessage& m : taken_) {
        // Switches before decoding, so the very message that shows the new generation is already
        // read in it.
        if (m.legacy != hostLegacy_) followGeneration(m.legacy);
        lastArrival_ = m.arrival;
        heard_ = true;
        noteLongVolumeList(m.record.data(), m.record.size(), m.legacy);
        decodeHostMessage(m.record.data(), m.record.size(), m.legacy, channelThreshold_, *this);
    }
}

// The two generations' frames differ in their sync byte, so the host's is
// known from what it sends; its messages are read as what they are.
void HovexNumberFeeder::followGeneration(bool legacy)
{
    logPrint("Hovex: The host sends %s frames but legacy_compat is %s; following the host\n",
             legacy ? "legacy" : "current", legacy_ ? "on" : "off");
    hostLegacy_ = legacy;
    session_->setLegacyOutput(legacy);
    // openSession() and start() skip the greeting for a legacy host, so one that turns out to be
    // current gets it here.
    if (!legacy && started_) session_->setGreeting(kRound, kReady);
}

// A host that sends more volumes in one list than a list takes would lose
// the rest without a trace (from code 176, the master volume); once a run,
// the log says so and how to send it.
void HovexNumberFeeder::noteLongVolumeList(const std::uint8_t* record, std::size_t size, bool legacy)
{
    const int unread = unreadVolumeEntries(record, size, legacy);
    if (longVolumeListNoted_ || unread == 0) return;
    longVolumeListNoted_ = true;
    const int code = record[0];
    // Code 176 with ten entries leaves two unread, slots 8 and 9, so the master volume is lost.
    // Code 177 with nine leaves only slot 9, and the master volume in slot 8 was read.
    const int firstUnreadSlot = code - 176 + kMaxVolumeEntries;
    const bool masterUnread = firstUnreadSlot <= kMasterVolumeSlot && kMasterVolumeSlot < firstUnreadSlot + unread;
    logPrint("Hovex: A volume list (code %d) of %d entries: only the first %d are read%s\n", code, record[1],
             kMaxVolumeEntries, masterUnread ? "; the master volume in it is ignored (code 184 sets it)" : "");
}

void HovexNumberFeeder::sendToHost(std::uint8_t code, std::uint8_t value)
{
    if (session_) session_->send(code, value);
}

// Takes the code from the high byte and the value from the low one. The order of the tests
// matters: running name text claims the byte first, then channel samples, and only the rest
// reaches the switch.
void HovexNumberFeeder::handleCommand(std::uint16_t command)
{
    const std::uint8_t code = static_cast<std::uint8_t>(command >> 8);
    const std::uint8_t b = static_cast<std::uint8_t>(command & 0xFF);
    if (textMode_ == 2) {
        // A zero byte ends the name. Bytes past the length limit are dropped but still consumed,
        // so they cannot act as commands.
        if (b == 0) textMode_ = 0;
        else if (nameText_.size() < kMaxNameLength) nameText_.push_back(static_cast<char>(b));
        return;
    }
    ChannelSample sample;
    // Both sources meet here: a recorded channel command goes through takeSample just like a
    // sample passed to channel().
    if (channelSampleOf(command, sample)) {
        takeSample(sample);
        return;
    }
    switch (code) {
    // Codes 0 and 128 matter for recordings; the live decoder passes on nothing below 129.
    case 0:
        if (b == 0) submit({RoundCommand::Start});
        break;
    case 128:
        // Byte 48 publishes the collected name as the results title and then empties it; the other
        // bytes from 1 to 50 just empty it. Byte 0 or anything above 50 starts name text, and that
        // opening byte is not part of the name.
        if (b == 48) {
            if (!nameText_.empty() && events()) events()->resultsTitle("Results for " + nameText_);
            nameText_.clear();
        } else if (b >= 1 && b <= 50) {
            nameText_.clear();
        } else {
            textMode_ = 2;
        }
        break;
    case 130:
        if (b == 1 || b == 3) submit({RoundCommand::StartKeepingRace});
        else if (b == 2 || b == 4) submit({RoundCommand::End});
        else if (b == 7) {
            if (events()) events()->hostQuit();
            submit({RoundCommand::Quit});
        }
        else if (b == 9) setColourMode(1);
        else if (b == 10) setColourMode(0);
        break;
    // Counts messages; the byte's value plays no part.
    case 145: ++rewardCount; break;
    default: break;
    }
}

// Name text takes every message's byte while it lasts.
void HovexNumberFeeder::channel(const ChannelSample& s)
{
    // Packs the sample back into a 16-bit command, because handleCommand appends the low byte to
    // the name.
    if (textMode_ == 2) handleCommand(channelRecord(s));
    else takeSample(s);
}

void HovexNumberFeeder::takeSample(const ChannelSample& s)
{
    // All four host channels as they come, for the operator page; the bars
    // take only the ones the colour mode shows.
    if (s.channel >= 0 && s.channel < 4) {
        const auto i = static_cast<std::size_t>(s.channel);
        (s.kind == ChannelSample::Kind::Value ? channelValue : channelThresholdSeen)[i] = s.normalised();
    }
    // Channels that drive no bar in the current colour give nullptr and stop here.
    if (FeedbackSample* sample = sampleFor(s)) sample->put(s.normalised());
}

// Channels 0 and 3 always have their own samples. The target samples are shared: channel 1 fills
// them in blue mode and channel 2 in green, and the channel not chosen is ignored so that the two
// never mix in one bar.
FeedbackSample* HovexNumberFeeder::sampleFor(const ChannelSample& s)
{
    const bool value = s.kind == ChannelSample::Kind::Value;
    const bool blue = colourMode() == 1;
    switch (s.channel) {
    case 0: return value ? &purpleValue : &purpleThreshold;
    case 1: return !blue ? nullptr : value ? &targetValue : &targetThreshold;
    case 2: return blue ? nullptr : value ? &targetValue : &targetThreshold;
    case 3: return value ? &yellowValue : &yellowThreshold;
    default: return nullptr;
    }
}

void HovexNumberFeeder::windowOrder(bool topmost)
{
    if (events()) events()->windowOrder(topmost);
}

// Non-finite floats from the host would poison the mixer and the nitro
// timer; they are dropped.
void HovexNumberFeeder::masterVolume(float volume)
{
    if (std::isfinite(volume) && events()) events()->masterVolume(volume);
}

void HovexNumberFeeder::soundVolume(const char* sound, float volume)
{
    if (std::isfinite(volume) && events()) events()->soundVolume(sound, volume);
}

void HovexNumberFeeder::nitroLimit(float seconds)
{
    // Kept as a pending value, where the volumes are passed on at once.
    if (std::isfinite(seconds)) nitroTimeLimit = seconds;
}

std::unique_ptr<NumberFeeder> createNumberFeeder(const char* const* words, int count, SettingsFile& cfg,
                                                 MessageBoard& messages)
{
    auto feeder = std::make_unique<HovexNumberFeeder>(cfg, messages);
    // The launch words go into the settings that connect() reads, so they must be applied first.
    feeder->applyLaunchArguments(words, count);
    feeder->connect();
    return feeder;
}

} // namespace kelvane
