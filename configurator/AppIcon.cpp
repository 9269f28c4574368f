/*
 * Paints a small boat with vector shapes and packs three pixel sizes of it into one icon, so that
 * Qt can choose a fitting one.
 */
#include "configurator/AppIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace kelvane {
namespace {

// A boat with a sail on a blue lake, at `size` pixels square.
QPixmap drawIcon(int size)
{
    QPixmap pixmap(size, size);
    // A new QPixmap has undefined contents; without this the area outside the rounded corners
    // could show garbage.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Everything below is in a 32-unit grid: at size 48 the factor is 1.5 and the 30-unit tile
    // becomes 45 pixels wide.
    p.scale(size / 32.0, size / 32.0);

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 110, 190));
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
    p.setBrush(QColor(120, 190, 240));
    p.drawRect(QRectF(1, 22, 30, 3));

    QPainterPath hull;
    hull.moveTo(6, 20);
    hull.lineTo(26, 20);
    hull.lineTo(22, 25);
    hull.lineTo(10, 25);
    hull.closeSubpath();
    p.setBrush(QColor(230, 80, 40));
    p.drawPath(hull);

    QPainterPath sail;
    sail.moveTo(16, 5);
    sail.lineTo(16, 18);
    sail.lineTo(25, 18);
    sail.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(sail);
    p.setPen(QPen(QColor(60, 40, 20), 1.2));
    p.drawLine(QPointF(15.5, 4), QPointF(15.5, 20));
    return pixmap;
}

} // namespace

QIcon appIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48}) icon.addPixmap(drawIcon(size));
    return icon;
}

} // namespace kelvane
