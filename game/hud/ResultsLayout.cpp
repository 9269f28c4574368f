/*
 * Turns a screen size and a round's numbers into positioned text and a graph of five points. The
 * font choice sets the columns, and the columns place the rows. In the graph, record takes in a
 * score, rescales the maximum and has every point placed again, while animate separately moves the
 * blips through their frames.
 */
#include "game/hud/ResultsLayout.h"

#include <algorithm>
#include <sstream>

namespace kelvane::results {

FontChoice fontFor(int w)
{
    if (w < 800) return {"trebuchet18.xml", 0.3f, 30};
    if (w < 1024) return {"trebuchet24.xml", 0.25f, 50};
    return {"trebuchet36.xml", 0.2f, 70};
}

Columns columnsFor(int w, int h)
{
    const FontChoice f = fontFor(w);
    Columns c;
    c.labelX = static_cast<int>(static_cast<float>(w) * f.factor);
    c.valueX = static_cast<int>(static_cast<float>(w) * (1.f - f.factor));
    c.lineHeight = f.lineHeight;
    // The block starts two lines above the upper quarter: at 1024 x 768 that is 192 - 140 = 52.
    c.topY = h / 4 - 2 * f.lineHeight;
    return c;
}

std::wstring formatAverage(float average)
{
    std::wostringstream s;
    s << average;
    return s.str();
}

namespace {
template <typename T>
std::wstring decimal(T n)
{
    std::wostringstream s;
    s << n;
    return s.str();
}
} // namespace

std::vector<Text> rows(const Columns& c, const Numbers& n)
{
    // With a title the first row moves one line down, to topY + lineHeight; without one it takes
    // topY itself.
    const int base = n.title.empty() ? 1 : 2;
    auto rowY = [&](int r) { return c.topY + r * c.lineHeight; };
    std::vector<Text> out;
    if (!n.title.empty()) out.push_back({n.title, c.labelX, c.topY});
    const std::pair<const wchar_t*, std::wstring> lines[] = {
        {L"          Round:", decimal(n.roundsPlayed)},
        {L" Total Points:", decimal(n.lastPoints)},
        {L"Round Score:", decimal(n.roundScore)},
        {L"       Average:", formatAverage(n.averageScore)},
    };
    for (int i = 0; i < 4; ++i) {
        out.push_back({lines[i].first, c.labelX, rowY(base - 1 + i)});
        out.push_back({lines[i].second, c.valueX, rowY(base - 1 + i)});
    }
    return out;
}

Graph::Graph(int w, int h)
    : x(static_cast<std::uint16_t>(static_cast<int>(static_cast<float>(w) * 0.1f))),
      y(static_cast<std::uint16_t>(static_cast<int>(static_cast<float>(h) * 0.55f))),
      width(static_cast<std::uint16_t>(static_cast<int>(static_cast<float>(w) * 0.8f))),
      height(static_cast<std::uint16_t>(static_cast<int>(static_cast<float>(h) * 0.4f)))
{
}

int Graph::pointsInUse() const { return std::min<int>(recorded, kPoints); }

void Graph::record(unsigned n, std::uint32_t roundScore)
{
    // Callers may repeat a count on every draw; only a changed count enters a score.
    if (n == recorded || n == 0) return;
    const auto score = static_cast<std::uint16_t>(roundScore);
    if (n <= kPoints) {
        points[n - 1].value = score;
    } else {
        // Copying forward onto an overlapping range is defined here because the destination starts
        // before the source.
        std::copy(points.begin() + 1, points.end(), points.begin());
        points[kPoints - 1].value = score;
    }
    // Searched afresh, since the highest score may just have left the graph.
    maximum = 0;
    for (const GraphPoint& p : points) maximum = std::max(maximum, p.value);
    recorded = static_cast<std::uint16_t>(n);
    place();
}

void Graph::clear()
{
    points = {};
    recorded = 0;
    maximum = 0;
    animating = 0;
    place();
}

void Graph::place()
{
    const int span = height - kBlipSize;
    for (int i = 0; i < kPoints; ++i) {
        GraphPoint& p = points[static_cast<std::size_t>(i)];
        // Four gaps lie between five points, so the last blip ends at the graph's right edge.
        p.x = x + (width - kBlipSize) * i / 4;
        // With a height of 400 the span is 336, so a value of 50 under a maximum of 100 rises 168.
        // All-zero scores stay on the bottom line instead of dividing by zero.
        const int rise = maximum ? static_cast<int>(static_cast<long long>(p.value) * span / maximum) : 0;
        p.y = y + height - kBlipSize - rise;
    }
}

void Graph::animate(float step, const std::function<void()>& wantSound)
{
    const int n = pointsInUse();
    if (n == 0) return;
    // With three points the turn goes 1, 2, 0 from a fresh start; only the newest, index 2, gets
    // the long animation.
    if (animating >= n || points[static_cast<std::size_t>(animating)].mode == GraphPoint::Idle) {
        animating = (animating + 1) % n;
        GraphPoint& p = points[static_cast<std::size_t>(animating)];
        p.mode = animating == n - 1 ? GraphPoint::Full : GraphPoint::Blink;
        p.frame = 0;
        p.elapsed = 0.f;
        p.active = true;
    }
    for (int i = 0; i < n; ++i) advance(points[static_cast<std::size_t>(i)], step, wantSound);
}

void Graph::advance(GraphPoint& p, float step, const std::function<void()>& wantSound)
{
    auto next = [&p](float after, int last) {
        if (p.elapsed < after) return;
        // Reset rather than reduced by the limit, so a call moves at most one frame and an
        // infinite step leaves nothing behind.
        p.elapsed = 0.f;
        if (p.frame < last) {
            ++p.frame;
        } else {
            p.mode = GraphPoint::Idle;
            p.frame = 0;
            p.active = false;
        }
    };
    if (p.mode == GraphPoint::Blink) {
        p.elapsed += step;
        next(p.frame == 0 ? 0.2f : 0.4f, 1);
    } else if (p.mode == GraphPoint::Full) {
        if (wantSound) wantSound();
        p.elapsed += step;
        // Eight frames of 0.1 s and a last one of 0.2 s make about one second.
        next(p.frame < 8 ? 0.1f : 0.2f, 8);
    }
}

std::vector<Text> Graph::axisLabels() const
{
    const int h = height;
    const int values[] = {maximum, maximum * 3 / 4, maximum / 2, maximum / 4, 0};
    // Offsets from the middle that match the blips' travel: a height of 400 gives -168, -84, 0,
    // 84, 168.
    const int shift[] = {-(h / 2 - 32), -(h / 4 - 16), 0, h / 4 - 16, h / 2 - 32};
    std::vector<Text> out;
    for (int slot = 0; slot < 5; ++slot) {
        const int v = values[slot];
        // Longer numbers start further left: 40 pixels from three digits on, 30 for two, 20 for
        // one.
        const int lx = x - (v > 99 ? 40 : v > 9 ? 30 : 20);
        out.push_back({decimal(v), lx, y + h / 2 - 15 + shift[slot]});
    }
    return out;
}

} // namespace kelvane::results
