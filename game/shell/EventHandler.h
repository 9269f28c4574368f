#pragma once
// The engine's event receiver: the game's few keys, and the engine's own
// log lines into log.txt.

#include <irrlicht.h>

#include <functional>
#include <vector>

namespace kelvane {

class HostLink;

class EventHandler : public irr::IEventReceiver {
public:
    bool OnEvent(const irr::SEvent& event) override;
    void setHostLink(HostLink* link) { link_ = link; }

    // While `busy` says so (a course is being built on the loader thread,
    // which owns the settings and the scene), keys other than Escape wait
    // and act at the next replay, in the order they were pressed; only a
    // digit's course choice, which is the round's, counts at once.
    void setBusy(std::function<bool()> busy) { busy_ = std::move(busy); }
    // The M key: a moment marked in the session record, at the press.
    void setMark(std::function<void()> mark) { mark_ = std::move(mark); }
    void replayDeferredKeys();

private:
    static constexpr std::size_t kMaxDeferredKeys = 32;
    // What a key does besides a digit's course choice.
    void act(irr::EKEY_CODE key);

    bool keyDown_[irr::KEY_KEY_CODES_COUNT] = {};
    HostLink* link_ = nullptr;
    std::function<bool()> busy_;
    std::function<void()> mark_;
    std::vector<irr::EKEY_CODE> deferred_;
};

} // namespace kelvane
