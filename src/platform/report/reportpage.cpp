#include "platform/report/reportpage.h"

#include "core/format.h"
#include "platform/report/reportdocument.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QTextLayout>

using namespace kq::core;
using namespace kq::report::model;

namespace kq::platform::report {

namespace {

// A font of `points` points in units of 1/1200 inch.
QFont unitFont(double points, bool bold)
{
    QFont f(QStringLiteral("Sans Serif"));
    f.setPixelSize(qRound(points * ReportPageLayout::kUnitsPerInch / 72.0));
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QSizeF inUnits(const QSizeF &inches)
{
    return inches * ReportPageLayout::kUnitsPerInch;
}

bool isDateFormat(const QString &format)
{
    const QString f = format.toLower();
    return f.contains(QLatin1String("dd")) || f.contains(QLatin1String("yy"))
           || f == QLatin1String("short date");
}

// The widest text a column writes in its format: an 11-digit figure, a date,
// a count of millions of records.
QString widestValue(const ReportColumn &c)
{
    const QString format = c.format.trimmed();
    if (!format.isEmpty())
        return isDateFormat(format) ? formatValue(QDate(2000, 12, 28), format)
                                    : formatValue(99999999999.99, format);
    if (c.total == QLatin1String("contagem"))
        return QStringLiteral("9999999");
    return QString();
}

// The page width shared by the columns' weights, none under its minimum
// (the minimums shrunk alike when together they are wider than the page).
QVector<double> shareWidths(const QVector<double> &weights, QVector<double> minimums, double width)
{
    const int n = int(weights.size());
    double need = 0;
    for (double m : minimums)
        need += m;
    if (need > width && need > 0)
        for (double &m : minimums)
            m *= width / need;
    QVector<bool> held(n, false);
    QVector<double> widths(n, 0);
    for (bool changed = true; changed;) {
        changed = false;
        double room = width;
        double weight = 0;
        for (int i = 0; i < n; ++i)
            held[i] ? room -= minimums[i] : weight += weights[i];
        for (int i = 0; i < n; ++i)
            if (!held[i])
                widths[i] = weight > 0 ? std::max(0.0, room) * weights[i] / weight : 0;
        for (int i = 0; i < n; ++i) {
            if (!held[i] && widths[i] < minimums[i] - 1e-9) {
                held[i] = true;
                widths[i] = minimums[i];
                changed = true;
            }
        }
    }
    return widths;
}

// Whether a text is a code or a figure (digits and signs, no word): written
// whole on one row, in a smaller font where it is wide, never wrapped.
bool isFigure(const QString &text)
{
    for (QChar ch : text)
        if (ch.isLetter() || ch.isSpace())
            return false;
    return true;
}

} // namespace

ReportPageLayout::ReportPageLayout(const ReportDefinition &def, const QPageLayout &page)
    : m_def(def)
    , m_body(unitFont(8, false))
    , m_bold(unitFont(8, true))
    , m_title(unitFont(13, true))
{
    m_paper = inUnits(page.fullRect(QPageLayout::Inch).size());
    const QRectF paint = page.paintRect(QPageLayout::Inch);
    m_offset = QPointF(paint.left(), paint.top()) * kUnitsPerInch;
    m_area = inUnits(paint.size());
    const QFontMetricsF body(m_body);
    const QFontMetricsF bold(m_bold);
    m_lineH = body.height() * 1.3;
    m_rowH = body.lineSpacing();
    m_titleH = QFontMetricsF(m_title).height() * 1.4;
    m_headTop = m_titleH + m_lineH * 1.2;
    m_bodyTop = m_headTop + m_lineH * 1.4;
    m_pad = m_lineH * 0.3;
    const double footH = m_lineH * 1.6;
    m_perPage = std::max(1, int((m_area.height() - m_bodyTop - footH) / m_lineH));
    m_bodyH = m_perPage * m_lineH;
    for (int c = 0; c < 256; ++c) {
        m_advance[0][c] = body.horizontalAdvance(QChar(c));
        m_advance[1][c] = bold.horizontalAdvance(QChar(c));
        m_widest = std::max(m_widest, m_advance[0][c]);
    }

    // Widths are relative and may each be as large as an int; no column is
    // narrower than its caption or the widest value of its format.
    QVector<double> weights;
    QVector<double> minimums;
    double weight = 0;
    for (const ReportColumn &c : def.columns) {
        weights << std::max(0.0, double(c.width));
        weight += weights.last();
        minimums << std::max(bold.horizontalAdvance(c.caption),
                             bold.horizontalAdvance(widestValue(c)))
                        + 2 * m_pad;
        m_wraps << c.format.trimmed().isEmpty();
    }
    if (weight <= 0)
        weights.fill(1);
    m_xs << 0;
    for (double w : shareWidths(weights, minimums, m_area.width()))
        m_xs << m_xs.last() + w;
}

Qt::Alignment ReportPageLayout::alignOf(int column) const
{
    const QString a = m_def.columns[column].alignment;
    if (a == QLatin1String("direita"))
        return Qt::AlignRight;
    if (a == QLatin1String("centro"))
        return Qt::AlignHCenter;
    if (a == QLatin1String("esquerda"))
        return Qt::AlignLeft;
    const QString f = m_def.columns[column].format.toLower();
    return f == QLatin1String("0.00") || f == QLatin1String("currency") ? Qt::AlignRight
                                                                        : Qt::AlignLeft;
}

bool ReportPageLayout::wraps(int column, const QString &text) const
{
    return m_wraps.value(column) && !text.isEmpty() && !isFigure(text);
}

double ReportPageLayout::cellWidth(int column) const
{
    return std::max(0.0, m_xs[column + 1] - m_xs[column] - 2 * m_pad);
}

double ReportPageLayout::roughWidth(const QString &text, const QFont &font) const
{
    const double *advance = m_advance[font.bold() ? 1 : 0];
    double sum = 0;
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x20 || u > 0xff)
            return -1;
        sum += advance[u];
    }
    return sum;
}

namespace {

// The rows of a text laid out at a width in a wrap mode, each with its width.
QVector<QPair<QString, double>> layoutRows(const QString &text, const QFont &font, double width,
                                           QTextOption::WrapMode mode)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(mode);
    layout.setTextOption(option);
    QVector<QPair<QString, double>> rows;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        QString row = text.mid(line.textStart(), line.textLength());
        row.remove(QChar::LineSeparator);
        while (row.endsWith(QLatin1Char(' ')))
            row.chop(1);
        rows.append({row, line.naturalTextWidth()});
    }
    layout.endLayout();
    return rows;
}

} // namespace

QStringList ReportPageLayout::wrapped(const QString &text, const QFont &font, double width) const
{
    // Most texts surely fit on one row, measured without laying them out.
    const double rough = roughWidth(text, font);
    if (rough >= 0 && rough <= width * 0.97)
        return {text};
    QString flat = text;
    flat.remove(QLatin1Char('\r'));
    flat.replace(QLatin1Char('\n'), QChar::LineSeparator);
    // A little short of the width, for the rounding of the printer's glyphs;
    // between words, and inside a word wider than the width.
    const double room = std::max(1.0, width * 0.98);
    QStringList rows;
    for (const auto &[row, rowWidth] : layoutRows(flat, font, room, QTextOption::WordWrap)) {
        if (rowWidth <= room) {
            rows << row;
            continue;
        }
        for (const auto &piece : layoutRows(row, font, room, QTextOption::WrapAnywhere))
            rows << piece.first;
    }
    if (rows.isEmpty())
        rows << QString();
    return rows;
}

bool ReportPageLayout::surelyFits(QByteArrayView cell, double width) const
{
    const double room = width * 0.97;
    if (cell.size() * m_widest <= room)
        return true;
    double sum = 0;
    for (qsizetype i = 0; i < cell.size(); ++i) {
        const uchar b = uchar(cell[i]);
        if (b < 0x20)
            return false; // a line break
        if (b < 0x80) {
            sum += m_advance[0][b];
        } else if ((b & 0xe0) == 0xc0 && i + 1 < cell.size()) {
            sum += m_advance[0][((b & 0x1f) << 6 | (uchar(cell[++i]) & 0x3f)) & 0xff];
            if (b > 0xc3)
                return false; // past Latin-1
        } else {
            return false;
        }
    }
    return sum <= room;
}

double ReportPageLayout::rowsHeight(int rows) const
{
    return m_lineH + std::max(0, rows - 1) * m_rowH;
}

QRectF ReportPageLayout::captionRoom(const ReportLine &line, double y) const
{
    // The first columns in a row that the line leaves empty.
    const int columns = int(m_def.columns.size());
    int from = 0;
    while (from < columns && !line.cells.value(from).isEmpty())
        ++from;
    int to = from;
    while (to < columns && line.cells.value(to).isEmpty())
        ++to;
    if (from == to)
        return QRectF();
    return QRectF(m_xs[from] + m_pad, y, m_xs[to] - m_xs[from] - 2 * m_pad, m_lineH);
}

bool ReportPageLayout::captionApart(const ReportLine &line) const
{
    if (line.text.isEmpty())
        return false;
    const QRectF room = captionRoom(line, 0);
    return room.isEmpty() || QFontMetricsF(m_bold).horizontalAdvance(line.text) > room.width();
}

QVector<QStringList> ReportPageLayout::detailRows(const ReportLine &line) const
{
    QVector<QStringList> rows;
    for (int c = 0; c < line.cells.size() && c + 1 < m_xs.size(); ++c)
        rows << (wraps(c, line.cells[c]) ? wrapped(line.cells[c], m_body, cellWidth(c))
                                         : QStringList{line.cells[c]});
    return rows;
}

double ReportPageLayout::heightOf(const ReportLine &line) const
{
    const double width = m_area.width() - 2 * m_pad;
    switch (line.kind) {
    case ReportLine::GroupHeader:
        return rowsHeight(int(wrapped(line.text, m_bold, width - line.level * 2 * m_pad).size()));
    case ReportLine::Detail: {
        int rows = 1;
        for (const QStringList &cell : detailRows(line))
            rows = std::max(rows, int(cell.size()));
        return rowsHeight(rows);
    }
    case ReportLine::GroupTotal:
    case ReportLine::GrandTotal:
        break;
    }
    if (!captionApart(line))
        return m_lineH;
    return rowsHeight(int(wrapped(line.text, m_bold, width).size())) + m_lineH;
}

double ReportPageLayout::heightOf(const ReportDocument &doc, int i) const
{
    if (doc.kind(i) != ReportLine::Detail)
        return heightOf(doc.line(i));
    // Most cells are measured in their packed bytes alone.
    const QByteArrayView bytes = doc.lineBytes(i);
    qsizetype at = bytes.indexOf(kCellSeparator);
    for (int c = 0; at >= 0 && c < m_wraps.size(); ++c) {
        const qsizetype next = bytes.indexOf(kCellSeparator, at + 1);
        const QByteArrayView cell = bytes.sliced(at + 1, (next < 0 ? bytes.size() : next) - at - 1);
        if (m_wraps[c] && !surelyFits(cell, cellWidth(c)))
            return heightOf(doc.line(i));
        at = next;
    }
    return m_lineH;
}

void ReportPageLayout::paginate(const ReportDocument &doc)
{
    const int n = doc.lineCount();
    const double slack = m_lineH * 1e-3;
    for (; m_placed < n; ++m_placed) {
        // A line taller than a page (a text of thousands of words) takes a page.
        const double h = std::min(heightOf(doc, m_placed), m_bodyH);
        const bool full = m_fillLines > 0 && m_fill + h > m_bodyH + slack;
        // A group header does not take the last row of a page.
        const bool lonelyHeader = doc.kind(m_placed) == ReportLine::GroupHeader && m_fillLines > 0
                                  && m_fill + h + m_lineH > m_bodyH + slack;
        if (full || lonelyHeader) {
            m_starts << m_placed;
            m_fill = 0;
            m_fillLines = 0;
        }
        m_fill += h;
        ++m_fillLines;
    }
}

void ReportPageLayout::drawFigure(QPainter &p, const QRectF &box, Qt::Alignment align,
                                  const QString &text, const QFont &font) const
{
    QFont f = font;
    const double rough = roughWidth(text, font);
    const double w = rough >= 0 && rough <= box.width() * 0.97
                         ? rough
                         : QFontMetricsF(font).horizontalAdvance(text);
    if (w > box.width() && w > 0) {
        f.setPixelSize(std::max(1, int(font.pixelSize() * box.width() / w)));
        while (f.pixelSize() > 1 && QFontMetricsF(f).horizontalAdvance(text) > box.width())
            f.setPixelSize(f.pixelSize() - 1);
    }
    p.setFont(f);
    p.drawText(QRectF(box.x(), box.y(), box.width(), m_lineH),
               align | Qt::AlignVCenter | Qt::TextDontClip, text);
    p.setFont(font);
}

void ReportPageLayout::drawRows(QPainter &p, const QRectF &box, Qt::Alignment align,
                                const QStringList &rows, const QFont &font) const
{
    p.setFont(font);
    double y = box.y();
    for (const QString &row : rows) {
        p.drawText(QRectF(box.x(), y, box.width(), m_lineH),
                   align | Qt::AlignVCenter | Qt::TextDontClip, row);
        y += m_rowH;
    }
}

void ReportPageLayout::drawPage(QPainter &p, const ReportDocument &doc, int page) const
{
    const double width = m_area.width();
    p.setPen(Qt::black);
    p.setFont(m_title);
    p.drawText(QRectF(0, 0, width, m_titleH), Qt::AlignLeft | Qt::AlignVCenter, m_def.title);
    p.setFont(m_body);
    const QDateTime made = doc.made();
    p.drawText(QRectF(0, m_titleH, width, m_lineH), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Emitido em ") + formatDate(made.date()) + QLatin1Char(' ')
                   + made.time().toString(QStringLiteral("hh:mm")));
    for (int c = 0; c < m_def.columns.size(); ++c)
        drawFigure(p, QRectF(m_xs[c] + m_pad, m_headTop, cellWidth(c), m_lineH), alignOf(c),
                   m_def.columns[c].caption, m_bold);
    p.drawLine(QPointF(0, m_headTop + m_lineH), QPointF(width, m_headTop + m_lineH));

    const int first = m_starts.value(page, doc.lineCount());
    const int end
        = page + 1 < m_starts.size() ? m_starts[page + 1] : std::min(doc.lineCount(), m_placed);
    const double bottom = m_bodyTop + m_bodyH;
    double y = m_bodyTop;
    for (int i = first; i < end; ++i) {
        const ReportLine l = doc.line(i);
        if (l.kind == ReportLine::Detail) {
            const QVector<QStringList> rows = detailRows(l);
            int most = 1;
            for (const QStringList &cell : rows)
                most = std::max(most, int(cell.size()));
            for (int c = 0; c < rows.size(); ++c) {
                if (l.cells[c].isEmpty())
                    continue;
                const QRectF box(m_xs[c] + m_pad, y, cellWidth(c), m_lineH);
                if (wraps(c, l.cells[c]))
                    drawRows(p, box, alignOf(c), rows[c], m_body);
                else
                    drawFigure(p, box, alignOf(c), l.cells[c], m_body);
            }
            y += std::min(rowsHeight(most), bottom - y);
            continue;
        }
        const double h = std::min(heightOf(l), bottom - y);
        if (l.kind == ReportLine::GroupHeader) {
            const double indent = m_pad + l.level * 2 * m_pad;
            const QRectF box(indent, y, width - indent - m_pad, h);
            drawRows(p, box, Qt::AlignLeft, wrapped(l.text, m_bold, box.width()), m_bold);
        } else {
            p.setFont(m_bold);
            p.drawLine(QPointF(0, y), QPointF(width, y));
            double figures = y;
            if (captionApart(l)) {
                const QStringList rows = wrapped(l.text, m_bold, width - 2 * m_pad);
                drawRows(p, QRectF(m_pad, y, width - 2 * m_pad, h), Qt::AlignLeft, rows, m_bold);
                figures += rowsHeight(int(rows.size()));
            } else if (!l.text.isEmpty()) {
                drawRows(p, captionRoom(l, y), Qt::AlignLeft, {l.text}, m_bold);
            }
            for (int c = 0; c < l.cells.size() && c + 1 < m_xs.size(); ++c)
                if (!l.cells[c].isEmpty())
                    drawFigure(p, QRectF(m_xs[c] + m_pad, figures, cellWidth(c), m_lineH),
                               alignOf(c), l.cells[c], m_bold);
        }
        y += h;
    }

    p.setFont(m_body);
    const double fy = m_area.height() - m_lineH;
    p.drawLine(QPointF(0, fy - 2), QPointF(width, fy - 2));
    const bool whole = doc.isComplete();
    p.drawText(QRectF(0, fy, width, m_lineH), Qt::AlignRight | Qt::AlignVCenter,
               whole ? QStringLiteral("Página %1 de %2").arg(page + 1).arg(pageCount())
                     : QStringLiteral("Página %1").arg(page + 1));
    if (whole)
        p.drawText(QRectF(0, fy, width, m_lineH), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("%1 registro(s)").arg(doc.recordCount()));
}

int renderReport(QPrinter *printer, ReportDocument &doc,
                 const std::function<bool(int page, int pages)> &step)
{
    doc.readAll();
    ReportPageLayout layout(doc.definition(), printer->pageLayout());
    layout.paginate(doc);
    const int pages = layout.pageCount();
    int from = 1;
    int to = pages;
    if (printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0) {
        from = std::clamp(printer->fromPage(), 1, pages);
        to = std::clamp(printer->toPage() > 0 ? printer->toPage() : pages, from, pages);
    }
    QPainter p;
    if (!p.begin(printer))
        return 0;
    const double scale = printer->resolution() / ReportPageLayout::kUnitsPerInch;
    for (int page = from; page <= to; ++page) {
        if (page > from)
            printer->newPage();
        p.save();
        p.scale(scale, scale);
        layout.drawPage(p, doc, page - 1);
        p.restore();
        if (step && !step(page - from + 1, to - from + 1)) {
            printer->abort();
            p.end();
            return 0;
        }
    }
    p.end();
    return to - from + 1;
}

} // namespace kq::platform::report
