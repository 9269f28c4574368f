/*
 * Carries feedback from its source to the HUD once per frame, and holds what the concrete feeders
 * share. `tick` takes the source's news, pumps it and hands over values, rewards and the time
 * limit; `takeNewestValues` later refreshes the bars alone. Commands pass through `submit`, whose
 * race-ended flag is read by the next `tick`.
 */
#include "game/feedback/NumberFeeder.h"

#include "game/core/Log.h"

namespace kelvane {

void NumberFeeder::tick(float, bool racing)
{
    service();
    // Taken after `service`, which may let the host replace a demo and reset the count. A fall
    // from 10 to 0 would otherwise make the unsigned difference below 4294967286 ticks.
    const std::uint32_t rewardsBefore = rewardCount;
    pump();
    // A command of this frame that ended the race (the link's news before
    // this tick among them) leaves its rewards out of the tank.
    const bool stillRacing = racing && !raceEnded_;
    // Cleared before the early return, so without a HUD the flag does not linger into a later
    // race.
    raceEnded_ = false;
    FeedbackDisplay* hud = out_.display;
    if (!hud) return;
    handToBars(*hud);
    if (stillRacing && rewardCount != rewardsBefore) hud->addNitroTicks(rewardCount - rewardsBefore);
    hud->setPointCounter(rewardCount);
    hud->setNitroTimeLimit(nitroTimeLimit);
}

void NumberFeeder::takeNewestValues()
{
    if (pumpValues() == 0) return;
    if (FeedbackDisplay* hud = out_.display) handToBars(*hud);
}

void NumberFeeder::submit(const RoundCommand& command)
{
    if (endsARace(command)) raceEnded_ = true;
    if (out_.commands) out_.commands->push(command);
}

void NumberFeeder::setColourMode(int m)
{
    // Only a change reloads textures and pictures.
    const int next = colourModeOf(m);
    if (next == colourMode_) return;
    // Stored before the listener runs, so a listener that asks for the mode gets the new one.
    colourMode_ = next;
    if (out_.events) out_.events->colourModeChanged(next);
}

void NumberFeeder::handToBars(FeedbackDisplay& hud)
{
    hud.setBarThreshold(FeedbackBar::Target, targetThreshold.take());
    hud.setBarValue(FeedbackBar::Target, targetValue.take());
    hud.setBarThreshold(FeedbackBar::Left, purpleThreshold.take());
    hud.setBarValue(FeedbackBar::Left, purpleValue.take());
    hud.setBarThreshold(FeedbackBar::Right, yellowThreshold.take());
    hud.setBarValue(FeedbackBar::Right, yellowValue.take());
}

std::unique_ptr<NumberFeeder> createNumberFeeder(const std::vector<std::string>& words, SettingsFile& cfg,
                                                 MessageBoard& messages)
{
    std::vector<const char*> pointers;
    pointers.reserve(words.size());
    for (const std::string& w : words) pointers.push_back(w.c_str());
    return createNumberFeeder(pointers.data(), static_cast<int>(pointers.size()), cfg, messages);
}

void startDemoPlayback(NumberFeeder& feeder)
{
    if (feeder.isConnected()) return;
    logPrint("Starting demo playback of hovex_data.bin\n");
    feeder.playDemo("hovex_data.bin");
}

} // namespace kelvane
