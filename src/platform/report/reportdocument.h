#pragma once

#include "data/dataerror.h"
#include "data/rowstream.h"
#include "report/model/reportdefinition.h"
#include "platform/report/reportlines.h"

#include <QDateTime>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <optional>
#include <vector>

namespace kq::platform::report {

class ReportReaders;

// The lines of one run of a report: the definition's query over a database
// with a selection formula (parsed into bound values; fields of the
// definition's tables only), read a part at a time and kept packed, so that
// a report of a million cheques takes little memory and its first page is
// ready as soon as the database gives its first rows. Where the rows are read
// group by group on SQLite, runs of groups are read on threads of their own
// (readers()), all in one state of the database, and their lines are taken in
// order: the same lines and totals as read in turn.
class ReportDocument
{
public:
    ~ReportDocument();

    // Runs the query (ReportQuery: read group by group where the database
    // would sort every row before the first). nullptr and *error on failure.
    static std::unique_ptr<ReportDocument> open(const kq::report::model::ReportDefinition &def,
                                                const QString &dbPath, const QString &formula,
                                                QString *error);

    // Threads that read a report's groups (1: the rows are read in turn, on
    // the thread that reads the document). Set before open().
    static void setReaders(int count);
    static int readers();
    // The threads that read this report's groups (0: read in turn).
    int threads() const { return m_threads; }

    // Reads about `rows` more records (more where the threads have read
    // more; fewer when they have read nothing new for a few milliseconds);
    // false once every record is read.
    // Throws DataError when the reading fails: the document stays incomplete
    // (no totals) and every later read throws the same failure.
    bool readMore(int rows);
    // Reads until at least `lines` lines exist or every record is read.
    void readLines(int lines);
    void readAll();
    bool isComplete() const { return m_complete; }

    const kq::report::model::ReportDefinition &definition() const { return m_rules->def; }
    QString formula() const { return m_formula; }
    QDateTime made() const { return m_made; }
    qint64 recordCount() const { return m_records; }
    int lineCount() const { return m_build->lines().size(); }
    ReportLine line(int i) const { return m_build->lines().line(i); }
    ReportLine::Kind kind(int i) const { return m_build->lines().kind(i); }
    // A line's caption and cells as packed (PackedLines::bytes).
    QByteArrayView lineBytes(int i) const { return m_build->lines().bytes(i); }

    // Every line (tests and small reports).
    QVector<ReportLine> lines() const;

    ReportDocument(const ReportDocument &) = delete;
    ReportDocument &operator=(const ReportDocument &) = delete;

private:
    ReportDocument() = default;
    // Takes in what the threads have read.
    bool takeRead(int rows);
    void finish();

    std::unique_ptr<const LineRules> m_rules;
    std::unique_ptr<LineBuilder> m_build;
    QString m_formula;
    QDateTime m_made;
    QVector<int> m_fields; // query column of each column, then of each group
    std::unique_ptr<kq::data::RowStream> m_rows;
    std::unique_ptr<ReportReaders> m_readers;
    std::vector<kq::data::RowStream::Cell> m_cells; // the row being read
    bool m_complete = false;
    std::optional<kq::data::DataError> m_failure;
    qint64 m_records = 0;
    int m_threads = 0;
};

} // namespace kq::platform::report
