#pragma once
// The round results without the engine: the font and columns for the screen
// width, the rows of labels and numbers, and the graph of the last five
// round scores with its points, axis labels and the blinking of its blips.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kelvane::results {

struct FontChoice {
    const char* file;
    float factor;    // of the screen width: the label column; 1 - factor the values
    int lineHeight;
};
FontChoice fontFor(int screenWidth);

struct Columns {
    int labelX = 0, valueX = 0, topY = 0, lineHeight = 0;
};
Columns columnsFor(int screenWidth, int screenHeight);

struct Text {
    std::wstring text;
    int x = 0, y = 0;
};

// What the block of text shows (without a title the rows start on the top row).
struct Numbers {
    std::wstring title;
    unsigned roundsPlayed = 0;
    std::uint32_t lastPoints = 0;
    std::uint32_t roundScore = 0;
    float averageScore = 0.f;
};
std::vector<Text> rows(const Columns& columns, const Numbers& numbers);

// As a wide stream writes a float by default: six significant digits, shortest form.
std::wstring formatAverage(float average);

// Frame i of a blip shows picture kBlipPictures[i] ("hud/graphblipNN.png").
constexpr std::array<int, 9> kBlipPictures = {0, 1, 0, 2, 3, 4, 5, 6, 7};

struct GraphPoint {
    enum Mode { Idle = 0, Blink = 1, Full = 8 };
    std::uint16_t value = 0;
    int x = 0, y = 0;  // top-left corner of its 64 x 64 picture
    bool active = false;
    int mode = Idle;
    int frame = 0;
    float elapsed = 0.f;
};

class Graph {
public:
    static constexpr int kPoints = 5;
    static constexpr int kBlipSize = 64;

    Graph(int screenWidth, int screenHeight);

    // Once per shown round count (never for 0): the score enters modulo
    // 65536; after five rounds the oldest point leaves at the left.
    void record(unsigned roundsPlayed, std::uint32_t roundScore);
    // No round recorded: a session that starts afresh.
    void clear();
    int pointsInUse() const;

    // One frame of the blip animation, `step` seconds long (infinite: every
    // step at once): picks the next point when the current one is idle,
    // then advances every point in use. `wantSound` is called on each frame
    // of the newest point's long animation.
    void animate(float step, const std::function<void()>& wantSound);

    std::vector<Text> axisLabels() const;

    std::uint16_t x, y, width, height;
    std::array<GraphPoint, kPoints> points{};
    std::uint16_t recorded = 0;  // the round count last recorded
    std::uint16_t maximum = 0;
    int animating = 0;

private:
    void place();
    static void advance(GraphPoint& p, float step, const std::function<void()>& wantSound);
};

} // namespace kelvane::results
