#pragma once

#include "report/model/reportdefinition.h"

#include <QFont>
#include <QPageLayout>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QVector>
#include <functional>

class QPainter;
class QPrinter;

namespace kq::platform::report {

class ReportDocument;
struct ReportLine;

// The pages of a report on one paper: title, "Emitido em", column headers on
// every page, the lines, "Página n de N" and the record count. Measured in
// units of 1/1200 inch with fonts sized in those units, so that the screen
// and every printer show the same pages. Where each page starts is kept as
// the document grows; a group header never ends a page.
// Nothing is cut: each column is at least as wide as its caption and, for a
// figure or a date, as the widest value its format writes for a total of 11
// digits; a figure wider still is written in a smaller font, and a text
// wider than its column is wrapped over as many rows as it needs.
class ReportPageLayout
{
public:
    static constexpr double kUnitsPerInch = 1200;

    ReportPageLayout(const kq::report::model::ReportDefinition &def, const QPageLayout &page);

    QSizeF paperSize() const { return m_paper; }
    QPointF paintOffset() const { return m_offset; }
    // Lines of one row each that a page holds.
    int linesPerPage() const { return m_perPage; }
    // The left edge of each column and the right edge of the last.
    QVector<double> columnEdges() const { return m_xs; }

    // Takes in the lines the document has read since the last call.
    void paginate(const ReportDocument &doc);
    int pageCount() const { return int(m_starts.size()); }
    // Draws a page; the painter's units are 1/1200 inch from the printable
    // area's corner. Until the document is read whole a page shows no total.
    void drawPage(QPainter &p, const ReportDocument &doc, int page) const;

private:
    Qt::Alignment alignOf(int column) const;
    // Whether a detail cell is a text, wrapped where it is wide (a code or a
    // figure is not).
    bool wraps(int column, const QString &text) const;
    // Where a total line writes its caption: over the first columns in a
    // row that it leaves empty, so that it covers no total (none when every
    // column has one).
    QRectF captionRoom(const ReportLine &line, double y) const;
    // Whether a total line's caption goes on a row of its own, above its figures.
    bool captionApart(const ReportLine &line) const;
    // The inner width of a column.
    double cellWidth(int column) const;
    // A text's width summed from its characters' advances in the body or bold
    // font; -1 when it has a character past Latin-1 or a line break.
    double roughWidth(const QString &text, const QFont &font) const;
    // Rows a text takes at a width.
    QStringList wrapped(const QString &text, const QFont &font, double width) const;
    // The rows of each cell of a detail line (one for a figure).
    QVector<QStringList> detailRows(const ReportLine &line) const;
    // Whether a packed detail cell surely fits on one row.
    bool surelyFits(QByteArrayView cell, double width) const;
    double rowsHeight(int rows) const;
    double heightOf(const ReportLine &line) const;
    double heightOf(const ReportDocument &doc, int i) const;
    // A figure, in a smaller font where it is wider than its box.
    void drawFigure(QPainter &p, const QRectF &box, Qt::Alignment align, const QString &text,
                    const QFont &font) const;
    // A text over its rows, from the top of the box.
    void drawRows(QPainter &p, const QRectF &box, Qt::Alignment align, const QStringList &rows,
                  const QFont &font) const;

    kq::report::model::ReportDefinition m_def;
    QSizeF m_paper;
    QPointF m_offset;
    QSizeF m_area;
    QFont m_body;
    QFont m_bold;
    QFont m_title;
    double m_lineH = 0;
    double m_rowH = 0; // each further row of a wrapped text
    double m_titleH = 0;
    double m_headTop = 0;
    double m_bodyTop = 0;
    double m_bodyH = 0; // room for the lines on a page
    double m_pad = 0;
    int m_perPage = 1;
    QVector<double> m_xs;
    QVector<bool> m_wraps;
    double m_advance[2][256] = {}; // of the body and bold fonts' Latin-1 characters
    double m_widest = 0;           // of the body font's
    QVector<int> m_starts{0};
    int m_placed = 0;    // lines placed on pages
    double m_fill = 0;   // height of the lines on the last page
    int m_fillLines = 0; // lines on the last page
};

// Prints (or writes as PDF) every page of a document read whole, one page at
// a time; honours the printer's page range. step(page, pages) after each
// page; false stops. Returns the pages printed, 0 when stopped or failed.
int renderReport(QPrinter *printer, ReportDocument &doc,
                 const std::function<bool(int page, int pages)> &step = {});

} // namespace kq::platform::report
