#pragma once
// The report of one session as one self-contained HTML page: the session's
// header, plots in inline SVG (round score and average, time above
// threshold, link health, frame rate) and the table of rounds. No script, no
// fetched file: it opens the same offline, in any browser, years later.

#include <optional>
#include <string>
#include <vector>

#include "tools/report/SessionData.h"

namespace kelvane::report {

std::string htmlEscape(const std::string& text);

struct Series {
    std::string name;
    std::string colour;
    std::vector<std::optional<double>> values;  // one per round
    bool bars = true;                           // else a line with points
};

struct Chart {
    std::string title;
    std::string unit;                  // after each axis number ("%", " s")
    std::vector<std::string> labels;   // one per round
    std::vector<Series> series;
    std::optional<double> fixedMax;    // else from the values
};

// One chart as an <svg> element.
std::string chartSvg(const Chart& chart, int width, int height);

std::string reportPage(const SessionData& data);

} // namespace kelvane::report
