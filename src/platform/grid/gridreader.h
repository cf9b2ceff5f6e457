#pragma once

#include "platform/grid/gridstore.h"

#include "data/rowstream.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>
#include <memory>
#include <vector>

namespace kq::platform::grid {

// Reads the rows of an executed record source into a store's fields, from
// the data layer's rows of either engine (texts go to the store without a
// QVariant). On an SQLite file read outside a transaction, the rows are
// stepped on a thread of their own, through a read-only connection of its
// own, and handed to the window's thread in batches; otherwise they are read
// on the calling thread.
class RowReader
{
public:
    ~RowReader();
    // The query's field names, in query order.
    QStringList fieldNames() const;
    // Which query column feeds each slot of the store; set before the first
    // read.
    void setColumns(const QVector<int> &columns) { m_columns = columns; }
    // Appends up to maxRows rows to data and gives how many, waiting for
    // them; fewer only at the end. Throws GridError when the reading fails
    // midway (the rows appended so far stay in data).
    int read(std::vector<FieldData> &data, int maxRows);
    // The same without waiting: only rows already read (none may be).
    int readReady(std::vector<FieldData> &data, int maxRows);
    // Every row has been appended.
    bool atEnd() const { return m_atEnd; }

    // Runs the text of a translated record source on the database of
    // `path` with its values bound to its "?" in order; throws GridError when
    // it does not run (a failure of the file or the server with the data
    // layer's number and text).
    static std::unique_ptr<RowReader> open(const QString &path, const QString &sql,
                                           const QVariantList &values = {});

private:
    struct Staged;
    struct Batch;
    struct Thread;

    RowReader(std::unique_ptr<kq::data::SnapshotReaders> connection,
              std::unique_ptr<kq::data::RowStream> rows);
    int take(std::vector<FieldData> &data, int maxRows, bool wait);
    bool nextBatch(bool wait);
    void unstage(std::vector<FieldData> &data, int from, int rows) const;

    std::unique_ptr<kq::data::SnapshotReaders> m_connection; // the thread's, when it has one
    std::unique_ptr<kq::data::RowStream> m_rows;
    std::unique_ptr<Thread> m_thread;
    QStringList m_names;
    QVector<int> m_columns;
    std::unique_ptr<Batch> m_batch; // being appended
    int m_taken = 0;                // rows of m_batch appended
    bool m_sourceEnded = false;     // read here: the rows have come to their end
    bool m_atEnd = false;
};

} // namespace kq::platform::grid
