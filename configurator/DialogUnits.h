#pragma once
// Dialog units: layout positions that scale with the dialog's font. One
// horizontal unit is a quarter of the font's average character width, one
// vertical unit an eighth of its height, so a layout keeps its proportions
// at any font and screen resolution.

#include <QFont>
#include <QRect>

namespace kelvane {

class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);

    int x(int units) const { return (units * baseX_ + 2) / 4; }
    int y(int units) const { return (units * baseY_ + 4) / 8; }
    QRect rect(int left, int top, int width, int height) const
    {
        return QRect(x(left), y(top), x(width), y(height));
    }

    int baseX() const { return baseX_; }
    int baseY() const { return baseY_; }

private:
    int baseX_;
    int baseY_;
};

} // namespace kelvane
