#include "report/model/reportsql.h"

#include "data/schema.h"

#include <QHash>
#include <QSet>
#include <QVector>

namespace kq::report::model {

namespace {

struct Token
{
    enum Kind { Name, Number, Text, Symbol, End };
    Kind kind = End;
    QString text;
};

// Blanks that both engines take as blanks, and nothing else.
bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isNameStart(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}

bool isNameChar(QChar c)
{
    return isNameStart(c) || isDigit(c);
}

// The end of a 'text' starting at `at`, past its closing apostrophe; -1 when
// it never closes or holds what the engines could read otherwise (a
// backslash, a NUL).
qsizetype textEnd(const QString &s, qsizetype at)
{
    for (qsizetype i = at + 1; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == u'\\' || c.isNull())
            return -1;
        if (c != u'\'')
            continue;
        if (i + 1 < s.size() && s.at(i + 1) == u'\'') {
            ++i;
            continue;
        }
        return i + 1;
    }
    return -1;
}

// The end of a number starting at `at` (digits, a point and digits); -1 when
// a letter, a point or a digit follows it (what an engine may read as more).
qsizetype numberEnd(const QString &s, qsizetype at)
{
    qsizetype i = at;
    while (i < s.size() && isDigit(s.at(i)))
        ++i;
    if (i + 1 < s.size() && s.at(i) == u'.' && isDigit(s.at(i + 1))) {
        i += 2;
        while (i < s.size() && isDigit(s.at(i)))
            ++i;
    }
    if (i < s.size() && (isNameChar(s.at(i)) || s.at(i) == u'.'))
        return -1;
    return i;
}

// The tokens of a text; false and *bad (what could not be read) when the text
// holds anything beyond names, numbers, 'texts' and the operators: a comment,
// a quoted name, a parameter, a ";"...
bool tokenize(const QString &s, QVector<Token> *out, QString *bad)
{
    static const char *const symbols[] = {"<>", "<=", ">=", "!=", "||", "=", "<", ">", "+",
                                          "-",  "*",  "/",  "%",  "(",  ")", ",", "."};
    qsizetype i = 0;
    while (i < s.size()) {
        const QChar c = s.at(i);
        if (isBlank(c)) {
            ++i;
            continue;
        }
        const QString two = s.mid(i, 2);
        if (two == QLatin1String("--") || two == QLatin1String("/*")) {
            *bad = two;
            return false;
        }
        qsizetype end = -1;
        Token::Kind kind = Token::Symbol;
        if (isNameStart(c)) {
            end = i;
            while (end < s.size() && isNameChar(s.at(end)))
                ++end;
            kind = Token::Name;
        } else if (isDigit(c)) {
            end = numberEnd(s, i);
            kind = Token::Number;
        } else if (c == u'\'') {
            end = textEnd(s, i);
            kind = Token::Text;
        } else {
            for (const char *symbol : symbols) {
                const QLatin1StringView v(symbol);
                if (QStringView(s).mid(i, v.size()) == v) {
                    end = i + v.size();
                    break;
                }
            }
        }
        if (end < 0) {
            *bad = kind == Token::Symbol ? QString(c) : s.mid(i, 20);
            return false;
        }
        out->push_back({kind, s.mid(i, end - i)});
        i = end;
    }
    out->push_back({Token::End, QString()});
    return true;
}

// Words that are never a table, a column or an alias.
bool isKeyword(const QString &name)
{
    static const QSet<QString> words
        = {"ALL",       "AND",    "AS",     "ASC",      "BETWEEN",   "BY",      "CASE",   "CAST",
           "COLLATE",   "CROSS",  "DESC",   "DISTINCT", "ELSE",      "END",     "ESCAPE", "EXCEPT",
           "EXISTS",    "FALSE",  "FETCH",  "FILTER",   "FOR",       "FROM",    "FULL",   "GLOB",
           "GROUP",     "HAVING", "IN",     "INNER",    "INTERSECT", "INTO",    "IS",     "ISNULL",
           "JOIN",      "LEFT",   "LIKE",   "LIMIT",    "MATCH",     "NATURAL", "NOT",    "NOTNULL",
           "NULL",      "OFFSET", "ON",     "OR",       "ORDER",     "OUTER",   "OVER",   "REGEXP",
           "RETURNING", "RIGHT",  "SELECT", "THEN",     "TRUE",      "UNION",   "USING",  "VALUES",
           "WHEN",      "WHERE",  "WINDOW", "WITH"};
    return words.contains(name.toUpper());
}

// The functions a report may call: plain functions of texts and numbers that
// both engines run alike (on the server ifnull, instr and datepart are
// translated).
bool isAllowedFunction(const QString &name)
{
    static const QSet<QString> functions
        = {"abs",   "coalesce", "datepart", "ifnull", "instr", "length",
           "lower", "nullif",   "substr",   "trim",   "upper"};
    return functions.contains(name.toLower());
}

bool hasColumn(const QString &table, const QString &column)
{
    return kq::data::businessColumnNames(table).contains(column, Qt::CaseInsensitive);
}

// Nesting deeper than this is refused: no report needs it, and the reading
// is recursive.
constexpr int kDeepest = 64;

// A column named in a part, resolved once the tables are known.
struct NameUse
{
    QString qualifier;
    QString column;
    QString part;
    bool sortTerm = false; // may name an alias of the fields
};

class Reader
{
public:
    using Rule = void (Reader::*)();

    // Reads one part by its rule; false once a fault is found.
    bool read(const QString &text, const QString &part, Rule rule, bool sortTerms = false)
    {
        if (!m_fault.isEmpty())
            return false;
        m_tokens.clear();
        m_pos = 0;
        m_part = part;
        m_sortTerms = sortTerms;
        QString bad;
        if (!tokenize(text, &m_tokens, &bad)) {
            m_fault = notAllowed(bad);
            return false;
        }
        (this->*rule)();
        if (ok() && peek().kind != Token::End)
            unexpected();
        return ok();
    }

    // The fault of the names, once every part is read.
    QString resolve() const
    {
        if (!m_fault.isEmpty())
            return m_fault;
        for (const NameUse &u : m_uses) {
            const QString fault = resolveName(u);
            if (!fault.isEmpty())
                return fault;
        }
        for (const NameUse &star : m_stars) {
            QStringList tables;
            if (star.qualifier.isEmpty()) {
                tables = m_scope.values();
            } else if (m_scope.contains(star.qualifier.toLower())) {
                tables << m_scope.value(star.qualifier.toLower());
            } else {
                return notAField(star.qualifier + QStringLiteral(".*"), star.part);
            }
            for (const QString &table : std::as_const(tables))
                for (const QString &column : kq::data::businessColumnNames(table))
                    if (!reportMayRead(table, column))
                        return unreadable(star.part);
        }
        return QString();
    }

    // ---- the parts ----------------------------------------------------------

    void tables()
    {
        joined();
        while (ok() && symbol(","))
            joined();
    }

    void fields()
    {
        do {
            fieldItem();
        } while (ok() && symbol(","));
    }

    void condition() { expr(); }

    void order()
    {
        do {
            expr();
            if (ok() && !word("ASC"))
                word("DESC");
        } while (ok() && symbol(","));
    }

private:
    bool ok() const { return m_fault.isEmpty(); }

    const Token &peek(int ahead = 0) const
    {
        return m_tokens[std::min<qsizetype>(m_pos + ahead, m_tokens.size() - 1)];
    }

    void advance()
    {
        if (m_pos < m_tokens.size() - 1)
            ++m_pos;
    }

    bool word(const char *w)
    {
        if (peek().kind != Token::Name
            || peek().text.compare(QLatin1String(w), Qt::CaseInsensitive))
            return false;
        advance();
        return true;
    }

    bool symbol(const char *s)
    {
        if (peek().kind != Token::Symbol || peek().text != QLatin1String(s))
            return false;
        advance();
        return true;
    }

    void expectWord(const char *w)
    {
        if (ok() && !word(w))
            unexpected();
    }

    void expectSymbol(const char *s)
    {
        if (ok() && !symbol(s))
            unexpected();
    }

    QString notAllowed(const QString &what) const
    {
        return QStringLiteral("\"%1\" não é permitido em \"%2\"").arg(what.left(40), m_part);
    }

    static QString notAField(const QString &name, const QString &part)
    {
        return QStringLiteral("\"%1\" não é um campo das tabelas do relatório (em \"%2\")")
            .arg(name.left(40), part);
    }

    static QString unreadable(const QString &part)
    {
        return QStringLiteral("a senha dos usuários não pode ser lida por um relatório (em \"%1\")")
            .arg(part);
    }

    void unexpected()
    {
        if (!ok())
            return;
        if (peek().kind == Token::End)
            m_fault = QStringLiteral("\"%1\" está incompleto").arg(m_part);
        else
            m_fault = notAllowed(peek().text);
    }

    // An alias after AS (or, in the tables, alone): a name that is no keyword.
    bool alias(QString *name, bool required)
    {
        if (peek().kind == Token::Name && !isKeyword(peek().text)) {
            *name = peek().text;
            advance();
            return true;
        }
        if (required)
            unexpected();
        return false;
    }

    // Guards the recursion: true while the nesting is within bounds.
    struct Depth
    {
        explicit Depth(Reader *r)
            : reader(r)
        {
            if (++reader->m_depth > kDeepest && reader->ok())
                reader->m_fault = QStringLiteral("\"%1\" é complexo demais").arg(reader->m_part);
        }
        ~Depth() { --reader->m_depth; }
        Reader *reader;
    };

    QString resolveName(const NameUse &u) const
    {
        if (!u.qualifier.isEmpty()) {
            const QString table = m_scope.value(u.qualifier.toLower());
            if (table.isEmpty() || !hasColumn(table, u.column))
                return notAField(u.qualifier + u'.' + u.column, u.part);
            return reportMayRead(table, u.column) ? QString() : unreadable(u.part);
        }
        if (u.sortTerm && m_aliases.contains(u.column.toLower())) {
            // Inside an expression both engines take a table's column before
            // an alias of that name: the alias never hides an unreadable one.
            for (const QString &table : m_scope) {
                if (hasColumn(table, u.column) && !reportMayRead(table, u.column))
                    return unreadable(u.part);
            }
            return QString();
        }
        // The server reads a table's name standing alone as its whole row
        // when no column of that name is there.
        if (m_scope.contains(u.column.toLower()))
            return notAField(u.column, u.part);
        bool found = false;
        for (const QString &table : m_scope) {
            if (!hasColumn(table, u.column))
                continue;
            found = true;
            if (!reportMayRead(table, u.column))
                return unreadable(u.part);
        }
        return found ? QString() : notAField(u.column, u.part);
    }

    void joined()
    {
        source();
        while (ok()) {
            if (word("CROSS")) {
                expectWord("JOIN");
                if (ok())
                    source();
                continue;
            }
            bool join = false;
            if (word("INNER")) {
                expectWord("JOIN");
                join = true;
            } else if (word("LEFT") || word("RIGHT") || word("FULL")) {
                word("OUTER");
                expectWord("JOIN");
                join = true;
            } else {
                join = word("JOIN");
            }
            if (!join || !ok())
                return;
            source();
            expectWord("ON");
            if (ok())
                expr();
        }
    }

    void source()
    {
        const Depth depth(this);
        if (!ok())
            return;
        if (symbol("(")) {
            tables();
            expectSymbol(")");
            return;
        }
        const Token table = peek();
        if (table.kind != Token::Name || isKeyword(table.text)) {
            unexpected();
            return;
        }
        advance();
        if (kq::data::businessColumnNames(table.text).isEmpty()) {
            m_fault = QStringLiteral("\"%1\" não é uma tabela do sistema").arg(table.text.left(40));
            return;
        }
        QString ref = table.text;
        if (word("AS"))
            alias(&ref, true);
        else
            alias(&ref, false);
        if (!ok())
            return;
        if (m_scope.contains(ref.toLower())) {
            m_fault = QStringLiteral("\"%1\" aparece duas vezes em \"%2\"").arg(ref, m_part);
            return;
        }
        m_scope.insert(ref.toLower(), table.text);
    }

    void fieldItem()
    {
        if (symbol("*")) {
            m_stars << NameUse{QString(), QString(), m_part};
            return;
        }
        if (peek().kind == Token::Name && peek(1).text == QLatin1String(".")
            && peek(2).text == QLatin1String("*") && peek(2).kind == Token::Symbol) {
            m_stars << NameUse{peek().text, QString(), m_part};
            advance();
            advance();
            advance();
            return;
        }
        expr();
        if (!ok())
            return;
        QString name;
        if (word("AS") ? alias(&name, true) : alias(&name, false))
            m_aliases.insert(name.toLower());
    }

    void expr()
    {
        const Depth depth(this);
        if (!ok())
            return;
        andExpr();
        while (ok() && word("OR"))
            andExpr();
    }

    void andExpr()
    {
        notExpr();
        while (ok() && word("AND"))
            notExpr();
    }

    void notExpr()
    {
        const Depth depth(this);
        if (!ok())
            return;
        if (word("NOT")) {
            notExpr();
            return;
        }
        predicate();
    }

    bool comparison()
    {
        for (const char *op : {"=", "<>", "!=", "<", "<=", ">", ">="})
            if (symbol(op))
                return true;
        return false;
    }

    void predicate()
    {
        sum();
        if (!ok())
            return;
        if (comparison()) {
            sum();
            return;
        }
        if (word("IS")) {
            word("NOT");
            expectWord("NULL");
            return;
        }
        const bool negated = word("NOT");
        if (word("LIKE")) {
            sum();
        } else if (word("BETWEEN")) {
            sum();
            expectWord("AND");
            if (ok())
                sum();
        } else if (word("IN")) {
            expectSymbol("(");
            if (!ok())
                return;
            do {
                expr();
            } while (ok() && symbol(","));
            expectSymbol(")");
        } else if (negated) {
            unexpected();
        }
    }

    void sum()
    {
        product();
        while (ok() && (symbol("+") || symbol("-") || symbol("||")))
            product();
    }

    void product()
    {
        unary();
        while (ok() && (symbol("*") || symbol("/") || symbol("%")))
            unary();
    }

    void unary()
    {
        const Depth depth(this);
        if (!ok())
            return;
        if (symbol("-") || symbol("+")) {
            unary();
            return;
        }
        primary();
    }

    void primary()
    {
        const Token t = peek();
        switch (t.kind) {
        case Token::Number:
        case Token::Text:
            advance();
            return;
        case Token::Symbol:
            if (symbol("(")) {
                expr();
                expectSymbol(")");
                return;
            }
            unexpected();
            return;
        case Token::End:
            unexpected();
            return;
        case Token::Name:
            break;
        }
        if (word("NULL"))
            return;
        if (word("CASE")) {
            caseExpr();
            return;
        }
        if (isKeyword(t.text)) {
            unexpected();
            return;
        }
        if (peek(1).kind == Token::Symbol && peek(1).text == QLatin1String("(")) {
            call();
            return;
        }
        advance();
        if (!symbol(".")) {
            m_uses << NameUse{QString(), t.text, m_part, m_sortTerms};
            return;
        }
        const Token column = peek();
        if (column.kind != Token::Name || isKeyword(column.text)) {
            unexpected();
            return;
        }
        advance();
        m_uses << NameUse{t.text, column.text, m_part, m_sortTerms};
    }

    void call()
    {
        const QString name = peek().text;
        if (!isAllowedFunction(name)) {
            m_fault = QStringLiteral("a função \"%1\" não é permitida em \"%2\"")
                          .arg(name.left(40), m_part);
            return;
        }
        advance();
        advance(); // "("
        if (symbol(")"))
            return;
        do {
            expr();
        } while (ok() && symbol(","));
        expectSymbol(")");
    }

    void caseExpr()
    {
        if (peek().kind != Token::Name
            || peek().text.compare(QLatin1String("WHEN"), Qt::CaseInsensitive))
            expr();
        expectWord("WHEN");
        while (ok()) {
            expr();
            expectWord("THEN");
            if (ok())
                expr();
            if (!ok() || !word("WHEN"))
                break;
        }
        if (ok() && word("ELSE"))
            expr();
        expectWord("END");
    }

    QVector<Token> m_tokens;
    qsizetype m_pos = 0;
    QString m_part;
    bool m_sortTerms = false;
    int m_depth = 0;
    QString m_fault;
    QHash<QString, QString> m_scope; // how the statement names a table (lower case) -> table
    QSet<QString> m_aliases;         // aliases of the fields (lower case)
    QVector<NameUse> m_uses;
    QVector<NameUse> m_stars;
};

} // namespace

bool reportMayRead(const QString &table, const QString &column)
{
    return table.compare(QLatin1String("usuarios"), Qt::CaseInsensitive) != 0
           || column.compare(QLatin1String("senha"), Qt::CaseInsensitive) != 0;
}

QString reportSqlFault(const ReportSql &sql)
{
    Reader r;
    r.read(sql.tables, QStringLiteral("tabelas"), &Reader::tables);
    r.read(sql.fields, QStringLiteral("campos"), &Reader::fields);
    if (!sql.filter.trimmed().isEmpty())
        r.read(sql.filter, QStringLiteral("filtro"), &Reader::condition);
    for (const QString &group : sql.groups)
        r.read(group, QStringLiteral("grupos"), &Reader::condition, true);
    if (!sql.order.trimmed().isEmpty())
        r.read(sql.order, QStringLiteral("ordem"), &Reader::order, true);
    return r.resolve();
}

} // namespace kq::report::model
