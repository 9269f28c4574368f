/*
 * Draws the last round's result as shadowed text and an animated graph. The module hands in the
 * result when a round ends and later asks for a draw with a frame time taken from the driver's
 * frame rate. Each draw lays out the rows, records the round in the graph and then paints axes,
 * connecting lines, blips and labels, in that order, so that later parts cover earlier ones.
 */
#include "game/hud/ResultsScreen.h"

#include "game/sound/Sound.h"

#include <cstdio>
#include <limits>

namespace kelvane {

using namespace irr;

namespace {

const video::SColor kWhite(255, 255, 255, 255);
const video::SColor kShadow(255, 0, 0, 0);

video::SColor white(u32 alpha) { return video::SColor(alpha, 255, 255, 255); }

} // namespace

ResultsScreen::ResultsScreen(SoundCache* sounds, HUDResources resources)
    : sounds_(sounds),
      resources_(std::move(resources)),
      graph_(static_cast<int>(resources_.screenSize().Width), static_cast<int>(resources_.screenSize().Height))
{
    const core::dimension2du screen = resources_.screenSize();
    const int w = static_cast<int>(screen.Width), h = static_cast<int>(screen.Height);
    // Both loaders are optional: without one its pointers stay null, and the drawing code skips
    // the text or blips concerned.
    if (resources_.font) {
        font_ = resources_.font(results::fontFor(w).file);
        axisFont_ = resources_.font("trebuchet16.xml");
    }
    columns_ = results::columnsFor(w, h);
    for (std::size_t i = 0; i < blips_.size(); ++i) {
        char name[40];
        // Indexed by animation frame, not by picture number: frames 0 and 2 both ask for
        // "hud/graphblip00.png".
        std::snprintf(name, sizeof name, "hud/graphblip%02d.png", results::kBlipPictures[i]);
        if (resources_.texture) blips_[i] = resources_.texture(name);
    }
    // Played from the results, also during a load, when the file system is
    // the loader's: decoded now.
    if (sounds_) sounds_->preload("results.wav");
}

void ResultsScreen::setTitle(const std::string& title)
{
    title_.clear();
    // Through unsigned char first: where char is signed, byte 0xE9 would otherwise widen to a
    // negative value instead of character 0xE9.
    for (char c : title) title_.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
}

void ResultsScreen::forgetRounds()
{
    result_ = RoundResult{};
    graph_.clear();
    // Without this, a new session's round 1 would stay silent if the old session had last sounded
    // at round 1.
    soundRound_ = 0;
}

void ResultsScreen::drawText(Canvas2D& canvas, const results::Text& t)
{
    // The shadow goes first so that the white text covers it.
    drawBitmapText(canvas, font_, t.text.c_str(), {t.x + 3, t.y + 3}, kShadow);
    drawBitmapText(canvas, font_, t.text.c_str(), {t.x, t.y}, kWhite);
}

void ResultsScreen::draw(Canvas2D& canvas, float frameSeconds)
{
    const RoundResult& r = result_;
    if (font_) {
        results::Numbers n;
        n.title = title_;
        n.roundsPlayed = r.roundsPlayed;
        n.lastPoints = r.points;
        n.roundScore = r.score;
        n.averageScore = r.averageScore;
        for (const results::Text& t : results::rows(columns_, n)) drawText(canvas, t);
    }
    // Must come before drawGraph, which reads the point positions and the number of points in use
    // that this sets.
    graph_.record(r.roundsPlayed, r.score);
    drawGraph(canvas, frameSeconds);
}

void ResultsScreen::drawGraph(Canvas2D& canvas, float frameSeconds)
{
    const int gx = graph_.x, gy = graph_.y, gw = graph_.width, gh = graph_.height;
    // Soft edges: two pixels outside faint, one outside brighter, then the line.
    const std::pair<int, u32> edge[] = {{2, 32}, {1, 64}, {0, 128}};
    for (const auto& [out, alpha] : edge) {
        canvas.drawLine({gx - out, gy}, {gx - out, gy + gh}, white(alpha));
        canvas.drawLine({gx, gy + gh + out}, {gx + gw, gy + gh + out}, white(alpha));
    }
    const int n = graph_.pointsInUse();
    // Five lines one pixel apart around row 32, the middle of a 64-pixel blip. The faint outer
    // ones come first and the bright centre last. A single point has no line.
    const std::pair<int, u32> strands[] = {{30, 32}, {34, 32}, {31, 64}, {33, 64}, {32, 128}};
    for (int i = 0; i + 1 < n; ++i) {
        const results::GraphPoint& a = graph_.points[static_cast<std::size_t>(i)];
        const results::GraphPoint& b = graph_.points[static_cast<std::size_t>(i + 1)];
        for (const auto& [dy, alpha] : strands)
            canvas.drawLine({a.x + 32, a.y + dy}, {b.x + 32, b.y + dy}, white(alpha));
    }

    // An unknown frame time becomes infinity, which passes every frame limit, so each draw moves
    // the running blip one frame.
    const float step = frameSeconds > 0.f ? frameSeconds : std::numeric_limits<float>::infinity();
    for (int i = 0; i < n; ++i) {
        const results::GraphPoint& p = graph_.points[static_cast<std::size_t>(i)];
        if (video::ITexture* blip = blips_[static_cast<std::size_t>(p.frame)])
            canvas.drawImage(blip, {0, 0, results::Graph::kBlipSize, results::Graph::kBlipSize}, {p.x, p.y}, kWhite);
    }
    // The newest blip's long animation comes round again and again while the
    // results wait for the next start; its sound is tried once per round,
    // whether or not it can play (without audio, or without the file).
    graph_.animate(step, [this] {
        // While an earlier play still sounds, the round is not marked, so the next frame of the
        // long animation asks again.
        if (soundRound_ == graph_.recorded || (sounds_ && sounds_->isPlaying("results.wav"))) return;
        // Marked before playing, so a sound that fails to start is not tried again on every frame.
        soundRound_ = graph_.recorded;
        if (sounds_) sounds_->playUnmuted("results.wav", 0, 0.f);
    });

    if (axisFont_)
        for (const results::Text& t : graph_.axisLabels())
            drawBitmapText(canvas, axisFont_, t.text.c_str(), {t.x, t.y}, kWhite);
}

std::vector<video::ITexture*> ResultsScreen::texturesForLoading()
{
    std::vector<video::ITexture*> out = fontTextures(font_);
    for (video::ITexture* t : fontTextures(axisFont_)) out.push_back(t);
    for (video::ITexture* t : blips_)
        if (t) out.push_back(t);
    return out;
}

void ResultsModule::draw(DrawLayer layer, const Round&)
{
    if (layer != DrawLayer::OverFade) return;
    // The step comes from the driver's measured rate, not this frame's own length: 50 fps gives
    // 0.02 s. Zero, for no driver or no measurement yet, makes drawGraph step once per draw.
    const s32 fps = driver_ ? driver_->getFPS() : 0;
    screen_.draw(*canvas_, fps > 0 ? 1.f / static_cast<float>(fps) : 0.f);
}

} // namespace kelvane
