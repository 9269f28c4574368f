#pragma once
// The round results over the black screen: the title with the trainee's
// name, rounds played, total points, the round's score and the average,
// and the graph of the last five rounds whose blips light up in turn. Drawn
// by the results module over the fade, and under the small loading picture
// while the next course loads.

#include "game/core/CourseModule.h"
#include "game/engine/Canvas2D.h"
#include "game/feedback/FeedbackDisplay.h"
#include "game/hud/HUDPainter.h"
#include "game/hud/ResultsLayout.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace kelvane {

class SoundCache;

class ResultsScreen : public LoadingOverlay, public HostEventListener {
public:
    // Fonts by the screen's width, the blip pictures and the axis font; the
    // graph's sound from `sounds` (may be null: silent).
    ResultsScreen(SoundCache* sounds, HUDResources resources);

    // "Results for <name>" from the host (8-bit text, widened).
    void setTitle(const std::string& title);
    void resultsTitle(const std::string& title) override { setTitle(title); }
    // The round that ended, shown from now on.
    void showResult(const RoundResult& result) { result_ = result; }
    const RoundResult& result() const { return result_; }
    // The rounds so far are not this session's: the graph starts empty.
    void forgetRounds();
    // The text block and the graph of the round's numbers; blips advance by
    // `frameSeconds` (infinite: a step each draw).
    void draw(Canvas2D& canvas, float frameSeconds);

    std::vector<irr::video::ITexture*> texturesForLoading() override;
    void drawUnderLoadingPicture(Canvas2D& canvas, float frameSeconds) override { draw(canvas, frameSeconds); }

    const results::Graph& graph() const { return graph_; }
    const std::wstring& title() const { return title_; }
    bool hasFont() const { return font_ != nullptr; }

private:
    void drawText(Canvas2D& canvas, const results::Text& text);
    void drawGraph(Canvas2D& canvas, float frameSeconds);

    SoundCache* sounds_;
    HUDResources resources_;
    irr::gui::IGUIFont* font_ = nullptr;
    irr::gui::IGUIFont* axisFont_ = nullptr;
    results::Columns columns_;
    results::Graph graph_;
    std::wstring title_;
    RoundResult result_;
    std::uint16_t soundRound_ = 0;  // the round count whose results have sounded
    std::array<irr::video::ITexture*, results::kBlipPictures.size()> blips_{};
};

// The results as a course module: drawn over the fade whenever the round's
// step asks for them.
class ResultsModule : public CourseModule {
public:
    // Drawn through `driver`, whose frame rate steps the blips.
    ResultsModule(ResultsScreen& screen, irr::video::IVideoDriver* driver)
        : screen_(screen), driver_(driver), canvas_(createDriverCanvas(driver))
    {
    }
    const char* name() const override { return "results"; }
    void roundEnded(const RoundResult& result, const FrameTime&) override { screen_.showResult(result); }
    void draw(DrawLayer layer, const Round& round) override;

private:
    ResultsScreen& screen_;
    irr::video::IVideoDriver* driver_;
    std::unique_ptr<Canvas2D> canvas_;
};

} // namespace kelvane
