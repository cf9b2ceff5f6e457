#pragma once

#include "core/money.h"
#include "data/recordsource.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

// What the collection letters and the confession of debt are filled with,
// read from the business database ("devolvidos.mdb").
namespace kq::queries::rules {

// The office parameters the letters use (invalid QVariant = Null).
struct Escritorio
{
    QVariant empresa, endereco, cidade, telefone, prazo;
};
// The first row of "parametros"; all Null without one. Throws DataError.
Escritorio readEscritorio(const QString &dbPath);

// One line of the cheque list "@documentos" (line end included). Its fields
// keep the widths of the list's header in the shipped letters ("DOCUMENTO",
// "DEPÓSITO", "VALOR" right-aligned, "DEVEDOR"), so the lines fall in
// columns under it; a longer value is kept whole.
QString linhaDocumento(const QVariant &dsDocumento, const QVariant &dtDeposito,
                       const QVariant &vlCheque, const QVariant &nmCliente,
                       const QVariant &nrDocumento);

// What a collection letter is filled with (invalid QVariant = Null).
struct CartaDados
{
    QVariant nmCliente, dsEndereco, dsBairro, dsCidade, cdCep, nrDocumento; // debtor
    Escritorio escritorio;
    QString nomeLoja;   // the store shown in the list
    QString documentos; // the cheque list
    QDate hoje;
};
// The debtor `cdCliente`, the office parameters and one line per cheque of
// `cheques` (the letter screen's list) as they are now; the store's name
// and the date are the caller's. A debtor not found reads as Null fields.
// Throws DataError.
CartaDados readCarta(const QString &dbPath, const QString &cdCliente,
                     const kq::data::RecordSource &cheques);

// What the confession of debt is filled with (invalid QVariant = Null; an
// amount never written is zero).
struct ConfissaoDados
{
    kq::core::Money vlAberto, vlDesconto, vlFinanciado, vlParcela;
    QVariant dt1Vencimento, nrParcelas;
    QVariant nmCliente, nrDocumento, dsEndereco, dsBairro, nrTelefones;
    Escritorio escritorio;
    QDate hoje;
};
// The agreement `cdAcordo` with its debtor and the office parameters; the
// date is the caller's. Empty when no agreement has that code. Throws
// DataError.
std::optional<ConfissaoDados> readConfissao(const QString &dbPath, const QString &cdAcordo);

} // namespace kq::queries::rules
