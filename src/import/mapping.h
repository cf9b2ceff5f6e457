#pragma once

#include "import/source.h"

#include <QList>
#include <QStringList>

#include <functional>

namespace kq::import {

struct ImportOptions
{
    // What a password of table usuarios, stored as typed by the old program,
    // becomes: the program's own password hash.
    std::function<QString(const QString &)> hashPassword;
    // Asked, with the lines that tell them, when the rows read from some
    // tables differ from the counts the old files state: true imports what
    // could be read. Without it such an import is refused.
    std::function<bool(const QStringList &differences)> acceptDamage;
};

struct TableCount
{
    QString table;
    qint64 rows = 0;   // rows imported
    qint64 stated = 0; // rows the old file says the table has
};

// A row whose every field is empty (Yes/No fields false): in a table where
// not every field has a default, a row the damaged file made up, not one of
// the office's.
bool isEmptyRow(const SourceRow &row);

// What the import of one database did.
struct DatabaseReport
{
    QString fileName;           // the program's database ("devolvidos.mdb")
    QList<TableCount> tables;   // tables read from the old file, in the schema's order
    QStringList missingTables;  // the program's tables the old file lacks: created empty
    QStringList missingColumns; // "table.field" the old tables lack: left empty
    QStringList extraTables;    // old tables left out, as the old file names them
    QStringList extraColumns;   // "table.field" of the old file left out
};

// Where an import tells its progress (a progress window of the screen that
// runs it): the label, the rows read so far and the rows to read; false
// cancels the import.
using ProgressCallback = std::function<bool(const QString &label, qint64 done, qint64 total)>;

// The rows read over a whole import, told to the callback (when there is
// one) every so often.
class ImportProgress
{
public:
    explicit ImportProgress(ProgressCallback progress = {});
    void start(const QString &label, qint64 totalRows);
    // One more row read. Throws ImportCancelled when the user cancelled.
    void row()
    {
        if ((++m_done & 1023) == 0)
            report();
    }
    // Tells the progress now; throws ImportCancelled when the user cancelled.
    void report();

private:
    ProgressCallback m_progress;
    QString m_label;
    qint64 m_total = 0;
    qint64 m_done = 0;
};

// Fills a new database of the program, `fileName` (kDevolvidos, kMenu...),
// at `path` (a file that must not exist yet) with the tables of `source`:
// tables and fields matched without regard to case, every value converted to
// the program's storage (texts as they are, money to the exact value, dates
// as "YYYY-MM-DD", Yes/No as 0/1), the passwords of usuarios hashed. Rows are
// streamed in one transaction: read and converted in a second thread while
// this one writes them; the indexes are made at the end. The progress is told
// from this thread. On any failure, or when the user cancels, the
// file is removed and ImportError (naming the file, table, row and field) or
// ImportCancelled is thrown.
DatabaseReport importDatabase(SourceDatabase &source, const QString &fileName, const QString &path,
                              const ImportOptions &options, ImportProgress &progress);

// The rows an import of `source` into `fileName` reads (for the progress).
qint64 rowsToImport(SourceDatabase &source, const QString &fileName);

// The tables of the program's database `fileName`, in the schema's order.
QStringList programTables(const QString &fileName);

// The tables of `source` that the import into `fileName` reads, as the old
// file names them.
QStringList matchedTables(const SourceDatabase &source, const QString &fileName);

} // namespace kq::import
