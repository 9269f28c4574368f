#include "game/shell/EventHandler.h"

#include "game/shell/HostLink.h"
#include "game/core/Log.h"
#include "game/core/Messages.h"
#include "game/race/RaceBoat.h"
#include "game/core/Round.h"

namespace kelvane {
namespace {
bool isDigit(irr::EKEY_CODE key) { return key >= irr::KEY_KEY_0 && key <= irr::KEY_KEY_9; }
} // namespace

bool EventHandler::OnEvent(const irr::SEvent& event)
{
    if (event.EventType == irr::EET_LOG_TEXT_EVENT) {
        logPrint("irr: %s\n", event.LogEvent.Text ? event.LogEvent.Text : "");
        return true;
    }
    if (event.EventType != irr::EET_KEY_INPUT_EVENT) return true;

    // Every key event ends here: passed on, the engine would hand it to the
    // scene manager's camera, which the loader thread may be building.
    const irr::EKEY_CODE key = event.KeyInput.Key;
    if (key < 0 || key >= irr::KEY_KEY_CODES_COUNT) return true;
    if (!event.KeyInput.PressedDown) {
        keyDown_[key] = false;
        return true;
    }
    if (keyDown_[key]) return true;  // auto-repeat
    keyDown_[key] = true;

    if (key == irr::KEY_ESCAPE)
        requestQuit();
    // The record is the main thread's alone: a mark need not wait for a load.
    else if (key == irr::KEY_KEY_M) {
        if (mark_) mark_();
    } else if (busy_ && busy_()) {
        // A digit's course choice is the round's, which the loader does not
        // touch: it counts now, so a start during the first load ends on the
        // logo as any other does. Its demo waits with the other keys.
        if (isDigit(key)) requestCourse(key - irr::KEY_KEY_0);
        if (deferred_.size() < kMaxDeferredKeys) deferred_.push_back(key);
    } else {
        if (isDigit(key)) requestCourse(key - irr::KEY_KEY_0);
        act(key);
    }
    return true;
}

void EventHandler::replayDeferredKeys()
{
    if (deferred_.empty() || (busy_ && busy_())) return;
    std::vector<irr::EKEY_CODE> keys;
    keys.swap(deferred_);
    for (irr::EKEY_CODE key : keys) act(key);
}

void EventHandler::act(irr::EKEY_CODE key)
{
    if (isDigit(key)) {
        if (link_) link_->playDemo(key - irr::KEY_KEY_0);
    } else if (key == irr::KEY_KEY_C) {
        if (link_ && !link_->connected()) link_->connect();
    } else if (key == irr::KEY_KEY_R) {
        allRampsActivated() = !allRampsActivated().load();
    }
}

} // namespace kelvane
