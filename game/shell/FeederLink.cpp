/*
 * Passes the game loop's calls on to a feeder that the link owns. A link whose feeder is null,
 * from the start or after goodbye, ignores these calls and answers false to both state queries, so
 * callers need no check of their own.
 */
#include "game/shell/FeederLink.h"

#include "game/feedback/NumberFeeder.h"

namespace kelvane {
namespace {

class FeederLink : public HostLink {
public:
    explicit FeederLink(std::unique_ptr<NumberFeeder> feeder) : feeder_(std::move(feeder)) {}
    void setOutputs(const FeederOutputs& outputs) override
    {
        if (feeder_) feeder_->setOutputs(outputs);
    }
    void tick(float seconds, bool racing) override
    {
        if (feeder_) feeder_->tick(seconds, racing);
    }
    void takeNewestValues() override
    {
        if (feeder_) feeder_->takeNewestValues();
    }
    void service() override
    {
        if (feeder_) feeder_->service();
    }
    void gameReady() override
    {
        // The feeder starts only here, not at construction, so the caller decides when the game is
        // ready for it.
        if (feeder_) feeder_->start();
    }
    // A live host hears goodbye, the link closes.
    void goodbye() override { feeder_.reset(); }
    bool connected() const override { return feeder_ && feeder_->isConnected(); }
    void connect() override
    {
        if (feeder_) feeder_->connect();
    }
    void playDemo(int) override
    {
        if (feeder_) startDemoPlayback(*feeder_);
    }
    bool playingBack() const override { return feeder_ && feeder_->isPlayingBack(); }
    // Borrowed, not handed over: the pointer dangles once goodbye has run, and a later call
    // returns null.
    NumberFeeder* feeder() override { return feeder_.get(); }

private:
    std::unique_ptr<NumberFeeder> feeder_;
};

} // namespace

std::unique_ptr<HostLink> createFeederLink(const std::vector<std::string>& args, SettingsFile& cfg,
                                           MessageBoard& messages)
{
    return std::make_unique<FeederLink>(createNumberFeeder(args, cfg, messages));
}

} // namespace kelvane
