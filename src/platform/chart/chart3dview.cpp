#include "platform/chart/chart3dview.h"

#include <QLocale>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace kq::platform::chart {

Chart3DView::Chart3DView(QWidget *parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

void Chart3DView::setChart(const ChartData &data, Kind kind, bool legend)
{
    m_data = data;
    m_kind = kind;
    m_legend = legend;
    update();
}

QColor Chart3DView::seriesColor(int j)
{
    static const QColor colours[] = {
        QColor(0x20, 0x9f, 0xdf), QColor(0x99, 0xca, 0x53), QColor(0xf6, 0xa6, 0x25),
        QColor(0x6d, 0x5f, 0xd5), QColor(0xbf, 0x59, 0x3e), QColor(0x03, 0x2a, 0x40),
    };
    return colours[(std::max(j, 1) - 1) % 6];
}

namespace {

// A step of the value axis that gives about five lines.
double niceStep(double range)
{
    const double raw = range / 5;
    const double mag = std::pow(10.0, std::floor(std::log10(raw)));
    for (double f : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        if (raw <= f * mag)
            return f * mag;
    }
    return 10 * mag;
}

// The value range, 0 included, widened to whole steps.
struct ValueRange
{
    double lo = 0;
    double hi = 0;
    double step = 1;
};

ValueRange valueRange(const ChartData &data, int categories, int series)
{
    ValueRange r;
    for (int i = 1; i <= categories; ++i) {
        for (int j = 1; j <= series; ++j) {
            r.lo = std::min(r.lo, data.number(i, j));
            r.hi = std::max(r.hi, data.number(i, j));
        }
    }
    if (r.hi == r.lo)
        r.hi = r.lo + 1;
    r.step = niceStep(r.hi - r.lo);
    r.lo = std::floor(r.lo / r.step) * r.step;
    r.hi = std::ceil(r.hi / r.step) * r.step;
    return r;
}

// The oblique frame: each series moves right and up by one depth step.
struct Frame
{
    ValueRange range;
    QPointF origin;
    QPointF depth;
    double frontWidth = 0;
    double frontHeight = 0;
    double slot = 0;

    Frame(const ValueRange &values, const QRectF &plot, int categories, int series)
        : range(values)
        , origin(plot.left(), plot.bottom())
    {
        const double depthX = std::min(24.0, plot.width() / (categories + series) * 0.6);
        depth = QPointF(depthX, -depthX * 0.6);
        frontWidth = plot.width() - series * depthX;
        frontHeight = plot.height() - series * depthX * 0.6;
        slot = frontWidth / categories;
    }
    double yOf(double v) const
    {
        return origin.y() - (v - range.lo) / (range.hi - range.lo) * frontHeight;
    }
    QPointF at(double x, double v, double s) const { return QPointF(x, yOf(v)) + depth * s; }
    double base() const { return std::clamp(0.0, range.lo, range.hi); }
};

// The faces of one series: front, top (lit) and side (shaded).
struct Faces
{
    QColor face;
    QColor top;
    QColor side;
};

constexpr double kThick = 0.8;

void drawBars(QPainter &p, const Frame &f, const ChartData &data, int j, double s, const Faces &c)
{
    for (int i = 1; i <= data.rowUpperBound(); ++i) {
        const double x0 = f.origin.x() + (i - 1) * f.slot + f.slot * 0.2;
        const double x1 = x0 + f.slot * 0.6;
        const double v = data.number(i, j);
        const QPointF a = f.at(x0, f.base(), s), b = f.at(x1, f.base(), s);
        const QPointF cc = f.at(x1, v, s), d = f.at(x0, v, s);
        const QPointF k = f.depth * kThick;
        p.setBrush(c.side);
        p.drawPolygon(QPolygonF({b, b + k, cc + k, cc}));
        p.setBrush(c.top);
        p.drawPolygon(QPolygonF({d, cc, cc + k, d + k}));
        p.setBrush(c.face);
        p.drawPolygon(QPolygonF({a, b, cc, d}));
    }
}

// The path of series j along its depth row.
QList<QPointF> seriesPath(const Frame &f, const ChartData &data, int j, double s, bool steps)
{
    QList<QPointF> path;
    for (int i = 1; i <= data.rowUpperBound(); ++i) {
        const double v = data.number(i, j);
        const double mid = f.origin.x() + (i - 0.5) * f.slot;
        if (steps) {
            path << f.at(mid - f.slot / 2, v, s) << f.at(mid + f.slot / 2, v, s);
        } else {
            path << f.at(mid, v, s);
        }
    }
    return path;
}

void drawArea(QPainter &p, const Frame &f, const QList<QPointF> &path, double s, const Faces &c)
{
    const QPointF k = f.depth * kThick;
    QPolygonF front;
    front << QPointF(path.first().x(), f.at(0, f.base(), s).y());
    for (const QPointF &pt : path)
        front << pt;
    front << QPointF(path.last().x(), f.at(0, f.base(), s).y());
    p.setBrush(c.side);
    p.drawPolygon(QPolygonF({front.last(), front.last() + k, path.last() + k, path.last()}));
    for (int n = 0; n + 1 < path.size(); ++n) {
        p.setBrush(c.top);
        p.drawPolygon(QPolygonF({path[n], path[n + 1], path[n + 1] + k, path[n] + k}));
    }
    p.setBrush(c.face);
    p.drawPolygon(front);
}

// Lines and steps: a ribbon, lit where it rises.
void drawRibbon(QPainter &p, const Frame &f, const QList<QPointF> &path, const Faces &c)
{
    const QPointF k = f.depth * kThick;
    for (int n = 0; n + 1 < path.size(); ++n) {
        p.setBrush(path[n + 1].y() <= path[n].y() ? c.top : c.side);
        p.drawPolygon(QPolygonF({path[n], path[n + 1], path[n + 1] + k, path[n] + k}));
    }
}

// Back wall and floor with the value lines, and the category captions.
void drawWalls(QPainter &p, const Frame &f, const ChartData &data, const QFontMetrics &fm,
               const QColor &text, int labelWidth)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    const int series = std::max(0, data.columnUpperBound());
    const double step = f.range.step;
    p.setPen(QColor(0xd0, 0xd0, 0xd0));
    const QPointF back = f.depth * series;
    for (double v = f.range.lo; v <= f.range.hi + step / 2; v += step) {
        const QPointF a(f.origin.x(), f.yOf(v));
        p.drawLine(a, a + back);
        p.drawLine(a + back, a + back + QPointF(f.frontWidth, 0));
        p.setPen(text);
        p.drawText(QRectF(0, a.y() - fm.height() / 2.0, labelWidth, fm.height()),
                   Qt::AlignRight | Qt::AlignVCenter, locale.toString(v, 'f', step < 1 ? 2 : 0));
        p.setPen(QColor(0xd0, 0xd0, 0xd0));
    }
    p.drawLine(f.origin + back, QPointF(f.origin.x(), f.yOf(f.range.hi)) + back);
    p.drawLine(QPointF(f.origin.x() + f.frontWidth, f.origin.y()),
               QPointF(f.origin.x() + f.frontWidth, f.origin.y()) + back);
    p.setPen(text);
    for (int i = 1; i <= data.rowUpperBound(); ++i) {
        const QRectF cell(f.origin.x() + (i - 1) * f.slot, f.origin.y() + 4, f.slot, fm.height());
        p.drawText(cell, Qt::AlignHCenter | Qt::AlignTop,
                   fm.elidedText(data.rowLabel(i), Qt::ElideRight, int(f.slot)));
    }
}

// Series from the back row to the front one.
void drawSeries(QPainter &p, const Frame &f, const ChartData &data, Chart3DView::Kind kind)
{
    using Kind = Chart3DView::Kind;
    for (int j = std::max(0, data.columnUpperBound()); j >= 1; --j) {
        const double s = j - 1 + 0.1;
        const QColor face = Chart3DView::seriesColor(j);
        const Faces c{face, face.lighter(130), face.darker(130)};
        p.setPen(QPen(face.darker(160), 0.8));
        if (kind == Kind::Bar) {
            drawBars(p, f, data, j, s, c);
            continue;
        }
        const QList<QPointF> path = seriesPath(f, data, j, s, kind == Kind::Step);
        if (kind == Kind::Area)
            drawArea(p, f, path, s, c);
        else
            drawRibbon(p, f, path, c);
    }
}

// The legend at the right, in the band legendWidth wide.
void drawLegend(QPainter &p, const QRect &area, const ChartData &data, const QFontMetrics &fm,
                const QColor &text, int legendWidth)
{
    const int series = std::max(0, data.columnUpperBound());
    const double x = area.width() - legendWidth + 8;
    double y = area.height() / 2.0 - series * (fm.height() + 6) / 2.0;
    for (int j = 1; j <= series; ++j, y += fm.height() + 6) {
        p.setPen(Qt::NoPen);
        p.setBrush(Chart3DView::seriesColor(j));
        p.drawRect(QRectF(x, y + 3, 10, 10));
        p.setPen(text);
        p.drawText(QPointF(x + 16, y + fm.ascent()), data.columnLabel(j));
    }
}

} // namespace

void Chart3DView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int categories = m_data.rowUpperBound();
    const int series = std::max(0, m_data.columnUpperBound());
    if (categories < 1 || series < 1)
        return;
    const ValueRange range = valueRange(m_data, categories, series);

    const QFontMetrics fm(font());
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    int legendWidth = 0;
    if (m_legend) {
        for (int j = 1; j <= series; ++j)
            legendWidth = std::max(legendWidth, fm.horizontalAdvance(m_data.columnLabel(j)));
        legendWidth += 40;
    }
    const int labelWidth = fm.horizontalAdvance(locale.toString(range.hi, 'f', 0)) + 12;
    const QRectF plot(labelWidth + 10, 20, width() - labelWidth - 30 - legendWidth,
                      height() - 20 - fm.height() - 16);
    if (plot.width() < 20 || plot.height() < 20)
        return;

    const Frame frame(range, plot, categories, series);
    const QColor text = palette().color(QPalette::Text);
    drawWalls(p, frame, m_data, fm, text, labelWidth);
    drawSeries(p, frame, m_data, m_kind);
    if (m_legend)
        drawLegend(p, rect(), m_data, fm, text, legendWidth);
}

} // namespace kq::platform::chart
