/*
 * Paints the program's icon and the branding picture in code, without loading an image. One
 * routine draws the badge with every measure a fraction of the side it is given; the icon collects
 * that badge at several sizes, and the logo sets one above two centred lines of text.
 */
#include "uAppIcon.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor Navy(0x1f, 0x3a, 0x5f);
const QColor Teal(0x2a, 0x9d, 0x8f);

QPixmap IconPixmap(int ASide)
{
    QPixmap pixmap(ASide, ASide);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Leaves a 4% margin all round: at a side of 256 the box starts at 10.24 and is 235.52 wide.
    const QRectF box(ASide * 0.04, ASide * 0.04, ASide * 0.92, ASide * 0.92);
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0, Navy.lighter(125));
    fill.setColorAt(1, Navy);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(box, ASide * 0.2, ASide * 0.2);
    // A "Q" whose tail is a road.
    QPen ring(Qt::white, ASide * 0.11);
    ring.setCapStyle(Qt::RoundCap);
    p.setPen(ring);
    p.setBrush(Qt::NoBrush);
    const QRectF circle(ASide * 0.24, ASide * 0.2, ASide * 0.52, ASide * 0.52);
    // Qt counts arc angles in sixteenths of a degree, so this is the full circle.
    p.drawArc(circle, 0, 360 * 16);
    QPen tail(Teal, ASide * 0.11);
    tail.setCapStyle(Qt::RoundCap);
    p.setPen(tail);
    // The tail starts inside the ring and ends outside it; drawn later, it covers the white where
    // they cross.
    p.drawLine(QPointF(ASide * 0.6, ASide * 0.6), QPointF(ASide * 0.78, ASide * 0.8));
    return pixmap;
}

} // namespace

QIcon LoadAppIcon()
{
    QIcon icon;
    for (int side : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(IconPixmap(side));
    return icon;
}

QPixmap BrandingLogo(const QSize& ASize)
{
    QPixmap pixmap(ASize);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // For a height of 300 the icon is 120 high at y 25, the title box starts at 25 + 120 + 10 =
    // 155, and the line below it at 214 + 5 = 219, since QRect's bottom is the last row inside the
    // box.
    const int side = ASize.height() * 2 / 5;
    const QPixmap icon = IconPixmap(side);
    const int left = (ASize.width() - side) / 2;
    p.drawPixmap(left, ASize.height() / 12, icon);
    QFont title = p.font();
    title.setPixelSize(ASize.height() / 7);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Navy);
    const QRect titleBox(0, ASize.height() / 12 + side + ASize.height() / 30, ASize.width(), ASize.height() / 5);
    p.drawText(titleBox, Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("Quorvel"));
    QFont sub = p.font();
    sub.setPixelSize(ASize.height() / 16);
    sub.setBold(false);
    p.setFont(sub);
    p.setPen(QColor(0x5b, 0x6b, 0x7f));
    const QRect subBox(0, titleBox.bottom() + ASize.height() / 60, ASize.width(), ASize.height() / 8);
    p.drawText(subBox, Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("Vehicle hire management"));
    return pixmap;
}
