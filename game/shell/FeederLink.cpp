#include "game/shell/FeederLink.h"

#include "game/feedback/NumberFeeder.h"

namespace kelvane {
namespace {

class FeederLink : public HostLink {
public:
    ~FeederLink() override { destroyNumberFeeder(); }
    void tick(float seconds) override
    {
        if (NumberFeeder* f = numberFeeder()) f->tick(seconds);
    }
    void takeNewestValues() override
    {
        if (NumberFeeder* f = numberFeeder()) f->takeNewestValues();
    }
    void service() override
    {
        if (NumberFeeder* f = numberFeeder()) f->service();
    }
    void gameReady() override
    {
        if (NumberFeeder* f = numberFeeder()) f->start();
    }
    void goodbye() override { destroyNumberFeeder(); }
    bool connected() const override { return numberFeeder() && numberFeeder()->isConnected(); }
    void connect() override
    {
        if (NumberFeeder* f = numberFeeder()) f->connect();
    }
    void playDemo(int) override { startDemoPlayback(); }
    bool playingBack() const override { return numberFeeder() && numberFeeder()->isPlayingBack(); }
};

} // namespace

std::unique_ptr<HostLink> createFeederLink(const std::vector<std::string>& args)
{
    setNumberFeeder(createNumberFeeder(args));
    return std::make_unique<FeederLink>();
}

} // namespace kelvane
