#pragma once

#include <QString>
#include <QStringList>

namespace kq::report::model {

// The SQL texts of a report file: what goes between SELECT and FROM, the FROM
// clause, the fixed condition, the fields of the groups and the ORDER BY.
struct ReportSql
{
    QString fields;
    QString tables;
    QString filter;
    QStringList groups;
    QString order;
};

// Reads the texts of a report as the selection formula is read, so that a
// file reaches no further than reading the office's own tables:
//   tabelas := source { "," source | join source ON expr | CROSS JOIN source }
//   source  := table [[AS] alias] | "(" tabelas ")"
//   join    := [INNER | LEFT [OUTER] | RIGHT [OUTER] | FULL [OUTER]] JOIN
//   campos  := item { "," item }, item := * | name.* | expr [[AS] alias]
//   filtro  := expr;  grupos: expr each;  ordem := expr [ASC|DESC] { "," ... }
//   expr    := the operators (OR AND NOT, = <> != < <= > >=, LIKE, BETWEEN,
//              IN (list), IS [NOT] NULL, + - * / % ||, CASE), columns of the
//              tables named, 'texts', numbers, NULL and a few plain functions
// Table and column names are those of the business schema (schema.h). No
// comment, quoted name, parameter, sub-query or other statement passes.
// Empty when the texts may run; otherwise why not, a Portuguese phrase
// naming the part ("campos", "tabelas"...).
QString reportSqlFault(const ReportSql &sql);

// False for a column that no report reads: the users' passwords.
bool reportMayRead(const QString &table, const QString &column);

} // namespace kq::report::model
