#pragma once
// The feeder that talks to the host application: over the host link
// (serial or TCP, either protocol generation) or, when the settings name a
// recorded data file, from that file. Sends the host "ready" (130/1) and
// "quitting" (130/7).

#include <cstdint>
#include <string>

#include "feedback/HostMessageDecoder.h"
#include "feedback/NumberFeeder.h"
#include "feedback/Playback.h"

namespace kelvane {

struct CommLink;

class HovexNumberFeeder : public NumberFeeder, private HostMessageSink {
public:
    // Most host messages taken in one pump; a flood beyond this waits for
    // the next frame instead of holding this one up.
    static constexpr int kMaxMessagesPerPump = 20000;
    static constexpr std::size_t kMaxNameLength = 999;

    HovexNumberFeeder() = default;
    ~HovexNumberFeeder() override;
    HovexNumberFeeder(const HovexNumberFeeder&) = delete;
    HovexNumberFeeder& operator=(const HovexNumberFeeder&) = delete;

    void connect() override;
    bool isConnected() const override;
    bool isPlayingBack() const override { return playingBack_; }
    void applyLaunchArguments(const char* const* words, int count) override;
    void start() override;
    void pump() override;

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

private:
    void loadPlayback(const std::string& file);
    void connectSerial(unsigned port);
    void connectTcp();
    void pumpLive();

    // HostMessageSink
    void command(std::uint16_t command) override { handleCommand(command); }
    void windowOrder(bool topmost) override;
    void masterVolume(float volume) override;
    void soundVolume(const char* sound, float volume) override;
    void nitroLimit(float seconds) override;

    std::string nameText_;
    bool playingBack_ = false;
    Playback playback_;
    CommLink* link_ = nullptr;
    bool connected_ = false;
    bool legacy_ = false;
    bool started_ = false;
    int textMode_ = 0;
    bool reportedDown_ = false;
    ChannelThresholds channelThreshold_ = initialChannelThresholds();
    std::uint8_t message_[1600];
};

} // namespace kelvane
