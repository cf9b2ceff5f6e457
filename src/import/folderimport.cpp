#include "import/folderimport.h"

#include "data/database.h"
#include "data/dataerror.h"
#include "data/datafolder.h"
#include "data/officefiles.h"
#include "data/schema.h"
#include "data/shippedfiles.h"
#include "import/importerror.h"
#include "import/jetfile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSet>

#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kq::import {

namespace {

QByteArray checksum(const QString &path)
{
    QFile f(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!f.open(QIODevice::ReadOnly) || !hash.addData(&f))
        throw ImportError(QStringLiteral("O arquivo %1 não pôde ser lido.").arg(path));
    return hash.result();
}

QSet<QString> entries(const QString &dir)
{
    const QStringList names = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                  | QDir::NoDotAndDotDot);
    return QSet<QString>(names.begin(), names.end());
}

// A name in the folder that nothing holds yet: base, base-2, base-3...
QString freeName(const QString &dir, const QString &base)
{
    QString name = base;
    const auto taken = [&](const QString &n) {
        const QFileInfo f(kq::data::dataFile(dir, n));
        return f.exists() || f.isSymLink(); // a dangling link holds its name too
    };
    for (int n = 2; taken(name); ++n)
        name = base + QStringLiteral("-%1").arg(n);
    return kq::data::dataFile(dir, name);
}

// What the import changed so far, to put the folder back as it was.
class Undo
{
public:
    explicit Undo(const QString &dir)
        : m_dir(dir)
        , m_before(entries(dir))
    {}
    ~Undo()
    {
        if (!m_kept)
            rollback();
    }
    void created(const QString &path) { m_created.prepend(path); }
    void moved(const QString &from, const QString &to) { m_moved.prepend({from, to}); }
    void madeFolder(const QString &path) { m_folder = path; }
    // The note of the switch, removed once the old files are back.
    void noted(const QString &path) { m_note = path; }
    // Files that appeared in the folder and were not there before.
    void newEntries()
    {
        for (const QString &name : entries(m_dir) - m_before) {
            const QString path = kq::data::dataFile(m_dir, name);
            if (QFileInfo(path).isFile() && !m_created.contains(path) && path != m_note)
                created(path);
        }
    }
    void keep() { m_kept = true; }

private:
    void rollback()
    {
        for (const QString &path : std::as_const(m_created))
            QFile::remove(path);
        bool back = true;
        for (const auto &[from, to] : std::as_const(m_moved)) {
            if (QFile::rename(to, from))
                continue;
            if (QFile::copy(to, from))
                QFile::remove(to);
            else
                back = false;
        }
        if (!m_folder.isEmpty())
            QDir().rmdir(m_folder);
        // An old file that could not be put back: the next start tries again.
        if (back && !m_note.isEmpty())
            QFile::remove(m_note);
    }

    QString m_dir;
    QSet<QString> m_before;
    QStringList m_created;
    QList<QPair<QString, QString>> m_moved;
    QString m_folder;
    QString m_note;
    bool m_kept = false;
};

// Moves a file whose checksum is `before` and checks that the moved file
// has the same bytes.
void moveKeepingBytes(const QString &from, const QString &to, const QByteArray &before, Undo &undo)
{
    if (!QFile::rename(from, to)) {
        if (!QFile::copy(from, to))
            throw ImportError(
                QStringLiteral("O arquivo %1 não pôde ser guardado em %2.").arg(from, to));
        if (checksum(to) != before || !QFile::remove(from)) {
            QFile::remove(to);
            throw ImportError(
                QStringLiteral("A cópia de %1 em %2 não confere com o original.").arg(from, to));
        }
    }
    undo.moved(from, to);
    if (checksum(to) != before)
        throw ImportError(QStringLiteral("O arquivo %1 guardado em %2 não confere com o original.")
                              .arg(from, to));
}

// The databases that are neither of the program nor Access stop the import
// before anything is changed, as a new data folder would stop.
void checkOtherDatabases(const QString &dir, const QList<AccessFile> &access)
{
    QSet<QString> imported;
    for (const AccessFile &f : access)
        imported.insert(f.name);
    for (const QString &name : kq::data::databaseFileNames()) {
        const QString path = kq::data::dataFile(dir, name);
        if (imported.contains(name) || !QFileInfo::exists(path))
            continue;
        if (!QFileInfo(path).isFile() || !kq::data::isSqliteFile(path))
            throw ImportError(QStringLiteral("O arquivo %1 não é um banco de dados do sistema "
                                             "(SQLite 3) nem do Access.")
                                  .arg(path));
    }
}

// A file of another application: an Access database with none of the
// tables of the program's database it is named after.
void checkHoldsProgramTables(const SourceDatabase &source, const AccessFile &file)
{
    if (matchedTables(source, file.name).isEmpty())
        throw ImportError(QStringLiteral("O arquivo %1 não é um banco de dados deste sistema: "
                                         "não tem nenhuma das tabelas de %2.")
                              .arg(QFileInfo(file.path).fileName(), file.name));
}

// A count as the office reads it ("2.406"), whatever the machine's language.
QString count(qint64 n)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(n);
}

QString rows(qint64 n)
{
    return n == 1 ? QStringLiteral("1 registro") : QStringLiteral("%1 registros").arg(count(n));
}

// Writes what is in the file, and the entry that names it, to the disk.
bool syncFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// One old file and its new database, as the note of a switch tells them.
struct Switch
{
    QString old;       // the old file's name in the data folder
    QByteArray oldSum; // its checksum
    QString built;     // the new database's name while it is built
    QString target;    // the name it takes
    QByteArray builtSum;
};

struct Note
{
    QString keptIn; // the subfolder of the old files, by name
    QList<Switch> switches;
};

QByteArray noteBytes(const Note &note)
{
    QJsonArray list;
    for (const Switch &s : note.switches)
        list.append(
            QJsonObject{{QStringLiteral("antigo"), s.old},
                        {QStringLiteral("somaAntigo"), QString::fromLatin1(s.oldSum.toHex())},
                        {QStringLiteral("novo"), s.built},
                        {QStringLiteral("destino"), s.target},
                        {QStringLiteral("somaNovo"), QString::fromLatin1(s.builtSum.toHex())}});
    return QJsonDocument(QJsonObject{{QStringLiteral("originais"), note.keptIn},
                                     {QStringLiteral("bancos"), list}})
        .toJson();
}

// A plain name of the folder itself: nothing that leads elsewhere.
bool plainName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".")
           && name != QLatin1String("..");
}

std::optional<Note> readNote(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonObject root = QJsonDocument::fromJson(f.readAll()).object();
    Note note;
    note.keptIn = root.value(QStringLiteral("originais")).toString();
    if (!plainName(note.keptIn))
        return std::nullopt;
    for (const QJsonValue &v : root.value(QStringLiteral("bancos")).toArray()) {
        const QJsonObject o = v.toObject();
        Switch s{o.value(QStringLiteral("antigo")).toString(),
                 QByteArray::fromHex(o.value(QStringLiteral("somaAntigo")).toString().toLatin1()),
                 o.value(QStringLiteral("novo")).toString(),
                 o.value(QStringLiteral("destino")).toString(),
                 QByteArray::fromHex(o.value(QStringLiteral("somaNovo")).toString().toLatin1())};
        // A note names only the program's databases and their conversions:
        // nothing else of the folder is ever removed by it.
        if (!plainName(s.old) || !plainName(s.built) || !plainName(s.target) || s.oldSum.isEmpty()
            || s.builtSum.isEmpty() || !kq::data::databaseFileNames().contains(s.target)
            || !s.built.startsWith(s.target + kBuildingSuffix))
            return std::nullopt;
        note.switches << s;
    }
    if (note.switches.isEmpty())
        return std::nullopt;
    return note;
}

// Writes the note whole or not at all, and on the disk before anything moves.
void writeNote(const QString &dir, const Note &note)
{
    kq::data::OfficeSaveFile f(kq::data::dataFile(dir, kImportNote));
    const QByteArray bytes = noteBytes(note);
    if (!f.open() || f.device()->write(bytes) != bytes.size() || !f.commit() || !syncFile(dir))
        throw ImportError(QStringLiteral("A pasta %1 não pôde ser gravada.").arg(dir));
}

bool holds(const QString &path, const QByteArray &sum)
{
    if (!QFileInfo(path).isFile())
        return false;
    try {
        return checksum(path) == sum;
    } catch (const ImportError &) {
        return false;
    }
}

// Moves a file whose bytes are known; false when it cannot, the file where
// it was.
bool moveChecked(const QString &from, const QString &to, const QByteArray &sum)
{
    if (QFile::rename(from, to))
        return true;
    QFile::remove(to); // a copy left unfinished: the whole file is `from`
    if (!QFile::copy(from, to) || !holds(to, sum)) {
        QFile::remove(to);
        return false;
    }
    return QFile::remove(from);
}

// Finishes a switch whose new databases are all whole: the old files into
// their subfolder, the new ones under their names. False when something is
// in the way; nothing is removed that is not held elsewhere too.
bool finishSwitch(const QString &dir, const Note &note)
{
    const QString kept = kq::data::dataFile(dir, note.keptIn);
    if (!QFileInfo(kept).isDir() && !kq::data::makeOfficeFolder(kept))
        return false;
    for (const Switch &s : note.switches) {
        const QString old = kq::data::dataFile(dir, s.old);
        const QString keptOld = kept + QLatin1Char('/') + s.old;
        if (!holds(keptOld, s.oldSum)) {
            if (!moveChecked(old, keptOld, s.oldSum))
                return false;
        } else if (holds(old, s.oldSum) && !QFile::remove(old)) {
            return false; // copied, not yet removed
        }
        const QString built = kq::data::dataFile(dir, s.built);
        const QString target = kq::data::dataFile(dir, s.target);
        if (holds(target, s.builtSum)) {
            QFile::remove(built);
            continue;
        }
        if (!QFile::rename(built, target))
            return false;
    }
    try {
        kq::data::prepareDataFolder(dir);
        kq::data::writeShippedFiles(dir);
    } catch (const kq::data::DataError &) {
        // The imported databases are in place; the rest is made as for any
        // data folder.
    }
    return true;
}

// Puts the old files back where they were and removes the new databases.
bool undoSwitch(const QString &dir, const Note &note)
{
    const QString kept = kq::data::dataFile(dir, note.keptIn);
    bool back = true;
    for (const Switch &s : note.switches) {
        const QString old = kq::data::dataFile(dir, s.old);
        const QString target = kq::data::dataFile(dir, s.target);
        if (holds(target, s.builtSum))
            QFile::remove(target);
        QFile::remove(kq::data::dataFile(dir, s.built));
        const QString keptOld = kept + QLatin1Char('/') + s.old;
        if (holds(old, s.oldSum)) {
            QFile::remove(keptOld); // a copy, whole or not
            continue;
        }
        if (!holds(keptOld, s.oldSum) || QFileInfo::exists(old)
            || !moveChecked(keptOld, old, s.oldSum))
            back = false;
    }
    QDir().rmdir(kept);
    return back;
}

// The subfolder of the old files of a switch it finished; empty otherwise.
QString recoverSwitch(const QString &dir)
{
    const QString notePath = kq::data::dataFile(dir, kImportNote);
    if (!QFileInfo::exists(notePath))
        return QString();
    const std::optional<Note> note = readNote(notePath);
    // A note that cannot be read: everything stays as it is.
    if (!note)
        return QString();
    // The databases are read and moved below: none is left open here, or
    // closing the reading would drop the locks of its connection.
    for (const Switch &s : note->switches)
        kq::data::closeDatabase(kq::data::dataFile(dir, s.target));
    bool whole = true;
    for (const Switch &s : note->switches) {
        const QString kept = kq::data::dataFile(dir, note->keptIn) + QLatin1Char('/') + s.old;
        whole = whole
                && (holds(kq::data::dataFile(dir, s.built), s.builtSum)
                    || holds(kq::data::dataFile(dir, s.target), s.builtSum))
                && (holds(kq::data::dataFile(dir, s.old), s.oldSum) || holds(kept, s.oldSum));
    }
    if (!(whole ? finishSwitch(dir, *note) : undoSwitch(dir, *note)))
        return QString();
    QFile::remove(notePath);
    syncFile(dir);
    return whole ? kq::data::dataFile(dir, note->keptIn) : QString();
}

void removeHalfBuilt(const QString &dir)
{
    const QStringList files = QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &name : kq::data::databaseFileNames()) {
        const QString base = name + kBuildingSuffix;
        for (const QString &f : files) {
            // base, base-2, base-3... as freeName() names them, and the
            // journal SQLite kept beside one.
            QString name = f;
            for (const QLatin1String side :
                 {QLatin1String("-journal"), QLatin1String("-wal"), QLatin1String("-shm")})
                if (name.endsWith(side))
                    name.chop(side.size());
            bool numbered = false;
            if (name.startsWith(base + QLatin1Char('-')))
                numbered = name.mid(base.size() + 1).toUInt(&numbered) >= 2 && numbered;
            if (name == base || numbered)
                QFile::remove(kq::data::dataFile(dir, f));
        }
    }
}

// The note's own temporary copy, when a kill stopped its writing.
void removeUnfinishedNote(const QString &dir)
{
    for (const QString &f :
         QDir(dir).entryList({kImportNote + QStringLiteral(".*")}, QDir::Files | QDir::Hidden))
        QFile::remove(kq::data::dataFile(dir, f));
}

void removeReadingFolders(const QString &dir)
{
    const QStringList folders = QDir(dir).entryList({kReadingPrefix + QLatin1Char('*')},
                                                    QDir::Dirs | QDir::Hidden | QDir::NoSymLinks);
    for (const QString &f : folders)
        QDir(kq::data::dataFile(dir, f)).removeRecursively();
}

// The folders held by this copy: the open folder and how many hold it.
struct HeldFolder
{
    int fd = -1;
    int holders = 0;
};

QHash<QString, HeldFolder> &heldFolders()
{
    static QHash<QString, HeldFolder> held;
    return held;
}

QString difference(const QString &file, const TableCount &t)
{
    return QStringLiteral("Tabela %1 (%2): o arquivo diz %3, foram lidos %4.")
        .arg(t.table, file, rows(t.stated), count(t.rows));
}

// Rows lost to damage (or made up by it) are never imported as complete:
// refused, or imported as read when the user accepts.
void checkRowCounts(const QList<DatabaseReport> &databases, const ImportOptions &options)
{
    const QStringList lines = rowCountDifferences(databases);
    if (lines.isEmpty())
        return;
    if (!options.acceptDamage)
        throw ImportError(kDamagedCounts + QLatin1Char('\n') + lines.join(QLatin1Char('\n')));
    if (!options.acceptDamage(lines))
        throw ImportCancelled();
}

} // namespace

QStringList rowCountDifferences(const QList<DatabaseReport> &databases)
{
    QStringList lines;
    for (const DatabaseReport &db : databases)
        for (const TableCount &t : db.tables)
            if (t.rows != t.stated)
                lines << difference(db.fileName, t);
    return lines;
}

QString importRunningText(const QString &dir)
{
    return QStringLiteral("Outra cópia do programa está importando os dados da pasta %1. Tente "
                          "de novo quando ela terminar.")
        .arg(dir);
}

FolderLock::FolderLock(const QString &dir)
    : m_key(QFileInfo(dir).canonicalFilePath())
{
    if (m_key.isEmpty()) {
        m_held = true; // no folder yet: nothing to import in it
        return;
    }
    HeldFolder &h = heldFolders()[m_key];
    if (h.holders == 0) {
        h.fd = ::open(QFile::encodeName(m_key).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (h.fd >= 0 && ::flock(h.fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(h.fd);
            heldFolders().remove(m_key);
            m_key.clear();
            return;
        }
    }
    ++h.holders;
    m_held = true;
}

FolderLock::~FolderLock()
{
    if (!m_held || m_key.isEmpty())
        return;
    const auto it = heldFolders().find(m_key);
    if (it == heldFolders().end() || --it->holders > 0)
        return;
    if (it->fd >= 0)
        ::close(it->fd);
    heldFolders().erase(it);
}

QList<AccessFile> accessFiles(const QString &dir)
{
    QList<AccessFile> found;
    const QStringList files = QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &name : kq::data::databaseFileNames()) {
        const QString exact = kq::data::dataFile(dir, name);
        if (QFileInfo(exact).isFile() && kq::data::isSqliteFile(exact))
            continue;
        QStringList candidates;
        if (files.contains(name))
            candidates << name;
        for (const QString &f : files)
            if (f != name && f.compare(name, Qt::CaseInsensitive) == 0)
                candidates << f;
        for (const QString &f : std::as_const(candidates)) {
            const QString path = kq::data::dataFile(dir, f);
            if (accessFormat(path) != AccessFormat::NotAccess) {
                found.append({name, path});
                break;
            }
        }
    }
    return found;
}

QString recoverStoppedImport(const QString &dir)
{
    const FolderLock lock(dir);
    if (!lock.held())
        return QString(); // another copy is importing it now
    removeReadingFolders(dir);
    removeUnfinishedNote(dir);
    const QString keptIn = recoverSwitch(dir);
    // Half-built databases go only once no switch is pending.
    if (!QFileInfo::exists(kq::data::dataFile(dir, kImportNote)))
        removeHalfBuilt(dir);
    return keptIn;
}

QString importFinishedText(const QString &keptIn)
{
    return QStringLiteral("A importação interrompida foi concluída. Os arquivos antigos foram "
                          "guardados, sem alteração, na pasta %1.")
        .arg(keptIn);
}

FolderReport importFolder(const QString &dir, const SourceOpener &open,
                          const ImportOptions &options, const ProgressCallback &progress)
{
    const FolderLock lock(dir);
    if (!lock.held())
        throw ImportError(importRunningText(dir));
    // What an import stopped midway (the program killed) left.
    recoverStoppedImport(dir);
    const QList<AccessFile> files = accessFiles(dir);
    if (files.isEmpty())
        throw ImportError(QStringLiteral("A pasta %1 não tem bancos do Access com os nomes do "
                                         "sistema (%2).")
                              .arg(dir, kq::data::databaseFileNames().join(QStringLiteral(", "))));
    for (const AccessFile &f : files)
        checkJetFile(f.path);
    checkOtherDatabases(dir, files);

    std::vector<std::unique_ptr<SourceDatabase>> sources;
    qint64 total = 0;
    for (const AccessFile &f : files) {
        sources.push_back(open(f.path));
        checkHoldsProgramTables(*sources.back(), f);
        total += rowsToImport(*sources.back(), f.name);
    }

    ImportProgress rows(progress);
    rows.start(kImportingLabel, total);
    Undo undo(dir);
    FolderReport report;
    QStringList built;
    for (size_t i = 0; i < sources.size(); ++i) {
        const QString temp = freeName(dir, files[int(i)].name + kBuildingSuffix);
        undo.created(temp);
        report.databases.append(
            importDatabase(*sources[i], files[int(i)].name, temp, options, rows));
        built << temp;
    }
    sources.clear();
    rows.report();
    checkRowCounts(report.databases, options);

    report.keptIn = freeName(dir, kOriginalsFolder);
    // Before the first move, the switch is noted down with every file's
    // bytes: a start after a kill finishes or undoes it by the note.
    Note note{QFileInfo(report.keptIn).fileName(), {}};
    for (int i = 0; i < files.size(); ++i) {
        if (!syncFile(built[i]))
            throw ImportError(
                QStringLiteral("O banco novo %1 não pôde ser gravado.").arg(built[i]));
        note.switches << Switch{QFileInfo(files[i].path).fileName(), checksum(files[i].path),
                                QFileInfo(built[i]).fileName(), files[i].name, checksum(built[i])};
    }
    writeNote(dir, note);
    undo.noted(kq::data::dataFile(dir, kImportNote));
    if (QFileInfo::exists(report.keptIn) || !kq::data::makeOfficeFolder(report.keptIn))
        throw ImportError(QStringLiteral("A pasta %1 não pôde ser criada.").arg(report.keptIn));
    undo.madeFolder(report.keptIn);
    for (int i = 0; i < files.size(); ++i)
        moveKeepingBytes(files[i].path,
                         report.keptIn + QLatin1Char('/') + QFileInfo(files[i].path).fileName(),
                         note.switches[i].oldSum, undo);
    for (int i = 0; i < files.size(); ++i) {
        const QString target = kq::data::dataFile(dir, files[i].name);
        if (!QFile::rename(built[i], target))
            throw ImportError(QStringLiteral("O banco novo %1 não pôde ser gravado.").arg(target));
        undo.created(target);
    }
    try {
        // The rest of a data folder: the databases the old folder lacked, and
        // the default reports and letter templates it does not have.
        kq::data::prepareDataFolder(dir);
        kq::data::writeShippedFiles(dir);
    } catch (const kq::data::DataError &e) {
        undo.newEntries();
        throw ImportError(e.description());
    }
    undo.newEntries();
    undo.keep();
    QFile::remove(kq::data::dataFile(dir, kImportNote));
    syncFile(dir);
    return report;
}

QStringList importSummary(const FolderReport &report)
{
    QStringList lines;
    lines << QStringLiteral("Importação concluída. Os arquivos antigos foram guardados, sem "
                            "alteração, na pasta %1.")
                 .arg(report.keptIn);
    for (const DatabaseReport &db : report.databases) {
        lines << QString() << db.fileName + QLatin1Char(':');
        QStringList damaged;
        for (const TableCount &t : db.tables) {
            lines << QStringLiteral("  %1: %2").arg(t.table, rows(t.rows));
            if (t.rows != t.stated)
                damaged << QStringLiteral("%1 (o arquivo diz %2, foram lidos %3)")
                               .arg(t.table, rows(t.stated), count(t.rows));
        }
        const auto list = [&lines](const QString &what, const QStringList &items) {
            if (!items.isEmpty())
                lines << QStringLiteral("  %1: %2").arg(what, items.join(QStringLiteral(", ")));
        };
        list(QStringLiteral("Tabelas danificadas no arquivo antigo"), damaged);
        list(QStringLiteral("Tabelas que o arquivo antigo não tinha (criadas vazias)"),
             db.missingTables);
        list(QStringLiteral("Campos que o arquivo antigo não tinha (ficaram vazios)"),
             db.missingColumns);
        list(QStringLiteral("Tabelas deixadas de fora"), db.extraTables);
        list(QStringLiteral("Campos deixados de fora"), db.extraColumns);
    }
    return lines;
}

} // namespace kq::import
