#pragma once
// The configurator's window icon, drawn in code.

#include <QIcon>

namespace kelvane {
QIcon appIcon();
}
