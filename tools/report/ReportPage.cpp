/*
 * Turns a session's data into one HTML page with inline SVG charts and a table of rounds.
 * reportPage drives it: it pulls columns out of SessionData into Chart values, has chartSvg draw
 * each one, and appends every piece to a single string in page order. A round without a value
 * stays an empty optional from the data down to the drawing, so it shows as a gap and not as zero.
 * The SVG carries class names only; their look comes from the style block reportPage writes, so
 * the two must change together. Text from the record passes through htmlEscape on its way into the
 * markup.
 */
#include "tools/report/ReportPage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kelvane::report {
namespace {

// Fixed-point text for coordinates and labels, one decimal unless told otherwise: num(80.44) gives
// 80.4.
std::string num(double v, int decimals = 1)
{
    // snprintf never writes past the buffer and always ends the text with a zero byte; a number
    // longer than 63 characters would be cut.
    char b[64];
    // The tool never sets a locale: the C locale's dot.
    std::snprintf(b, sizeof b, "%.*f", decimals, v);
    return b;
}

// 1, 2 or 5 times a power of ten, at least `v`: an axis ends on a round number.
double niceCeiling(double v)
{
    // The logarithm below needs a positive number. Zero arises when a chart has no values or only
    // zeros; an axis up to 1 also keeps chartSvg from dividing by zero.
    if (v <= 0.0) return 1.0;
    // The power of ten at or below v. For 37, p is 10; the steps 10, 20 and 25 are too small, so
    // the axis ends at 50. The factor 0.999 lets a value a hair above a step, rounding noise
    // included, keep that step.
    const double p = std::pow(10.0, std::floor(std::log10(v)));
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (m * p >= v * 0.999) return m * p;
    return 10.0 * p;
}

std::string axisNumber(double v)
{
    // The tolerance absorbs rounding from the division into quarters, so whole ticks print without
    // decimals.
    if (std::fabs(v - std::round(v)) < 1e-9) return num(v, 0);
    // Ticks can fall on fractions: with an axis up to 50, the first quarter becomes "12.50" and
    // then "12.5".
    std::string t = num(v, 2);
    while (t.back() == '0') t.pop_back();
    return t;
}

// 2026-12-31T10:15:02.250+01:00 as a person reads it: 2026-12-31 10:15:02 (+01:00).
std::string readableTime(const std::string& iso)
{
    // Anything too short or not shaped like a timestamp is shown as it is. The length test must
    // come first, as it makes the read at index 10 valid.
    if (iso.size() < 19 || iso[10] != 'T') return iso;
    std::string out = iso.substr(0, 10) + " " + iso.substr(11, 8);
    // Index 19 is just past the seconds. Starting there skips the hyphens of the date, and
    // whatever lies between the seconds and the sign, such as ".250", is dropped.
    const std::size_t offset = iso.find_first_of("+-", 19);
    if (offset != std::string::npos) out += " (" + iso.substr(offset) + ")";
    return out;
}

} // namespace

// Replaces the five characters with a meaning in HTML. Both quote marks are included because
// results also go into attribute values such as aria-label. Works byte by byte, so UTF-8 sequences
// pass unchanged. Escape a text once only: a second pass would turn "&amp;" into "&amp;amp;".
std::string htmlEscape(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

// Draws in layers, since SVG paints later elements over earlier ones: title and legend, grid and
// axis texts, then the series in their given order. A line listed after bars therefore lies on top
// of them.
std::string chartSvg(const Chart& c, int width, int height)
{
    // Margins around the plot area. At 560 by 250 this leaves 488 by 176 for the data.
    const int left = 56, right = 16, top = 40, bottom = 34;
    const double plotW = width - left - right, plotH = height - top - bottom;
    double largest = 0.0;
    for (const Series& s : c.series)
        for (const auto& v : s.values)
            if (v) largest = std::max(largest, *v);
    // A fixed maximum wins over the values; anything above it is drawn at the top edge by the
    // clamp in y.
    const double top_ = c.fixedMax ? *c.fixedMax : niceCeiling(largest);
    const std::size_t n = c.labels.size();
    // Each round owns an equal slice of the width; without rounds the division is skipped.
    const double slot = n ? plotW / static_cast<double>(n) : plotW;
    // SVG's y grows downwards, so the value is subtracted from the bottom edge. With an axis up to
    // 50 and a plot height of 176, 0 lands at 216, 25 at 128 and 50 at 40.
    auto y = [&](double v) { return top + plotH - std::clamp(v / top_, 0.0, 1.0) * plotH; };
    // The middle of a round's slot, shared by labels, bars and points so that they line up. With
    // ten rounds in 488 pixels a slot is 48.8 wide and the first middle is 80.4.
    auto xMid = [&](std::size_t i) { return left + slot * (static_cast<double>(i) + 0.5); };

    std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) + "\" height=\"" +
                    std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) + " " +
                    std::to_string(height) + "\" role=\"img\" aria-label=\"" + htmlEscape(c.title) + "\">\n";
    s += "<title>" + htmlEscape(c.title) + "</title>\n";
    s += "<text x=\"" + std::to_string(left) + "\" y=\"20\" class=\"ct\">" + htmlEscape(c.title) + "</text>\n";
    // The legend, right-aligned on the title's line.
    double lx = width - right;
    // Placed from the right edge leftwards, hence the reverse walk: the legend then reads left to
    // right in series order.
    for (auto it = c.series.rbegin(); it != c.series.rend(); ++it) {
        // No font metrics are at hand, so 7.2 pixels per byte of the name is an estimate. "median"
        // takes 14 + 43.2, which moves lx from 544 to 486.8.
        lx -= 14 + 7.2 * static_cast<double>(it->name.size());
        s += "<rect x=\"" + num(lx) + "\" y=\"11\" width=\"10\" height=\"10\" fill=\"" + it->colour + "\"/>";
        s += "<text x=\"" + num(lx + 13) + "\" y=\"20\" class=\"lg\">" + htmlEscape(it->name) + "</text>\n";
        lx -= 10;
    }
    // Five lines at quarters of the axis; the one at zero gets the axis style, the others the grid
    // style.
    for (int t = 0; t <= 4; ++t) {
        const double v = top_ * t / 4.0;
        s += "<line x1=\"" + std::to_string(left) + "\" x2=\"" + num(left + plotW) + "\" y1=\"" + num(y(v)) +
             "\" y2=\"" + num(y(v)) + "\" class=\"" + (t ? "gr" : "ax") + "\"/>";
        s += "<text x=\"" + std::to_string(left - 6) + "\" y=\"" + num(y(v) + 4) + "\" class=\"yl\">" +
             axisNumber(v) + htmlEscape(c.unit) + "</text>\n";
    }
    // Label every round while they fit, else every k-th.
    const std::size_t every = std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(n * 28.0 / plotW)));
    for (std::size_t i = 0; i < n; ++i)
        if (i % every == 0 || i + 1 == n)
            s += "<text x=\"" + num(xMid(i)) + "\" y=\"" + num(top + plotH + 16) + "\" class=\"xl\">" +
                 htmlEscape(c.labels[i]) + "</text>";
    s += "<text x=\"" + num(left + plotW / 2) + "\" y=\"" + num(height - 2.0) + "\" class=\"xl\">round</text>\n";

    std::size_t barSeries = 0;
    // Adding a bool counts the series drawn as bars.
    for (const Series& se : c.series) barSeries += se.bars;
    // A round's bars share 70 % of its slot, and the rest separates the rounds. Three bar series
    // at a slot of 48.8 get about 11.4 pixels each.
    const double groupW = slot * 0.7, barW = barSeries ? groupW / static_cast<double>(barSeries) : 0.0;
    // Position within the group, advanced only by bar series, so a line between them leaves no
    // hole.
    std::size_t b = 0;
    for (const Series& se : c.series) {
        if (se.bars) {
            // Both limits matter: a series may hold fewer values than there are labels.
            for (std::size_t i = 0; i < n && i < se.values.size(); ++i) {
                // Only this bar is left out; the others keep their places because x depends on i
                // and b.
                if (!se.values[i]) continue;
                const double x = xMid(i) - groupW / 2 + barW * static_cast<double>(b);
                const double h = top + plotH - y(*se.values[i]);
                // One pixel less than the share leaves a gap between neighbours, but a bar never
                // gets thinner than one pixel. The inner title element is what browsers show as a
                // tooltip.
                s += "<rect x=\"" + num(x) + "\" y=\"" + num(y(*se.values[i])) + "\" width=\"" +
                     num(std::max(1.0, barW - 1.0)) + "\" height=\"" + num(std::max(h, 0.0)) + "\" fill=\"" +
                     se.colour + "\"><title>" + htmlEscape(se.name + ", round " + c.labels[i] + ": " +
                                                           axisNumber(*se.values[i]) + c.unit) +
                     "</title></rect>";
            }
            ++b;
            s += "\n";
            continue;
        }
        // Missing rounds add no point, so the line runs straight from the last known value to the
        // next.
        std::string points;
        for (std::size_t i = 0; i < n && i < se.values.size(); ++i)
            if (se.values[i]) points += (points.empty() ? "" : " ") + num(xMid(i)) + "," + num(y(*se.values[i]));
        if (!points.empty())
            s += "<polyline points=\"" + points + "\" fill=\"none\" stroke=\"" + se.colour +
                 "\" stroke-width=\"2.5\"/>";
        // Points come after the line to lie on top of it. They also make a single value visible,
        // for which a polyline has no segment to draw.
        for (std::size_t i = 0; i < n && i < se.values.size(); ++i)
            if (se.values[i])
                s += "<circle cx=\"" + num(xMid(i)) + "\" cy=\"" + num(y(*se.values[i])) + "\" r=\"4\" fill=\"" +
                     se.colour + "\"><title>" + htmlEscape(se.name + ", round " + c.labels[i] + ": " +
                                                           axisNumber(*se.values[i]) + c.unit) +
                     "</title></circle>";
        s += "\n";
    }
    // The empty chart keeps its frame and axis, with this text in the middle.
    if (n == 0)
        s += "<text x=\"" + num(left + plotW / 2) + "\" y=\"" + num(top + plotH / 2) +
             "\" class=\"xl\">no finished round</text>\n";
    s += "</svg>\n";
    return s;
}

// Prepares all charts first, then writes the page from top to bottom. Absent data does not stop
// it: missing columns give empty plots and dashes, and the reader's notes appear as warnings.
std::string reportPage(const SessionData& d)
{
    const std::size_t n = d.rounds.size();
    std::vector<std::string> labels;
    for (std::size_t i = 0; i < n; ++i) labels.push_back(d.text(i, "round"));
    // One optional per round, in the order of the labels. The scale turns shares into percent,
    // 0.42 into 42; a cell that is missing or not a number stays empty.
    auto column = [&](const std::string& name, double scale = 1.0) {
        std::vector<std::optional<double>> v;
        for (std::size_t i = 0; i < n; ++i) {
            auto x = d.number(i, name);
            v.push_back(x ? std::optional<double>(*x * scale) : std::nullopt);
        }
        return v;
    };

    Chart score{"Round score and average", "", labels,
                {{"round score", "#2e7d32", column("score"), true}, {"average", "#1565c0", column("average"), false}},
                std::nullopt};
    // The axis is fixed at 100 so that heights can be compared between sessions.
    Chart above{"Time above threshold", "%", labels,
                {{"target", "#2e7d32", column("target_above_share", 100.0), true},
                 {"purple", "#7b1fa2", column("purple_above_share", 100.0), true},
                 {"yellow", "#f9a825", column("yellow_above_share", 100.0), true}},
                100.0};
    // Counts and seconds share this axis, so it has no unit and the legend names the seconds.
    Chart link{"Link health", "", labels,
               {{"drops", "#c62828", column("link_drops"), true},
                {"reconnections", "#ef6c00", column("reconnections"), true},
                {"longest gap (s)", "#455a64", column("longest_gap_s"), false}},
               std::nullopt};
    Chart fps{"Frame rate", " fps", labels,
              {{"median", "#1565c0", column("fps_median"), false},
               {"slowest 1 %", "#c62828", column("fps_slowest_1pct"), false}},
              std::nullopt};

    const std::string session = d.field("session", d.folder);
    // The JSON reader keeps true as the text "true".
    const bool demo = d.field("demo") == "true";
    std::string h;
    h += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    h += "<title>Kelvane session " + htmlEscape(session) + "</title>\n";
    h += "<style>\n"
         "body{font-family:'DejaVu Sans',Verdana,sans-serif;margin:20px 28px;color:#1c2430;background:#fff}\n"
         "h1{font-size:22px;margin:0 0 4px}\n"
         ".sub{color:#556;margin:0 0 14px;font-size:14px}\n"
         "dl{display:grid;grid-template-columns:repeat(4,auto 1fr);gap:4px 12px;font-size:13px;margin:0 0 16px;"
         "background:#f3f6f9;padding:10px 14px;border-radius:6px}\n"
         "dt{color:#556;font-weight:bold}dd{margin:0}\n"
         ".warn{background:#fff3e0;border-left:4px solid #ef6c00;padding:6px 10px;font-size:13px;margin:0 0 12px}\n"
         ".plots{display:grid;grid-template-columns:1fr 1fr;gap:10px 20px}\n"
         "svg{background:#fbfcfd;border:1px solid #dde3ea;border-radius:6px}\n"
         ".ct{font-size:14px;font-weight:bold;fill:#1c2430}.lg{font-size:12px;fill:#334}\n"
         ".yl{font-size:11px;fill:#556;text-anchor:end}.xl{font-size:11px;fill:#556;text-anchor:middle}\n"
         ".ax{stroke:#8895a5;stroke-width:1}.gr{stroke:#e3e8ee;stroke-width:1}\n"
         "table{border-collapse:collapse;font-size:12px;margin-top:16px}\n"
         "th,td{border:1px solid #dde3ea;padding:3px 7px;text-align:right}th{background:#f3f6f9}\n"
         "td.l,th.l{text-align:left}\n"
         "</style>\n</head>\n<body>\n";
    h += "<h1>Kelvane session " + htmlEscape(session) + (demo ? " (demonstration)" : "") + "</h1>\n";
    h += "<p class=\"sub\">Trainee " + htmlEscape(d.field("subject", "unknown")) + " · " + std::to_string(n) +
         (n == 1 ? " round" : " rounds") + " · ended: " + htmlEscape(d.field("how_ended", "not said")) + "</p>\n";
    // These two words of the record mean there was no normal end. Only "unfinished" adds the time
    // from found_unfinished.
    const std::string how = d.field("how_ended");
    if (how == "running" || how == "unfinished")
        h += "<p class=\"warn\">This session did not end normally" +
             std::string(how == "unfinished" ? " (its game stopped without quitting; found at the next start " +
                                                   htmlEscape(d.field("found_unfinished")) + ")"
                                             : " (still running, or its game stopped)") +
             ": what is shown is everything written up to then.</p>\n";
    for (const std::string& note : d.notes) h += "<p class=\"warn\">" + htmlEscape(note) + "</p>\n";
    auto item = [&](const char* name, const std::string& value) {
        h += "<dt>" + std::string(name) + "</dt><dd>" + htmlEscape(value.empty() ? "–" : value) + "</dd>";
    };
    h += "<dl>";
    item("Start", readableTime(d.field("start")));
    item("End", readableTime(d.field("end")));
    // Tested first, so that a missing duration gives the dash of item and not a lone " s".
    item("Duration", d.field("duration_s").empty() ? "" : d.field("duration_s") + " s");
    item("Game", d.field("version"));
    item("Host", d.field("host.address"));
    item("Protocol", d.field("host.protocol"));
    item("Renderer", d.field("renderer"));
    item("Screen", d.field("screen.width") + " × " + d.field("screen.height"));
    h += "</dl>\n";

    h += "<div class=\"plots\">\n";
    // Pointers in the list avoid copying the charts.
    for (const Chart* c : {&score, &above, &link, &fps}) h += chartSvg(*c, 560, 250);
    h += "</div>\n";

    // Pairs of column name in rounds.csv and heading on the page. The names must match the CSV
    // header exactly; an unknown one fills its column with dashes.
    static const char* const shown[][2] = {
        {"round", "Round"},         {"course", "Course"},       {"duration_s", "Length (s)"},
        {"score", "Score"},         {"points", "Points"},       {"average", "Average"},
        {"reward_ticks", "Rewards"}, {"nitro_boosts", "Boosts"}, {"jumps", "Jumps"},
        {"target_above_share", "Target above"}, {"link_drops", "Drops"}, {"longest_gap_s", "Longest gap (s)"},
        {"fps_median", "fps"},      {"fps_slowest_1pct", "fps slowest 1 %"}, {"delay_median_ms", "Delay (ms)"},
        {"delay_p99_ms", "Delay p99 (ms)"}};
    h += "<table>\n<thead><tr>";
    // Converting one side to std::string compares the characters; two plain char pointers would
    // compare addresses.
    for (const auto& col : shown) h += std::string("<th") + (col[0] == std::string("course") ? " class=\"l\"" : "") +
                                       ">" + col[1] + "</th>";
    h += "</tr></thead>\n<tbody>\n";
    for (std::size_t i = 0; i < n; ++i) {
        h += "<tr>";
        for (const auto& col : shown) {
            std::string v = d.text(i, col[0]);
            // A share such as 0.42 is shown as "42 %". A cell that is not a number keeps its text,
            // as do the other columns.
            if (col[0] == std::string("target_above_share") && d.number(i, col[0]))
                v = num(*d.number(i, col[0]) * 100.0, 0) + " %";
            h += std::string("<td") + (col[0] == std::string("course") ? " class=\"l\"" : "") + ">" +
                 htmlEscape(v.empty() ? "–" : v) + "</td>";
        }
        h += "</tr>\n";
    }
    h += "</tbody>\n</table>\n</body>\n</html>\n";
    return h;
}

} // namespace kelvane::report
