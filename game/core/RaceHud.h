#pragma once
// What the race asks of the heads-up display: which boat each bar drives,
// the target bar's colour, and the nitro tank: its state for the banner and
// the ramps, and its emptying when a ramp is placed. The HUD implements it;
// the game hands it to the race.

namespace kelvane {

class NumberFeederClient;

class RaceHud {
public:
    virtual ~RaceHud() = default;
    // The boats each bar drives (not owned; nullptr detaches).
    virtual void setBarClients(NumberFeederClient* left, NumberFeederClient* target, NumberFeederClient* right) = 0;
    // A boat's scene let it go: no bar drives it any more.
    virtual void forgetBarClient(const NumberFeederClient* client) = 0;
    // 1 blue, else green: the target bar's pictures.
    virtual void setBoatColour(int mode) = 0;
    virtual bool nitroFull() const = 0;
    virtual void startNitroBanner() = 0;
    // A ramp was placed: the boost uses the tank up.
    virtual void beginNitroEmptying() = 0;
};

} // namespace kelvane
