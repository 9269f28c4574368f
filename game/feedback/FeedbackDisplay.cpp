#include "game/feedback/FeedbackDisplay.h"

#include <algorithm>

namespace kelvane {

void HostEvents::remove(const HostEventListener& listener)
{
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), &listener), listeners_.end());
}

void HostEvents::colourModeChanged(int mode)
{
    for (HostEventListener* l : listeners_) l->colourModeChanged(mode);
}

void HostEvents::resultsTitle(const std::string& title)
{
    for (HostEventListener* l : listeners_) l->resultsTitle(title);
}

void HostEvents::windowOrder(bool topmost)
{
    for (HostEventListener* l : listeners_) l->windowOrder(topmost);
}

void HostEvents::masterVolume(float volume)
{
    for (HostEventListener* l : listeners_) l->masterVolume(volume);
}

void HostEvents::soundVolume(const std::string& sound, float volume)
{
    for (HostEventListener* l : listeners_) l->soundVolume(sound, volume);
}

void HostEvents::hostQuit()
{
    for (HostEventListener* l : listeners_) l->hostQuit();
}

void HostEvents::linkChanged(bool up)
{
    for (HostEventListener* l : listeners_) l->linkChanged(up);
}

} // namespace kelvane
