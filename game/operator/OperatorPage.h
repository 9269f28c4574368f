#pragma once
// The one page the operator's browser loads: markup, style and script in one
// text, nothing fetched from elsewhere. It polls /status.json and /frame.jpg.

#include <string>

namespace kelvane {

const std::string& operatorPageHtml();

} // namespace kelvane
