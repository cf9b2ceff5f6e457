#include "queries/rules/letterdata.h"

#include "core/format.h"
#include "data/database.h"
#include "data/recordset.h"

#include <QSqlQuery>

namespace kq::queries::rules {

using kq::core::Money;

namespace {

bool isNull(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

// The field of the recordset's current row; Null (invalid) at its end.
QVariant fieldOrNull(const kq::data::Recordset &rs, const char *field)
{
    if (rs.eof())
        return QVariant();
    const QVariant v = rs.field(QString::fromLatin1(field));
    return v.isNull() ? QVariant() : v;
}

QVariant fieldOf(const QSqlQuery &q, const char *name)
{
    const QVariant v = q.value(QString::fromLatin1(name));
    return v.isNull() ? QVariant() : v;
}

QVariant dateOf(const QSqlQuery &q, const char *name)
{
    const QVariant v = fieldOf(q, name);
    if (!v.isValid())
        return v;
    const QDate d = QDate::fromString(v.toString().left(10), Qt::ISODate);
    return d.isValid() ? QVariant(d) : QVariant();
}

// An amount as the letters show it: Null is zero.
Money amountOf(const QSqlQuery &q, const char *name)
{
    return Money(fieldOf(q, name).toDouble());
}

void open(kq::data::Recordset &rs, const QString &dbPath, const kq::data::RecordSource &source)
{
    rs.setDatabaseName(dbPath);
    rs.setRecordSource(source);
    rs.refresh();
}

} // namespace

Escritorio readEscritorio(const QString &dbPath)
{
    kq::data::Recordset p;
    open(p, dbPath, {QStringLiteral("select * from  parametros "), {}});
    return {fieldOrNull(p, "ds_empresa"), fieldOrNull(p, "ds_endereco"),
            fieldOrNull(p, "ds_cidade"), fieldOrNull(p, "nr_telefone"), fieldOrNull(p, "ds_prazo")};
}

QString linhaDocumento(const QVariant &dsDocumento, const QVariant &dtDeposito,
                       const QVariant &vlCheque, const QVariant &nmCliente,
                       const QVariant &nrDocumento)
{
    // A description longer than 20 characters is kept whole.
    const QString tipo
        = isNull(dsDocumento) ? QString(20, u' ') : dsDocumento.toString().leftJustified(20, u' ');
    constexpr int kDeposito = 10; // dd/mm/yyyy
    constexpr int kValor = 12;    // up to 999999999,99
    constexpr int kDevedor = 30;
    const QString deposito
        = isNull(dtDeposito) ? QString() : kq::core::formatDate(dtDeposito.toDate());
    const QString valor
        = isNull(vlCheque) ? QString() : kq::core::formatFixed2(Money(vlCheque.toDouble()));
    const QString devedor = isNull(nmCliente) ? QStringLiteral("--") : nmCliente.toString();
    return tipo + QStringLiteral(" | ") + deposito.leftJustified(kDeposito, u' ')
           + QStringLiteral(" | ") + valor.rightJustified(kValor, u' ') + QStringLiteral(" |")
           + devedor.leftJustified(kDevedor, u' ') + QStringLiteral(" |")
           + (isNull(nrDocumento) ? QString() : nrDocumento.toString()) + QStringLiteral("\r\n");
}

CartaDados readCarta(const QString &dbPath, const QString &cdCliente,
                     const kq::data::RecordSource &cheques)
{
    CartaDados d;
    kq::data::Recordset list;
    open(list, dbPath, cheques);
    for (list.moveFirst(); !list.eof(); list.moveNext())
        d.documentos
            += linhaDocumento(fieldOrNull(list, "DS_documento"), fieldOrNull(list, "DT_DEPOSITO"),
                              fieldOrNull(list, "VL_CHEQUE"), fieldOrNull(list, "NM_CLIENTE"),
                              fieldOrNull(list, "NR_DOCUMENTO"));
    kq::data::Recordset debtor;
    open(debtor, dbPath,
         {QStringLiteral("select * from  clientes where cd_cliente=? order by cd_cliente"),
          {cdCliente}});
    d.nmCliente = fieldOrNull(debtor, "nm_cliente");
    d.dsEndereco = fieldOrNull(debtor, "ds_endereco");
    d.dsBairro = fieldOrNull(debtor, "ds_bairro");
    d.dsCidade = fieldOrNull(debtor, "ds_cidade");
    d.cdCep = fieldOrNull(debtor, "cd_cep");
    d.nrDocumento = fieldOrNull(debtor, "nr_documento");
    d.escritorio = readEscritorio(dbPath);
    return d;
}

std::optional<ConfissaoDados> readConfissao(const QString &dbPath, const QString &cdAcordo)
{
    QSqlQuery q = kq::data::exec(
        dbPath,
        QStringLiteral("SELECT a.vl_aberto, a.vl_desconto, a.vl_financiado, a.vl_parcela, "
                       "a.dt_1vencimento, a.nr_parcelas, c.nm_cliente, c.nr_documento, "
                       "c.DS_ENDERECO, c.DS_BAIRRO, c.NR_TELEFONES "
                       "FROM acordos a INNER JOIN CLIENTES c ON c.CD_CLIENTE = a.CD_CLIENTE "
                       "WHERE a.cd_acordo = ?"),
        {cdAcordo});
    if (!q.next())
        return std::nullopt;
    ConfissaoDados d;
    d.vlAberto = amountOf(q, "vl_aberto");
    d.vlDesconto = amountOf(q, "vl_desconto");
    d.vlFinanciado = amountOf(q, "vl_financiado");
    d.vlParcela = amountOf(q, "vl_parcela");
    d.dt1Vencimento = dateOf(q, "dt_1vencimento");
    d.nrParcelas = fieldOf(q, "nr_parcelas");
    d.nmCliente = fieldOf(q, "nm_cliente");
    d.nrDocumento = fieldOf(q, "nr_documento");
    d.dsEndereco = fieldOf(q, "DS_ENDERECO");
    d.dsBairro = fieldOf(q, "DS_BAIRRO");
    d.nrTelefones = fieldOf(q, "NR_TELEFONES");
    q.finish();
    d.escritorio = readEscritorio(dbPath);
    return d;
}

} // namespace kq::queries::rules
