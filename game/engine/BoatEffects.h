#pragma once
// The effects one boat carries on its mesh (wakes and spray, flames, a
// shaded look), owned by the boat and advanced by it with its frame time.

#include <irrlicht.h>

#include <functional>
#include <memory>

namespace kelvane {

class BoatEffects {
public:
    virtual ~BoatEffects() = default;
    virtual void startFlames() = 0;
    virtual void stopFlames() = 0;
    virtual void setWakes(bool on) = 0;
    virtual void update(float seconds) = 0;
};

// Makes a boat's effects on its mesh (and may give the mesh its shaded
// material); nullptr leaves the boat without effects.
using BoatEffectsFactory = std::function<std::unique_ptr<BoatEffects>(irr::scene::IMeshSceneNode* mesh)>;

} // namespace kelvane
