#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace kq::data {

// A value as it is written into a new database; texts in UTF-8, as stored.
struct WriteValue
{
    enum class Type : quint8 { Null, Integer, Real, Text };
    Type type = Type::Null;
    qint64 integer = 0;
    double real = 0;
    QByteArray text;

    // Set in place: the values of a batch of rows are written once each.
    void setNull() { type = Type::Null; }
    void setInteger(qint64 i)
    {
        type = Type::Integer;
        integer = i;
    }
    void setReal(double d)
    {
        type = Type::Real;
        real = d;
    }
    void setText(const QString &s)
    {
        type = Type::Text;
        text = s.toUtf8();
    }
};

// A field of a table of the new database.
struct NewColumn
{
    QString name;
    QString declaredType;
    bool primaryKey = false;
    // The value a Null takes in a NOT NULL field with a default.
    std::optional<WriteValue> whenNull;
};

struct NewTable
{
    QString name;
    QList<NewColumn> columns;
};

// Why the new database refused a row: the constraint and the engine's text.
struct WriteRefusal
{
    enum class Kind { Key, NotNull, Check, Trigger, Other };
    Kind kind = Kind::Other;
    QString text;
};

// A new database of the program filled by an import, from one thread: the
// rows go in one transaction with the indexes dropped, and the indexes are
// made again at the end, sorting once instead of row by row. The import
// never sees the engine. Every failure of the engine throws DataError.
class ImportWriter
{
public:
    // Creates `path`, which must not exist yet (":memory:" makes it in
    // memory), with the schema of `fileName` and no seed rows.
    ImportWriter(const QString &path, const QString &fileName);
    // Closes the database if close() was not called; nothing not finished is kept.
    ~ImportWriter();

    // The program's tables, in the order the schema makes them.
    QList<NewTable> tables() const;

    // Starts the one transaction of the rows and drops the indexes.
    void begin();
    // Makes the insert of `columns` into `table` the one insert() runs (no
    // columns: a row of defaults).
    void prepareInsert(const QString &table, const QStringList &columns);
    // Writes a row of the prepared insert, a value per column; false when the
    // database refuses it (refusal() says why).
    bool insert(const WriteValue *values);
    const WriteRefusal &refusal() const { return m_refusal; }
    // Makes the indexes again and commits.
    void finish();
    // False when the database could not be closed.
    bool close();

    ImportWriter(const ImportWriter &) = delete;
    ImportWriter &operator=(const ImportWriter &) = delete;

private:
    void exec(const QString &sql) const;
    void finalizeInsert();

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_insert = nullptr;
    int m_fields = 0;
    WriteRefusal m_refusal;
    QStringList m_indexes;
};

} // namespace kq::data
