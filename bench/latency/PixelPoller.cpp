// Watches one screen column through a HUD bar and a patch of the scene on
// an X display and stamps, on the monotonic clock, every change of either:
//
//   bar  <ns> <rows>   rows of the column that hold the bar's colour
//   frame <ns>         the scene patch changed: a new frame is on screen
//
// The bar's colour is learnt on "calibrate" (a line on standard input, sent
// while the bar stands well filled): the most common colour of the column.
// Until then the rows count is 0. Ends at end of input or on "quit".
//
// usage: latency_poller X Y0 Y1 PATCH_X PATCH_Y [POLL_US]

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kPatch = 32;
constexpr int kTolerance = 3;  // per channel: the bar is drawn unfiltered, so its colour is exact

std::int64_t nowNs()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

bool near(unsigned long a, unsigned long b)
{
    for (int shift = 0; shift < 24; shift += 8) {
        const int ca = static_cast<int>((a >> shift) & 0xFF), cb = static_cast<int>((b >> shift) & 0xFF);
        if (std::abs(ca - cb) > kTolerance) return false;
    }
    return true;
}

// FNV-1a over the patch's pixels.
std::uint64_t hashOf(XImage* image)
{
    std::uint64_t h = 1469598103934665603ull;
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) {
            h ^= XGetPixel(image, x, y) & 0xFFFFFF;
            h *= 1099511628211ull;
        }
    return h;
}

// A line from standard input if one is waiting: "" when none, "quit" at its end.
std::string pendingCommand()
{
    pollfd p{0, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) return "";
    char line[64];
    if (!std::fgets(line, sizeof line, stdin)) return "quit";
    line[std::strcspn(line, "\r\n")] = 0;
    return line;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 6) {
        std::fprintf(stderr, "usage: latency_poller X Y0 Y1 PATCH_X PATCH_Y [POLL_US]\n");
        return 2;
    }
    const int x = std::atoi(argv[1]), y0 = std::atoi(argv[2]), y1 = std::atoi(argv[3]);
    const int px = std::atoi(argv[4]), py = std::atoi(argv[5]);
    const int pollUs = argc > 6 ? std::atoi(argv[6]) : 250;
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "latency_poller: cannot open the display\n");
        return 1;
    }
    setvbuf(stdout, nullptr, _IOLBF, 0);
    const Window root = DefaultRootWindow(display);
    const unsigned rows = static_cast<unsigned>(y1 - y0);
    bool haveColour = false;
    unsigned long colour = 0;
    int lastRows = -1;
    std::uint64_t lastHash = 0;
    for (;;) {
        const std::string command = pendingCommand();
        if (command == "quit") break;
        XImage* column = XGetImage(display, root, x, y0, 1, rows, AllPlanes, ZPixmap);
        const std::int64_t barAt = nowNs();
        XImage* patch = XGetImage(display, root, px, py, kPatch, kPatch, AllPlanes, ZPixmap);
        const std::int64_t patchAt = nowNs();
        if (!column || !patch) {
            std::fprintf(stderr, "latency_poller: cannot read the screen\n");
            return 1;
        }
        if (command == "calibrate") {
            std::map<unsigned long, int> seen;
            for (unsigned r = 0; r < rows; ++r) ++seen[XGetPixel(column, 0, static_cast<int>(r)) & 0xFFFFFF];
            int best = 0;
            for (const auto& [c, n] : seen)
                if (n > best) best = n, colour = c;
            haveColour = true;
            std::printf("colour %06lx %d\n", colour, best);
        }
        int count = 0;
        if (haveColour)
            for (unsigned r = 0; r < rows; ++r)
                if (near(XGetPixel(column, 0, static_cast<int>(r)) & 0xFFFFFF, colour)) ++count;
        if (count != lastRows) {
            std::printf("bar %lld %d\n", static_cast<long long>(barAt), count);
            lastRows = count;
        }
        const std::uint64_t h = hashOf(patch);
        if (h != lastHash) {
            std::printf("frame %lld\n", static_cast<long long>(patchAt));
            lastHash = h;
        }
        XDestroyImage(column);
        XDestroyImage(patch);
        usleep(static_cast<useconds_t>(pollUs));
    }
    XCloseDisplay(display);
    return 0;
}
