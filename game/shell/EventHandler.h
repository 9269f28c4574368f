#pragma once
// The engine's event receiver: the game's few keys, and the engine's own
// log lines into log.txt.

#include <irrlicht.h>

namespace kelvane {

class HostLinkSeam;

class EventHandler : public irr::IEventReceiver {
public:
    bool OnEvent(const irr::SEvent& event) override;
    void setHostLink(HostLinkSeam* link) { link_ = link; }

private:
    bool keyDown_[irr::KEY_KEY_CODES_COUNT] = {};
    HostLinkSeam* link_ = nullptr;
};

} // namespace kelvane
