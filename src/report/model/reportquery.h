#pragma once

#include "report/model/reportdefinition.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

namespace kq::data {
class RowStream;
class SnapshotReaders;
} // namespace kq::data

namespace kq::report::model {

// The statement of one run of a report: the definition's fields and tables,
// its fixed filter and the selection's condition (with its bound values),
// sorted by the groups, then by the definition's order.
class ReportQuery
{
public:
    ReportQuery(const ReportDefinition &def, const QString &condition, const QVariantList &values);

    // How the rows are read.
    //   Sorted: the one statement, the database sorting every row before the
    //   first comes.
    //   ByGroup: the values of the first group taken in order from its own
    //   table (a table the rows look up, such as the stores), then the rows of
    //   each value, read through the indexes; the same rows in the same order,
    //   the first ones at once.
    enum class Reading { Sorted, ByGroup };

    // ByGroup when the database walks the indexes named
    // (kq::data::walksNamedIndexes), would sort every row, the group's table
    // is small (a statement runs for each group) and the database can read a
    // group's rows through keys and indexes alone; Sorted otherwise.
    Reading readingFor(const QString &dbPath) const;

    // The rows, read forward (ByGroup only where the group can be read so;
    // Sorted where the database does not walk the indexes named). Throws DataError when the statement does not run.
    std::unique_ptr<kq::data::RowStream> open(const QString &dbPath) const;
    std::unique_ptr<kq::data::RowStream> open(const QString &dbPath, Reading reading) const;

    // The whole sorted statement.
    QString sql() const;

    // A group of a reading group by group: the value of the first group and
    // the keys of the rows of its table holding it (none when so many hold it
    // that it is read by the value).
    struct Group
    {
        QVariant value;
        QList<qint64> keys;
    };

    // A reading group by group in parts, on connections that read one state
    // of the database (kq::data::SnapshotReaders).
    class Parts;

    // The groups of a ByGroup reading, listed on connection `connection` of
    // `readers`; nothing where the rows cannot be read group by group. On the
    // thread of the database's own connection (it reads the schema). Throws
    // DataError.
    std::optional<Parts> parts(const QString &dbPath, const kq::data::SnapshotReaders &readers,
                               int connection) const;

private:
    using Opener = std::function<std::unique_ptr<kq::data::RowStream>(const QString &,
                                                                      const QVariantList &)>;
    // The rows group by group, the groups from the groups statement or the list.
    std::unique_ptr<kq::data::RowStream> byGroup(Opener open, const QString &table,
                                                 const QString &column,
                                                 std::unique_ptr<kq::data::RowStream> groups,
                                                 QList<Group> list) const;
    // The statement of the groups: the value, the keys, how many.
    static QString groupsStatement(const QString &table, const QString &column);

    // The first group as a column of one table of the FROM clause that every
    // row joins (false when it is not).
    bool findGroupColumn(const QString &dbPath, QString *table, QString *column) const;
    QString statement(const QString &extraCondition, int orderFrom) const;

    ReportDefinition m_def;
    QStringList m_where;
    QVariantList m_values;
    QStringList m_order;
};

// The groups listed once, in order; then the rows of any run of them on any of
// the connections, from any thread.
class ReportQuery::Parts
{
public:
    qsizetype groupCount() const { return m_groups.size(); }
    // The rows of groups [from, to) in order (none: only the field names), on
    // connection `connection`. Throws DataError.
    std::unique_ptr<kq::data::RowStream> open(const kq::data::SnapshotReaders &readers,
                                              int connection, qsizetype from, qsizetype to) const;
    // The value of the first group of every row of its table: each value the
    // rows' first group takes. Throws DataError.
    std::unique_ptr<kq::data::RowStream> values(const kq::data::SnapshotReaders &readers,
                                                int connection) const;

private:
    friend class ReportQuery;
    Parts(const ReportQuery &query, const QString &table, const QString &column)
        : m_query(query)
        , m_table(table)
        , m_column(column)
    {}
    ReportQuery m_query;
    QString m_table;
    QString m_column;
    QList<Group> m_groups;
};

} // namespace kq::report::model
