#pragma once
// The feeder that talks to the host application: over the host link
// (serial or TCP, either protocol generation) or, when the settings name a
// recorded data file, from that file. Sends the host "ready" (130/1) and
// "quitting" (130/7).
//
// The link runs on its own I/O thread (LinkSession), which keeps trying the
// configured host; this object only takes what it has queued, on the main
// thread: the messages in `pump`, the changes of the connection in `service`
// (log lines, the connection message and its clearing, a demo giving way
// to the host that has come).

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/feedback/HostMessageDecoder.h"
#include "game/feedback/NumberFeeder.h"
#include "game/feedback/Playback.h"
#include "platform/link/LinkSession.h"

namespace kelvane {

class SettingsFile;

class HovexNumberFeeder : public NumberFeeder, private HostMessageSink {
public:
    // Most host messages taken in one pump; a flood beyond this waits for
    // the next frame instead of holding this one up.
    static constexpr int kMaxMessagesPerPump = 20000;
    static constexpr std::size_t kMaxNameLength = 999;

    // `cfg`: the game's settings (which outlive the feeder); the launch words
    // go into them, and each connection reads the host's address from them.
    // Its messages (the link's, a bad configuration or recording) go on `messages`.
    HovexNumberFeeder(SettingsFile& cfg, MessageBoard& messages) : cfg_(cfg), messages_(messages) {}
    ~HovexNumberFeeder() override;
    HovexNumberFeeder(const HovexNumberFeeder&) = delete;
    HovexNumberFeeder& operator=(const HovexNumberFeeder&) = delete;

    void connect() override;
    bool isConnected() const override;
    bool isPlayingBack() const override { return playingBack_; }
    void applyLaunchArguments(const char* const* words, int count) override;
    void start() override;
    void pump() override;
    std::size_t pumpValues() override;
    void service() override;
    void playDemo(const std::string& file) override;
    LinkHealth linkHealth() const override;

    void disconnect();
    void handleCommand(std::uint16_t command);
    void sendToHost(std::uint8_t code, std::uint8_t value);

    // For tests and the status of the link.
    const std::string& nameText() const { return nameText_; }
    bool textMode() const { return textMode_ == 2; }
    bool legacy() const { return legacy_; }
    bool started() const { return started_; }
    const Playback& playback() const { return playback_; }
    const ChannelThresholds& channelThresholds() const { return channelThreshold_; }
    // The link's thread; nullptr without a live link configured.
    const link::LinkSession* session() const { return session_.get(); }
    // When the newest message taken by the last pump had arrived on the link.
    std::chrono::steady_clock::time_point lastArrival() const override { return lastArrival_; }
    Source source() const override;

private:
    bool loadPlayback(const std::string& file);
    void openSession();
    void pumpLive();
    void decodeTaken();
    void onLinkEvent(const link::LinkEvent& event);
    void showLinkMessage();
    void showFeederMessage(const std::string& text);
    void clearLinkMessage();
    void followGeneration(bool legacy);
    void endDemoForHost();
    void noteLongVolumeList(const std::uint8_t* record, std::size_t size, bool legacy);

    // Into the sample of the target channel or of a side channel; channels
    // the game does not show, and the target channel of the colour not
    // chosen, go nowhere.
    void takeSample(const ChannelSample& sample);
    FeedbackSample* sampleFor(const ChannelSample& sample);

    // HostMessageSink
    void channel(const ChannelSample& sample) override;
    void command(std::uint16_t command) override { handleCommand(command); }
    void windowOrder(bool topmost) override;
    void masterVolume(float volume) override;
    void soundVolume(const char* sound, float volume) override;
    void nitroLimit(float seconds) override;

    SettingsFile& cfg_;
    std::string nameText_;
    bool playingBack_ = false;
    Playback playback_;
    std::string playbackFile_;
    bool demo_ = false;  // the playback is a demo from a digit key, the host is still tried
    std::unique_ptr<link::LinkSession> session_;
    bool connected_ = false;
    bool legacy_ = false;      // legacy_compat at the last connection
    bool hostLegacy_ = false;  // the generation the host's frames show
    bool started_ = false;
    int textMode_ = 0;
    MessageBoard& messages_;
    std::string linkMessage_;  // the message this feeder put on screen (link or recording)
    std::string endpoint_;     // "host:port" or "COMn", for the log
    unsigned flags_ = 0;
    ChannelThresholds channelThreshold_ = initialChannelThresholds();
    std::vector<link::LinkMessage> taken_;
    std::vector<link::LinkEvent> events_;
    std::chrono::steady_clock::time_point lastArrival_{};
    bool longVolumeListNoted_ = false;
    bool heard_ = false;
    std::uint32_t drops_ = 0;
    std::uint32_t reconnections_ = 0;
};

} // namespace kelvane
