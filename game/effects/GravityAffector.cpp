#include "game/effects/GravityAffector.h"

namespace kelvane {

using namespace irr;

void GravityAffector::affect(u32 now, scene::SParticle* particles, u32 count)
{
    if (!Enabled) return;
    for (u32 i = 0; i < count; ++i) {
        scene::SParticle& p = particles[i];
        // A particle born since the last call feels gravity from its birth on.
        u32 dt;
        if (p.startTime > lastTime_)
            dt = now - p.startTime;
        else if (now > lastTime_)
            dt = now - lastTime_;
        else
            continue;
        p.vector += gravity_ * (static_cast<float>(dt) / 1000.f);
        if (p.pos.Y <= 0.f && p.vector.Y < 0.f) {
            p.pos.Y = 0.f;
            p.vector.Y = 0.f;
        }
    }
    lastTime_ = now;
}

} // namespace kelvane
