/*
 * Draws the program's pictures with QPainter from shapes, gradients and text, without loading
 * image files. The private helpers each paint one motif, such as a flame, pipe or house, into a
 * painter they are given. Icons are designed on a 32 x 32 grid and pass through imageFromDesign,
 * which scales the painter, and iconFromDesign, which collects several sizes. The login, banner
 * and about pictures are painted back to front in pixels of their own, so the order of their calls
 * decides what covers what. Text and QPixmap need a running QGuiApplication, so call the public
 * functions after it exists.
 */
#include "ui/pictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRadialGradient>
#include <QtMath>
#include <functional>

namespace vt {

namespace {

using namespace Qt::StringLiterals;

const QString title = u"天然气收费管理系统"_s;

// The fill is needed because a new QImage has undefined pixels; without it, whatever the drawing
// leaves free would show noise.
QImage canvas(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Sized in pixels, so captions keep their proportion to the picture whatever the screen's
// resolution. Qt rejects a pixel size of 0 or less, hence the minimum: 0.4 rounds to 0 and becomes
// 1.
QFont pictureFont(qreal pixelSize, int weight = QFont::Bold) {
    QFont font;
    font.setFamilies(pictureFontFamilies());
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setWeight(QFont::Weight(weight));
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// A gas flame in the box: round at the foot, drawn up to a slightly leaning point.
// `lean` moves the point sideways by that share of the width.
QPainterPath flamePath(const QRectF& box, qreal lean = 0.0) {
    // Turns shares of the box into points, so one outline serves any size. For the icon's box at
    // (8, 3.5), 16 wide and 25.5 high, at(0.5, 1.0) gives (16, 29), the middle of the foot.
    auto at = [&](qreal x, qreal y) {
        return QPointF(box.left() + x * box.width(), box.top() + y * box.height());
    };
    const qreal tip = 0.5 + lean;
    QPainterPath path;
    // The outline runs from the point down the right side, round the foot and up the left. The
    // control points near the point move with tip while the foot stays put, so leaning bends the
    // flame instead of shifting it. On both sides of the foot the control points lie level with
    // it, which keeps the curve free of a corner there.
    path.moveTo(at(tip, 0.0));
    path.cubicTo(at(tip + 0.10, 0.20), at(0.97, 0.42), at(0.94, 0.68));
    path.cubicTo(at(0.91, 0.90), at(0.73, 1.0), at(0.5, 1.0));
    path.cubicTo(at(0.27, 1.0), at(0.09, 0.90), at(0.06, 0.68));
    path.cubicTo(at(0.03, 0.45), at(0.28, 0.34), at(tip - 0.12, 0.17));
    path.cubicTo(at(tip - 0.07, 0.10), at(tip - 0.03, 0.05), at(tip, 0.0));
    path.closeSubpath();
    return path;
}

// The blue gas flame with its pale heart and a soft glow around it.
void drawFlame(QPainter& p, const QRectF& box, qreal lean = 0.0, bool glow = true) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (glow) {
        // The glow fades to full transparency at its rim, so the circle shows no edge. Its radius
        // is three quarters of the flame's height and reaches well beyond the box: 88.5 for a
        // flame 118 high and 76 wide. Callers need that room around the box or pass glow as false.
        QRadialGradient halo(box.center() + QPointF(0, box.height() * 0.12), box.height() * 0.75);
        halo.setColorAt(0.0, QColor(120, 190, 255, 110));
        halo.setColorAt(0.6, QColor(120, 190, 255, 40));
        halo.setColorAt(1.0, QColor(120, 190, 255, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(halo);
        p.drawEllipse(box.center() + QPointF(0, box.height() * 0.12), box.height() * 0.75,
                      box.height() * 0.75);
    }
    QLinearGradient outer(box.topLeft(), box.bottomLeft());
    outer.setColorAt(0.0, QColor(110, 200, 255));
    outer.setColorAt(0.55, QColor(30, 120, 235));
    outer.setColorAt(1.0, QColor(10, 50, 170));
    // The outline grows with the flame but never gets thinner than 0.6. A width of 76 gives about
    // 1.27, while the icon's 16 would give 0.27 and takes the minimum.
    p.setPen(QPen(QColor(10, 40, 120, 160), qMax(0.6, box.width() / 60.0)));
    p.setBrush(outer);
    p.drawPath(flamePath(box, lean));

    // The pale heart is centred across the flame, from 27 to 73 percent of its width, and ends at
    // 96 percent of its height, so a rim of blue remains below it.
    const QRectF heart(box.left() + box.width() * 0.27, box.top() + box.height() * 0.38,
                       box.width() * 0.46, box.height() * 0.58);
    QLinearGradient inner(heart.topLeft(), heart.bottomLeft());
    inner.setColorAt(0.0, QColor(200, 240, 255));
    inner.setColorAt(1.0, QColor(255, 255, 255));
    p.setPen(Qt::NoPen);
    p.setBrush(inner);
    p.drawPath(flamePath(heart, lean * 0.6));
    p.restore();
}

// Text with a coloured outline, for captions drawn over pictures.
void drawOutlinedText(QPainter& p, const QPointF& baseline, const QString& text, const QFont& font,
                      const QColor& fill, const QColor& outline, qreal outlineWidth) {
    QPainterPath path;
    // addText takes the left end of the baseline, not the top corner of the text.
    path.addText(baseline, font, text);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(outline, outlineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // The outline is stroked first and the fill drawn over it, which hides the inner half of the
    // stroke. A width of 4.5 thus shows as about 2.25 around the letters, and the strokes keep
    // their full weight.
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(path);
    p.restore();
}

// A length of yellow gas pipe between two points on one horizontal or vertical line.
void drawPipe(QPainter& p, QPointF from, QPointF to, qreal thickness) {
    // Points that differ in y count as a vertical pipe, so a slanted pair would be drawn upright
    // at from.x(). The qMin and qAbs below let the two ends come in either order.
    const bool horizontal = qFuzzyCompare(from.y(), to.y());
    const QRectF body = horizontal
                            ? QRectF(QPointF(qMin(from.x(), to.x()), from.y() - thickness / 2),
                                     QSizeF(qAbs(to.x() - from.x()), thickness))
                            : QRectF(QPointF(from.x() - thickness / 2, qMin(from.y(), to.y())),
                                     QSizeF(thickness, qAbs(to.y() - from.y())));
    // The shading runs across the pipe, dark at both edges and brightest at 35 percent, which
    // makes the flat rectangle look round.
    QLinearGradient shade = horizontal ? QLinearGradient(body.topLeft(), body.bottomLeft())
                                       : QLinearGradient(body.topLeft(), body.topRight());
    shade.setColorAt(0.0, QColor(150, 110, 10));
    shade.setColorAt(0.35, QColor(255, 222, 90));
    shade.setColorAt(0.6, QColor(235, 180, 30));
    shade.setColorAt(1.0, QColor(120, 85, 5));
    p.fillRect(body, shade);
}

// A collar standing out on both sides of the pipe. For thickness 14 it is 7 long and 22.4 across,
// so it projects 4.2 on each side. horizontalPipe has to match the pipe it sits on, or the collar
// lies along it.
void drawFlange(QPainter& p, QPointF centre, qreal thickness, bool horizontalPipe) {
    const QRectF ring = horizontalPipe
                            ? QRectF(centre.x() - thickness * 0.25, centre.y() - thickness * 0.8,
                                     thickness * 0.5, thickness * 1.6)
                            : QRectF(centre.x() - thickness * 0.8, centre.y() - thickness * 0.25,
                                     thickness * 1.6, thickness * 0.5);
    QLinearGradient shade = horizontalPipe ? QLinearGradient(ring.topLeft(), ring.bottomLeft())
                                           : QLinearGradient(ring.topLeft(), ring.topRight());
    shade.setColorAt(0.0, QColor(110, 80, 10));
    shade.setColorAt(0.4, QColor(240, 200, 70));
    shade.setColorAt(1.0, QColor(100, 70, 5));
    p.fillRect(ring, shade);
}

// foot is the middle of the wall's bottom edge, and y grows downwards. The wall is 0.6 of size
// high and the roof adds 0.42, so a house of size 14 reaches about 14.3 above its foot. The roof
// overhangs by 0.12 of size on each side, which counts when houses stand near an edge.
void drawHouse(QPainter& p, QPointF foot, qreal size) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF wall(foot.x() - size / 2, foot.y() - size * 0.6, size, size * 0.6);
    p.setPen(QPen(QColor(120, 110, 100), 0.8));
    p.setBrush(QColor(250, 246, 236));
    p.drawRect(wall);
    QPainterPath roof;
    roof.moveTo(wall.left() - size * 0.12, wall.top());
    roof.lineTo(foot.x(), wall.top() - size * 0.42);
    roof.lineTo(wall.right() + size * 0.12, wall.top());
    roof.closeSubpath();
    p.setBrush(QColor(196, 70, 50));
    p.drawPath(roof);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 140, 200));
    p.drawRect(
        QRectF(wall.left() + size * 0.15, wall.top() + size * 0.15, size * 0.22, size * 0.2));
    p.setBrush(QColor(130, 90, 60));
    // The door starts 0.25 of size below the wall's top and is 0.35 high, which together make the
    // wall's 0.6, so it ends on the ground.
    p.drawRect(
        QRectF(wall.right() - size * 0.35, wall.top() + size * 0.25, size * 0.2, size * 0.35));
    p.restore();
}

void drawCloud(QPainter& p, QPointF centre, qreal size) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 190));
    p.drawEllipse(centre, size, size * 0.45);
    p.drawEllipse(centre + QPointF(-size * 0.55, size * 0.1), size * 0.55, size * 0.32);
    p.drawEllipse(centre + QPointF(size * 0.2, -size * 0.25), size * 0.5, size * 0.4);
    p.drawEllipse(centre + QPointF(size * 0.7, size * 0.08), size * 0.5, size * 0.3);
    p.restore();
}

// An icon drawn in a 32 x 32 design, rendered crisply at the usual sizes.
QImage imageFromDesign(const std::function<void(QPainter&)>& draw, int size) {
    QImage image = canvas(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // From here on the design draws in units of 1/32 of the picture. Pen widths and font sizes
    // scale too: at size 16 a pen of 1.2 comes out as 0.6 pixels.
    p.scale(size / 32.0, size / 32.0);
    draw(p);
    // The painter is ended before the image is returned, so that nothing is still painting on it
    // when the caller takes it.
    p.end();
    return image;
}

// Each size is drawn afresh from the shapes rather than scaled from one bitmap, which would blur
// lines at the small sizes.
QIcon iconFromDesign(const std::function<void(QPainter&)>& draw,
                     QList<int> sizes = {16, 24, 32, 48}) {
    QIcon icon;
    for (int size : sizes)
        icon.addPixmap(QPixmap::fromImage(imageFromDesign(draw, size)));
    return icon;
}

// The program's icon on its 32 x 32 design grid: the flame on a blue tile.
void drawAppIcon(QPainter& p) {
    QLinearGradient tile(0, 0, 0, 32);
    tile.setColorAt(0, QColor(30, 90, 170));
    tile.setColorAt(1, QColor(10, 40, 100));
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
    // The glow is off because its circle would spill over the tile's rounded edge.
    drawFlame(p, QRectF(8, 3.5, 16, 25.5), 0.04, false);
}

// A filled arrow head with its tip at `tip`, pointing along `direction` (a unit vector).
void arrowHead(QPainter& p, QPointF tip, QPointF direction, qreal length, const QColor& colour) {
    const QPointF back = tip - direction * length;
    // direction turned by a quarter, giving half the base. The head is 1.3 times as wide as it is
    // long, 10.4 for a length of 8. A direction that is not of length 1 would stretch the head by
    // the same factor.
    const QPointF side(-direction.y() * length * 0.65, direction.x() * length * 0.65);
    QPainterPath head;
    head.moveTo(tip);
    head.lineTo(back + side);
    head.lineTo(back - side);
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(head);
}

void drawRefresh(QPainter& p) {
    const QColor green(40, 150, 60);
    const QPointF centre(16, 16);
    const qreal radius = 10;
    p.setPen(QPen(green, 3.4, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    // two arcs turning counter-clockwise, each ending in a head
    for (qreal start : {105.0, 285.0}) {
        // Two spans of 125 degrees leave a gap of 55 after each arc, which gives the arrow heads
        // room.
        const qreal span = 125.0;
        // Set again on each pass because arrowHead leaves the painter without a pen and with a
        // filled brush; the second arc would otherwise not appear.
        p.setPen(QPen(green, 3.4, Qt::SolidLine, Qt::FlatCap));
        p.setBrush(Qt::NoBrush);
        // drawArc counts in sixteenths of a degree, counter-clockwise from three o'clock, so 105
        // degrees becomes 1680.
        p.drawArc(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius),
                  int(start * 16), int(span * 16));
        const qreal end = qDegreesToRadians(start + span);
        // The sine is negated because y grows downwards on screen. The first arc ends at 105 + 125
        // = 230 degrees, about (9.6, 23.7).
        const QPointF at = centre + QPointF(qCos(end) * radius, -qSin(end) * radius);
        const QPointF along(-qSin(end), -qCos(end)); // the way the arc turns, on screen
        // The tip lies 6 beyond the arc's end and the head is 8 long, so its base reaches 2 back
        // over the arc and hides the blunt end.
        arrowHead(p, at + along * 6.0, along, 8.0, green);
    }
}

// All distances are taken from the centre of the head and multiplied by scale, but the pen width
// is not. The shoulders end 17 * scale below that centre. Clothing and outline derive from the one
// colour passed in, so the caller recolours the figure with a single argument.
void drawPerson(QPainter& p, QPointF headCentre, qreal scale, const QColor& colour) {
    QLinearGradient body(headCentre + QPointF(0, 6 * scale), headCentre + QPointF(0, 18 * scale));
    body.setColorAt(0, colour.lighter(130));
    body.setColorAt(1, colour.darker(130));
    QPainterPath shoulders;
    shoulders.moveTo(headCentre + QPointF(-9 * scale, 17 * scale));
    shoulders.cubicTo(headCentre + QPointF(-9 * scale, 8 * scale),
                      headCentre + QPointF(-5 * scale, 6 * scale),
                      headCentre + QPointF(0, 6 * scale));
    shoulders.cubicTo(headCentre + QPointF(5 * scale, 6 * scale),
                      headCentre + QPointF(9 * scale, 8 * scale),
                      headCentre + QPointF(9 * scale, 17 * scale));
    shoulders.closeSubpath();
    p.setPen(QPen(colour.darker(170), 0.8));
    p.setBrush(body);
    p.drawPath(shoulders);
    QRadialGradient head(headCentre - QPointF(1.5 * scale, 1.5 * scale), 6 * scale);
    head.setColorAt(0, QColor(255, 226, 190));
    head.setColorAt(1, QColor(220, 160, 110));
    p.setBrush(head);
    p.setPen(QPen(QColor(150, 100, 60), 0.8));
    p.drawEllipse(headCentre, 4.6 * scale, 4.6 * scale);
}

void drawAddCustomer(QPainter& p) {
    drawPerson(p, QPointF(13, 9), 1.0, QColor(50, 110, 200));
    p.setPen(QPen(QColor(20, 100, 30), 1));
    p.setBrush(QColor(60, 170, 70));
    // Drawn after the person, so that the badge covers the edge of the right shoulder.
    p.drawEllipse(QPointF(24, 23), 7, 7);
    p.setPen(QPen(Qt::white, 2.6, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(24, 18.8), QPointF(24, 27.2));
    p.drawLine(QPointF(19.8, 23), QPointF(28.2, 23));
}

void drawMonthReading(QPainter& p) {
    // The underscore is there because case is a C++ keyword.
    QLinearGradient case_(QPointF(0, 3), QPointF(0, 29));
    case_.setColorAt(0, QColor(235, 238, 242));
    case_.setColorAt(1, QColor(170, 178, 190));
    p.setPen(QPen(QColor(70, 80, 95), 1.2));
    p.setBrush(case_);
    p.drawRoundedRect(QRectF(4, 3, 24, 26), 3, 3);
    // counter window with digit wheels
    p.setBrush(QColor(30, 35, 45));
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(7, 7, 18, 7));
    for (int i = 0; i < 4; ++i) {
        // The wheels start at 8.2, 12.5, 16.8 and 21.1; the last, at index 3, is red and ends at
        // 24.1, inside the window's right edge of 25.
        p.setBrush(i == 3 ? QColor(230, 60, 50) : QColor(245, 245, 245));
        p.drawRect(QRectF(8.2 + i * 4.3, 8.2, 3, 4.6));
    }
    // the dial
    p.setPen(QPen(QColor(70, 80, 95), 1));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(16, 21.5), 5, 5);
    p.setPen(QPen(QColor(220, 50, 40), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(16, 21.5), QPointF(19, 18.8));
}

void drawPayment(QPainter& p) {
    auto coin = [&](QPointF c, qreal r) {
        QRadialGradient gold(c - QPointF(r * 0.3, r * 0.3), r * 1.2);
        gold.setColorAt(0, QColor(255, 240, 150));
        gold.setColorAt(0.7, QColor(235, 180, 40));
        gold.setColorAt(1, QColor(180, 120, 10));
        p.setPen(QPen(QColor(140, 90, 0), 1));
        p.setBrush(gold);
        p.drawEllipse(c, r, r);
    };
    // a small stack behind, one big coin in front
    for (int i = 0; i < 3; ++i) {
        p.setPen(QPen(QColor(140, 90, 0), 1));
        p.setBrush(QColor(230, 175, 40));
        // Each coin lies 3.5 higher than the one before, at 22, 18.5 and 15, and is drawn over it,
        // so the pile is seen from above.
        p.drawEllipse(QRectF(15, 22 - i * 3.5, 14, 5.5));
    }
    coin(QPointF(13, 15), 10);
    QFont font;
    font.setFamilies(pictureFontFamilies());
    font.setPixelSize(14);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(130, 70, 0));
    // The rectangle is the square around the big coin, centre (13, 15) and radius 10, so centring
    // the sign in it centres it on the coin. Move both together. The font's 14 pixels are design
    // units and become 21 in the 48-pixel icon.
    p.drawText(QRectF(3, 5, 20, 20), Qt::AlignCenter, u"¥"_s);
}

void drawPrint(QPainter& p) {
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(9, 3, 14, 10));
    QLinearGradient body(QPointF(0, 11), QPointF(0, 24));
    body.setColorAt(0, QColor(200, 205, 212));
    body.setColorAt(1, QColor(120, 126, 136));
    p.setPen(QPen(QColor(60, 64, 70), 1.2));
    p.setBrush(body);
    // The body covers the lower end of the sheet drawn above, and the second sheet is drawn over
    // the body, so paper seems to go in at the back and come out in front.
    p.drawRoundedRect(QRectF(3, 11, 26, 13), 2.5, 2.5);
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(8, 19, 16, 10));
    p.setPen(QPen(QColor(70, 110, 200), 1));
    p.drawLine(QPointF(10.5, 22.5), QPointF(21.5, 22.5));
    p.drawLine(QPointF(10.5, 25.5), QPointF(18.5, 25.5));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 200, 80));
    p.drawEllipse(QPointF(25, 15), 1.4, 1.4);
}

void drawFullList(QPainter& p) {
    // Draws a sheet with its top right corner cut off by 5. The back sheet stops after its
    // outline, since the front one hides most of it.
    auto page = [&](QPointF origin, bool front) {
        QPainterPath sheet;
        sheet.moveTo(origin);
        sheet.lineTo(origin + QPointF(13, 0));
        sheet.lineTo(origin + QPointF(18, 5));
        sheet.lineTo(origin + QPointF(18, 24));
        sheet.lineTo(origin + QPointF(0, 24));
        sheet.closeSubpath();
        p.setPen(QPen(QColor(90, 100, 115), 1));
        p.setBrush(front ? QColor(255, 255, 255) : QColor(225, 230, 238));
        p.drawPath(sheet);
        if (!front)
            return;
        p.setBrush(QColor(200, 208, 220));
        QPainterPath fold;
        fold.moveTo(origin + QPointF(13, 0));
        fold.lineTo(origin + QPointF(13, 5));
        fold.lineTo(origin + QPointF(18, 5));
        fold.closeSubpath();
        p.drawPath(fold);
        for (int i = 0; i < 5; ++i) {
            // With the front sheet's origin at 5.5 the rows run from 14 to 27.2, above its bottom
            // edge at 29.5. Another row would fall below that edge.
            const qreal y = origin.y() + 8.5 + i * 3.3;
            p.setPen(QPen(QColor(50, 110, 200), 1.3));
            p.drawLine(QPointF(origin.x() + 3, y), QPointF(origin.x() + 5, y));
            p.setPen(QPen(QColor(120, 130, 145), 1.3));
            p.drawLine(QPointF(origin.x() + 7, y), QPointF(origin.x() + 15, y));
        }
    };
    page(QPointF(10, 2.5), false);
    page(QPointF(5, 5.5), true);
}

void drawTemporaryBackup(QPainter& p) {
    QLinearGradient disk(QPointF(0, 3), QPointF(0, 29));
    disk.setColorAt(0, QColor(70, 120, 210));
    disk.setColorAt(1, QColor(25, 60, 140));
    QPainterPath body;
    body.moveTo(4, 4);
    body.lineTo(24, 4);
    body.lineTo(28, 8);
    body.lineTo(28, 28);
    body.lineTo(4, 28);
    body.closeSubpath();
    p.setPen(QPen(QColor(15, 35, 90), 1.2));
    p.setBrush(disk);
    p.drawPath(body);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(210, 215, 222));
    p.drawRect(QRectF(9, 4.6, 13, 8));
    p.setBrush(QColor(40, 70, 140));
    p.drawRect(QRectF(17, 6, 3, 5));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(7.5, 16, 17, 10.5), 1.5, 1.5);
    // a little clock: the backup of the moment
    p.setPen(QPen(QColor(60, 70, 90), 1.1));
    // The brush is still the label's white, so the clock face is filled with it.
    p.drawEllipse(QPointF(16, 21.2), 3.6, 3.6);
    p.drawLine(QPointF(16, 21.2), QPointF(16, 18.8));
    p.drawLine(QPointF(16, 21.2), QPointF(18, 21.2));
}

void drawClose(QPainter& p) {
    QRadialGradient red(QPointF(13, 12), 16);
    red.setColorAt(0, QColor(255, 120, 110));
    red.setColorAt(1, QColor(190, 30, 25));
    p.setPen(QPen(QColor(130, 20, 15), 1));
    p.setBrush(red);
    p.drawEllipse(QPointF(16, 16), 13, 13);
    p.setPen(QPen(Qt::white, 2.8, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // The arc starts at 120 degrees and turns 300 counter-clockwise to 60, leaving a gap of 60 at
    // the top. The upright line below goes through that gap and completes the power sign.
    p.drawArc(QRectF(9.5, 10, 13, 13), 120 * 16, 300 * 16);
    p.drawLine(QPointF(16, 7.5), QPointF(16, 16));
}

void drawVillage(QPainter& p, bool open) {
    drawHouse(p, QPointF(11, 28), 14);
    drawHouse(p, QPointF(22, 24), 14);
    if (open) {
        // lit windows and a warm glow: the group is open
        QRadialGradient glow(QPointF(16, 20), 15);
        glow.setColorAt(0, QColor(255, 220, 90, 120));
        glow.setColorAt(1, QColor(255, 220, 90, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(QPointF(16, 20), 15, 15);
        p.setBrush(QColor(255, 210, 60));
        // These patches lie over the windows that drawHouse painted, and their places are written
        // out by hand. The first house has its wall from (4, 19.6) and its window at about (6.1,
        // 21.7). Moving or resizing the houses means moving the patches as well.
        p.drawRect(QRectF(6.4, 21.5, 3.2, 2.9));
        p.drawRect(QRectF(17.4, 17.5, 3.2, 2.9));
    }
}

void drawTreeCustomer(QPainter& p, bool selected) {
    if (selected) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 200, 60, 150));
        // The highlight is painted before the person, so it stays a background.
        p.drawRoundedRect(QRectF(2, 2, 28, 28), 6, 6);
    }
    drawPerson(p, QPointF(16, 10), 1.25, selected ? QColor(230, 120, 20) : QColor(50, 110, 200));
}

QImage cursorFrame(int index, int count) {
    QImage image = canvas(32, 32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // index / count is the share of one full turn. Over that turn the flame sways once to each
    // side while it stretches and shrinks twice, and the frame after the last would equal the
    // first, so the loop closes without a jump. count must not be 0.
    const qreal phase = 2 * M_PI * index / count;
    const qreal lean = 0.12 * qSin(phase);
    const qreal stretch = 1.0 + 0.12 * qCos(phase * 2);
    // The height and the top change together, so the foot stays at y = 30. With 8 frames, frame 0
    // is upright and 15.68 high, and frame 2 leans by 0.12 and is 12.32 high.
    const QRectF box(17 - 0.5 * stretch, 30 - 14 * stretch, 13, 14 * stretch);
    drawFlame(p, box, lean, false);
    // a classic arrow, white with a black rim, tip at (1, 1)
    QPainterPath arrow;
    arrow.moveTo(1, 1);
    arrow.lineTo(1, 18);
    arrow.lineTo(5, 14);
    arrow.lineTo(8, 21);
    arrow.lineTo(11, 20);
    arrow.lineTo(8, 13);
    arrow.lineTo(13, 13);
    arrow.closeSubpath();
    p.setPen(QPen(Qt::black, 1.1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::white);
    p.drawPath(arrow);
    return image;
}

} // namespace

// Qt tries the families in this order and takes one that is installed. They are Chinese fonts
// because the captions are mostly Chinese.
QStringList pictureFontFamilies() {
    return {u"Noto Sans CJK SC"_s, u"Source Han Sans SC"_s,
            u"Microsoft YaHei"_s,  u"WenQuanYi Micro Hei"_s,
            u"SimHei"_s,           u"宋体"_s};
}

QImage loginPicture() {
    const int w = 457, h = 277;
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // The gradient ends at y = 200 and its last colour continues below, where the hills cover it.
    QLinearGradient sky(0, 0, 0, 200);
    sky.setColorAt(0.0, QColor(58, 128, 200));
    sky.setColorAt(0.6, QColor(140, 195, 235));
    sky.setColorAt(1.0, QColor(225, 242, 250));
    p.fillRect(image.rect(), sky);

    QRadialGradient sun(QPointF(395, 48), 40);
    sun.setColorAt(0.0, QColor(255, 252, 225, 255));
    sun.setColorAt(0.35, QColor(255, 240, 170, 220));
    sun.setColorAt(1.0, QColor(255, 240, 170, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(sun);
    p.drawEllipse(QPointF(395, 48), 40, 40);

    drawCloud(p, QPointF(250, 36), 22);
    drawCloud(p, QPointF(60, 28), 16);
    drawCloud(p, QPointF(330, 82), 13);

    QPainterPath far;
    far.moveTo(0, 190);
    far.cubicTo(70, 150, 130, 165, 190, 178);
    far.cubicTo(260, 150, 340, 155, 457, 175);
    far.lineTo(457, 277);
    far.lineTo(0, 277);
    far.closeSubpath();
    // There is still no pen from the sun: drawCloud restores the painter's state, as drawHouse
    // does, so the hills get no outline.
    p.setBrush(QColor(150, 196, 170));
    p.drawPath(far);

    drawHouse(p, QPointF(300, 186), 18);
    drawHouse(p, QPointF(328, 183), 15);
    drawHouse(p, QPointF(392, 182), 17);
    drawHouse(p, QPointF(420, 186), 14);

    QPainterPath near;
    near.moveTo(0, 205);
    near.cubicTo(110, 185, 200, 200, 280, 196);
    near.cubicTo(350, 192, 410, 190, 457, 198);
    near.lineTo(457, 277);
    near.lineTo(0, 277);
    near.closeSubpath();
    QLinearGradient grass(0, 190, 0, 277);
    grass.setColorAt(0, QColor(110, 175, 95));
    grass.setColorAt(1, QColor(70, 130, 70));
    p.setBrush(grass);
    p.drawPath(near);

    // the main pipeline and the burner it feeds
    drawPipe(p, QPointF(0, 238), QPointF(457, 238), 14);
    // The riser ends on the middle line of the main pipe and is drawn over it, so the two look
    // joined. Its upper end at 180 disappears under the burner head, which reaches down to 182.
    drawPipe(p, QPointF(96, 180), QPointF(96, 238), 12);
    for (int x : {30, 170, 260, 350, 430})
        drawFlange(p, QPointF(x, 238), 14, true);
    drawFlange(p, QPointF(96, 205), 12, false);
    // a valve wheel on the riser
    p.setPen(QPen(QColor(170, 30, 30), 3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(96, 220), 9, 3.2);
    p.drawLine(QPointF(87, 220), QPointF(105, 220));
    // risers going off to the village
    drawPipe(p, QPointF(300, 204), QPointF(300, 238), 7);
    // These risers share x = 300 and x = 392 with two of the houses, so each seems to lead to one.
    drawPipe(p, QPointF(392, 200), QPointF(392, 238), 7);
    // burner head
    QLinearGradient steel(78, 0, 114, 0);
    steel.setColorAt(0, QColor(70, 75, 85));
    steel.setColorAt(0.4, QColor(190, 195, 205));
    steel.setColorAt(1, QColor(60, 64, 72));
    p.setPen(Qt::NoPen);
    p.setBrush(steel);
    p.drawRoundedRect(QRectF(76, 172, 40, 10), 3, 3);

    // The box is centred on x = 96 like the riser and the burner head, and ends at 170, just above
    // the head's top at 172. Its glow spreads over whatever is already painted.
    drawFlame(p, QRectF(58, 52, 76, 118));

    drawOutlinedText(p, QPointF(168, 122), title, pictureFont(29), QColor(255, 255, 255),
                     QColor(20, 60, 130), 4.5);
    const QFont small = pictureFont(14, QFont::Bold);
    const QString motto = u"Veltrane  抄表 · 收费 · 账务"_s;
    p.setFont(small);
    p.setPen(QColor(15, 45, 100, 170));
    // A dark copy one pixel right and down, drawn first, acts as a shadow that keeps the light
    // text readable.
    p.drawText(QPointF(237, 152), motto);
    p.setPen(QColor(255, 252, 230));
    p.drawText(QPointF(236, 151), motto);
    p.end();
    // The sky has filled the whole picture, so it is opaque and the alpha channel can go.
    return image.convertToFormat(QImage::Format_RGB32);
}

QImage bannerPicture(int width) {
    // A width of 0 or less would give a null image that no painter can draw on.
    width = qMax(width, 1);
    const int h = 48;
    QImage image = canvas(width, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sea(0, 0, width, 0);
    sea.setColorAt(0.0, QColor(12, 52, 110));
    sea.setColorAt(0.6, QColor(26, 110, 170));
    sea.setColorAt(1.0, QColor(70, 170, 210));
    p.fillRect(image.rect(), sea);
    // Light at the top, clear in the middle and dark at the bottom, laid over the sea to make the
    // flat band look curved.
    QLinearGradient sheen(0, 0, 0, h);
    sheen.setColorAt(0.0, QColor(255, 255, 255, 60));
    sheen.setColorAt(0.5, QColor(255, 255, 255, 0));
    sheen.setColorAt(1.0, QColor(0, 0, 0, 50));
    p.fillRect(image.rect(), sheen);
    // faint waves along the band
    for (int line = 0; line < 4; ++line) {
        QPainterPath wave;
        // The waves lie around 12, 21, 30 and 39 and swing by 3, so the lowest reaches 42 and
        // stays inside the band of 48. Their length and phase change with the line number, so they
        // don't run parallel.
        const qreal base = 12 + line * 9;
        wave.moveTo(0, base);
        for (int x = 0; x <= width; x += 8)
            wave.lineTo(x, base + 3.0 * qSin(x / (38.0 + line * 9) + line));
        p.setPen(QPen(QColor(255, 255, 255, 28 + line * 6), 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(wave);
    }
    const QFont font = pictureFont(20);
    const int textWidth = QFontMetrics(font).horizontalAdvance(title);
    // The caption is set from the right with a margin of 16. With width 300 and a text 180 wide it
    // starts at 104, and the flame fills 72 to 95 before it. In a band narrower than the text the
    // start turns negative and the caption loses its beginning, not its end.
    const qreal textLeft = width - textWidth - 16;
    drawFlame(p, QRectF(textLeft - 32, 6, 23, 36));
    drawOutlinedText(p, QPointF(textLeft, 32), title, font, QColor(255, 255, 255),
                     QColor(5, 30, 70, 180), 3);
    p.end();
    return image.convertToFormat(QImage::Format_RGB32);
}

QIcon toolbarIcon(ToolbarIcon which) {
    switch (which) {
    case ToolbarIcon::Refresh:
        return iconFromDesign(drawRefresh);
    case ToolbarIcon::AddCustomer:
        return iconFromDesign(drawAddCustomer);
    case ToolbarIcon::MonthReading:
        return iconFromDesign(drawMonthReading);
    case ToolbarIcon::Payment:
        return iconFromDesign(drawPayment);
    case ToolbarIcon::Print:
        return iconFromDesign(drawPrint);
    case ToolbarIcon::FullList:
        return iconFromDesign(drawFullList);
    case ToolbarIcon::TemporaryBackup:
        return iconFromDesign(drawTemporaryBackup);
    case ToolbarIcon::Close:
        return iconFromDesign(drawClose);
    }
    // Reached for a value outside the enumerators and gives a null icon.
    return {};
}

QIcon treeIcon(TreeIcon which) {
    switch (which) {
    case TreeIcon::VillageClosed:
        // iconFromDesign expects a function of the painter alone, so the lambda fixes the second
        // argument.
        return iconFromDesign([](QPainter& p) { drawVillage(p, false); });
    case TreeIcon::VillageOpen:
        return iconFromDesign([](QPainter& p) { drawVillage(p, true); });
    case TreeIcon::Customer:
        return iconFromDesign([](QPainter& p) { drawTreeCustomer(p, false); });
    case TreeIcon::CustomerSelected:
        return iconFromDesign([](QPainter& p) { drawTreeCustomer(p, true); });
    }
    return {};
}

QImage aboutPicture() {
    const int w = 180, h = 240;
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient night(0, 0, 0, h);
    night.setColorAt(0, QColor(16, 40, 90));
    night.setColorAt(1, QColor(40, 110, 170));
    p.setPen(Qt::NoPen);
    p.setBrush(night);
    // Only the rounded tile is filled. The corners stay transparent, which is why this picture
    // keeps its alpha channel at the end.
    p.drawRoundedRect(QRectF(0, 0, w, h), 14, 14);
    drawFlame(p, QRectF(48, 26, 84, 128));
    const QFont name = pictureFont(26);
    const int nameWidth = QFontMetrics(name).horizontalAdvance(u"Veltrane"_s);
    // The measured width centres the text: a name 100 wide starts at 40 in the 180 wide picture.
    drawOutlinedText(p, QPointF((w - nameWidth) / 2.0, 190), u"Veltrane"_s, name,
                     QColor(255, 255, 255), QColor(10, 30, 70), 3);
    const QFont line = pictureFont(14, QFont::Medium);
    const int lineWidth = QFontMetrics(line).horizontalAdvance(title);
    drawOutlinedText(p, QPointF((w - lineWidth) / 2.0, 218), title, line, QColor(255, 245, 200),
                     QColor(10, 30, 70, 160), 2);
    p.end();
    return image;
}

QImage shapedDecoration() {
    QImage image = canvas(173, 172);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The surroundings stay transparent. PictureWindow takes its size from this image and cuts its
    // outline from the alpha, so a change to the flame also changes the shape of that window.
    drawFlame(p, QRectF(24, 4, 125, 164), 0.06, false);
    p.end();
    return image;
}

QImage appIconPicture(int size) {
    return imageFromDesign(drawAppIcon, size);
}

QIcon appIcon() {
    QIcon icon;
    for (int size : appIconSizes())
        icon.addPixmap(QPixmap::fromImage(appIconPicture(size)));
    return icon;
}

QList<QImage> cursorFrames() {
    constexpr int count = 8;
    QList<QImage> frames;
    // Eight frames are an eighth of a turn apart, and cursorFrame needs the same count in each
    // call for the steps to be even.
    for (int i = 0; i < count; ++i)
        frames.append(cursorFrame(i, count));
    return frames;
}

} // namespace vt
