#include "game/feedback/NumberFeeder.h"

#include "game/feedback/FeedbackDisplay.h"
#include "game/core/Log.h"
#include "game/core/Round.h"

namespace kelvane {
namespace {
std::unique_ptr<NumberFeeder>& processFeeder()
{
    static std::unique_ptr<NumberFeeder> feeder;
    return feeder;
}
} // namespace

void NumberFeeder::tick(float)
{
    service();
    const std::uint32_t rewardsBefore = rewardCount;
    pump();
    FeedbackDisplay* hud = feedbackDisplay();
    if (!hud) return;
    handToBars(*hud);
    if (isRacing() && rewardCount != rewardsBefore) hud->addNitroTicks(rewardCount - rewardsBefore);
    hud->setPointCounter(rewardCount);
    hud->setNitroTimeLimit(nitroTimeLimit);
}

void NumberFeeder::takeNewestValues()
{
    if (pumpValues() == 0) return;
    if (FeedbackDisplay* hud = feedbackDisplay()) handToBars(*hud);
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

std::unique_ptr<NumberFeeder> createNumberFeeder(const std::vector<std::string>& words)
{
    std::vector<const char*> pointers;
    pointers.reserve(words.size());
    for (const std::string& w : words) pointers.push_back(w.c_str());
    return createNumberFeeder(pointers.data(), static_cast<int>(pointers.size()));
}

NumberFeeder* numberFeeder() { return processFeeder().get(); }
void setNumberFeeder(std::unique_ptr<NumberFeeder> feeder) { processFeeder() = std::move(feeder); }
void destroyNumberFeeder() { processFeeder().reset(); }

void startDemoPlayback()
{
    NumberFeeder* feeder = numberFeeder();
    if (!feeder || feeder->isConnected()) return;
    logPrint("Starting demo playback of hovex_data.bin\n");
    feeder->playDemo("hovex_data.bin");
}

} // namespace kelvane
