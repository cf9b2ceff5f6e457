#pragma once

#include "queries/rules/letterdata.h"

#include <QDate>
#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace kq::platform::letters {
class LetterDocument;
} // namespace kq::platform::letters

namespace kq::queries {

// The letters' data, read by the rules.
using rules::CartaDados;
using rules::ConfissaoDados;
using rules::Escritorio;
using rules::linhaDocumento;

// The (placeholder, value) entries of one letter, filled in this order.
using LetterEntries = QVector<QPair<QString, QString>>;

// Fills the next occurrence of `campo` with `valor`; a placeholder the
// document lacks leaves it unchanged. Never fails towards the caller.
void SubstituiCampo(const QString &campo, const QString &valor,
                    kq::platform::letters::LetterDocument &word);

// The captions, as the parameters screen shows them, of the office
// parameters that these placeholders are filled with and that are empty.
QStringList emptyOfficeParameters(const QStringList &placeholders, const Escritorio &e);
// Names the empty office parameters of the letter and asks whether to issue
// it all the same; true when none is empty or the user goes on.
bool confirmOfficeParameters(const LetterEntries &entries, const Escritorio &e);

// The letter steps: names the empty office parameters the entries use (the
// user may stop there), opens the template, fills the entries in order and
// shows the filled document. A template or word processor that fails is told
// to the user (a cancel is not); returns true when the document was shown.
bool fillLetter(const QString &templatePath, const LetterEntries &entries,
                const Escritorio &escritorio);

// "@dia", "@mes", "@ano": 9 (no leading zero), the month's full name in the
// regional settings' language, the four-digit year.
QString diaTexto(const QDate &date);
QString mesTexto(const QDate &date);
QString anoTexto(const QDate &date);

// The collection-letter templates "Modelo da carta" lists: Word and
// LibreOffice files.
QStringList letterTemplatePatterns();
// The placeholders of a collection-letter kind, by the template's exact file
// name, whatever its extension (".doc", ".docx", ".odt"); empty for a template
// of no kind (opened unfilled).
QStringList cartaPlaceholders(const QString &fileName);

QHash<QString, QString> cartaValores(const CartaDados &d);
// The entries of the letter of that template (empty for no kind).
LetterEntries cartaEntries(const QString &fileName, const CartaDados &d);

// The 21 entries of the confession, in order.
LetterEntries confissaoEntries(const ConfissaoDados &d);

} // namespace kq::queries
