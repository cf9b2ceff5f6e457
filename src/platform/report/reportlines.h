#pragma once

// Internal to the report library: how a report's rows become its lines, on
// whichever thread reads them.

#include "data/rowstream.h"
#include "report/model/reportdefinition.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <vector>

namespace kq::platform::report {

// One printed line of a report (before pagination).
struct ReportLine
{
    enum Kind { GroupHeader, Detail, GroupTotal, GrandTotal };
    Kind kind = Detail;
    int level = 0;
    QString text;      // group caption lines
    QStringList cells; // per column
};

// What separates the caption and the cells of a packed line.
constexpr char kCellSeparator = '\x1f';

// A sum of doubles as exact as the numbers added, whatever their order: the
// total of rows read in parts is the total of the rows read in turn, to the
// last bit (the rounding is done once, on the exact sum).
class ExactSum
{
public:
    void add(double value);
    void add(const ExactSum &other);
    // The exact sum rounded to the nearest double.
    double value() const;
    void clear();

private:
    // Non-overlapping parts of the sum, smallest first.
    std::vector<double> m_parts;
    // Infinities and NaN, added apart.
    double m_special = 0;
};

// Lines packed in blocks: kind, level, length, then the UTF-8 of the caption
// and the cells separated by a unit separator. Lines over 64 KiB keep their
// first 64 KiB.
class PackedLines
{
public:
    void append(ReportLine::Kind kind, int level, const QByteArray &bytes);
    void append(const ReportLine &line);
    int size() const { return int(m_index.size()); }
    ReportLine line(int i) const;
    // The caption and the cells of a line as packed, each after a unit separator.
    QByteArrayView bytes(int i) const;
    ReportLine::Kind kind(int i) const { return ReportLine::Kind(m_kinds[size_t(i)]); }
    // The lines appended so far, taken away, in blocks just as large as they are.
    PackedLines take();
    // Appends lines taken from another.
    void append(PackedLines &&lines);

private:
    // The last block made as large as its lines.
    void trim();

    std::vector<std::unique_ptr<char[]>> m_blocks;
    size_t m_blockSize = 0; // of the last block
    size_t m_blockUsed = 0;
    std::vector<quint64> m_index; // block << 32 | offset
    std::vector<quint8> m_kinds;
};

// What every builder of one run of a report shares, read only (made on the
// thread of the program's locale).
struct LineRules
{
    explicit LineRules(const kq::report::model::ReportDefinition &def);

    kq::report::model::ReportDefinition def;
    int columns = 0;
    int groups = 0;
    QVector<int> formats;  // how each column's cells are written
    QVector<int> totalled; // columns that carry a total
    QVector<bool> summed;  // columns whose total is a sum
    bool anyTotal = false;
    QByteArray fixedPoint; // the decimal point of "0.00" (empty: written by formatValue)
};

// Whether the rows of two groups that follow each other always differ in
// their first group as the lines compare rows (so that groups read apart join
// as read in turn), given every value the first group takes: true when each is
// Null or a text that reads back as it is stored. Two texts that differ in
// their bytes may read as one text otherwise (one opening with a byte order
// mark, one with bytes that are not UTF-8), and numbers of two kinds may
// compare equal.
bool groupsStayApart(kq::data::RowStream &values);

// The lines of rows in order: a header where a group starts, the detail
// line, a total where a group ends, "Total Geral" at the end. A run of rows
// read apart (the groups of a part) is built by a builder of its own and
// joined after the rows before it (join()).
class LineBuilder
{
public:
    using Cell = kq::data::RowStream::Cell;

    explicit LineBuilder(const LineRules &rules);

    // A row's cells: the columns', then the groups'.
    void addRow(const Cell *row);
    // Ends every group and writes the grand total.
    void finish();
    PackedLines &lines() { return m_lines; }
    const PackedLines &lines() const { return m_lines; }

    // The groups a builder left open at the end of its rows, with their totals.
    struct Open
    {
        QVariantList current;
        QVector<QByteArray> currentBytes;
        QStringList captions;
        QVector<QVector<ExactSum>> sums;
        QVector<QVector<int>> counts;
    };
    Open takeOpen();
    // Ends the groups open here, as the first row of a run that follows
    // starts new ones at every level; the run's lines come next.
    void closeForRun();
    // Takes the groups a run left open and adds its totals to the whole's.
    void join(Open &&run);

private:
    // The first group whose value the row changes; the group count when none.
    int changedGroup(const Cell *row) const;
    void closeGroups(int from);
    void totalLine(int level, const QString &caption);

    const LineRules &m_rules;
    PackedLines m_lines;
    Open m_open;
    // The row's detail line.
    QByteArray m_packed;
};

} // namespace kq::platform::report
