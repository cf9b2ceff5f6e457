#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryFile>

namespace kq::data {

// The office's files (data, exports, logs): the owner and the office's group
// read and write them, other accounts nothing. Only what is made here gets
// these modes; an existing folder or file keeps its own. No write follows a
// link planted at a file's name.

// Makes the folder and its missing parents; those made now get mode 0770.
bool makeOfficeFolder(const QString &path);
// Gives a file made just now mode 0660.
bool setOfficeFileMode(const QString &path);
// Opens a file to append, never through a link; a new one gets mode 0660.
// -1 (and errno) when it cannot.
int openOfficeLog(const QString &path);
// The first line of a small file of the office's (at most `max` bytes),
// never read through a link; empty when it cannot be read.
QByteArray readOfficeLine(const QString &path, qsizetype max);
// Writes a file that does not exist yet (mode 0660); false, writing nothing,
// when anything has the name, a dangling link included.
bool writeNewOfficeFile(const QString &path, const QByteArray &data);

// A whole file written beside its name and renamed over it when complete
// (mode 0660): a link at the name is replaced, its target never written.
class OfficeSaveFile
{
public:
    explicit OfficeSaveFile(const QString &path);
    bool open();
    QIODevice *device() { return &m_temp; }
    bool commit();
    void cancel() { m_temp.remove(); }

private:
    QString m_path;
    QTemporaryFile m_temp;
};

} // namespace kq::data
