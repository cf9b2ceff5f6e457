#pragma once

#include "import/mapping.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace kq::import {

// What the progress of an import says.
inline const QString kImportingLabel = QStringLiteral("Importando os dados do programa antigo...");

// The subfolder of the data folder that keeps the old files as they were.
inline const QString kOriginalsFolder = QStringLiteral("originais-access");

// The name a new database is built under, after its own, until it is
// complete ("devolvidos.mdb.importando").
inline const QString kBuildingSuffix = QStringLiteral(".importando");

// While the old files are being switched for the new databases, a note in
// the data folder of what the import is doing; the next start finishes or
// undoes the switch by it (recoverStoppedImport).
inline const QString kImportNote = QStringLiteral(".importacao-em-andamento");

// The folders the old files are read into, inside the data folder; one a
// killed import left is removed at the next start.
inline const QString kReadingPrefix = QStringLiteral(".leitura-access-");

// The refusal of tables whose rows read differ from the counts the old
// files state (rowCountDifferences follows it, a line each).
inline const QString kDamagedCounts
    = QStringLiteral("Os arquivos antigos estão danificados: o número de registros lidos não "
                     "confere com o que eles dizem.");

// Said when another copy of the program holds the folder for an import.
QString importRunningText(const QString &dir);

// Holds a data folder while it is imported, or while a step that must not
// meet an import runs (making the folder ready, recovering a stopped
// import): an advisory lock on the folder that the system lets go of when
// the copy ends. Taken again by the same copy, it nests. A folder that does
// not exist yet is held without a lock.
class FolderLock
{
public:
    explicit FolderLock(const QString &dir);
    ~FolderLock();
    // False when another copy of the program holds the folder.
    bool held() const { return m_held; }

    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

private:
    QString m_key;
    bool m_held = false;
};

// Puts right what an import stopped midway (the program killed, the power
// cut) left in the folder, unless another copy is importing it now: with
// the note of a switch, finishes the switch when every new database is
// whole, or else puts the old files back; without one, removes the new
// databases left half-built (the files named after the program's databases
// with kBuildingSuffix). The old files are never removed. The folders the
// old files were read into go too. Returns the subfolder that keeps the old
// files when it finished a switch; empty otherwise.
QString recoverStoppedImport(const QString &dir);

// Said when a start finished a stopped import.
QString importFinishedText(const QString &keptIn);

// An Access database found in a data folder under one of the program's
// database names.
struct AccessFile
{
    QString name; // the program's database ("devolvidos.mdb")
    QString path; // the file found, whose name may differ in case
};

// The files of the folder that hold an Access database (of any version)
// under the program's database names, matched without regard to case. A
// file of the program itself (SQLite) under the exact name keeps its name.
QList<AccessFile> accessFiles(const QString &dir);

// Opens an old database for reading.
using SourceOpener = std::function<std::unique_ptr<SourceDatabase>(const QString &path)>;

struct FolderReport
{
    QString keptIn; // the folder the old files were moved into
    QList<DatabaseReport> databases;
};

// Imports the Access databases of a data folder, all or nothing: every file
// is checked and read first; the new databases are written beside the old
// ones under other names; the old files are moved, byte for byte (checked
// by checksum), into a new subfolder; the new databases take the usual
// names; the databases, reports and letter templates the folder still lacks
// are created as for a new data folder. On any failure, or a cancel, the
// folder is left exactly as before and ImportError (or ImportCancelled) is
// thrown. Tables whose rows read differ from the counts the old files state
// are refused (ImportError naming them) unless options.acceptDamage accepts
// them (a No cancels). The folder is held (FolderLock) from start to end;
// before the old files are moved, kImportNote tells what the switch does.
FolderReport importFolder(const QString &dir, const SourceOpener &open,
                          const ImportOptions &options, const ProgressCallback &progress = {});

// The closing message of an import, line by line (an empty line before each
// database): rows per table, the tables whose rows differ from the count the
// old file states, what the old files lacked and what was left out.
QStringList importSummary(const FolderReport &report);

// The tables whose rows read differ from the counts the old files state, a
// line each, naming the file, the table and both counts.
QStringList rowCountDifferences(const QList<DatabaseReport> &databases);

} // namespace kq::import
