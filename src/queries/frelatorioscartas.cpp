#include "queries/frelatorioscartas.h"

#include "data/datafolder.h"
#include "data/dataerror.h"
#include "platform/dbcombo.h"
#include "platform/dialogs.h"
#include "platform/form.h"
#include "platform/grid/gridex.h"
#include "queries/filelistbox.h"
#include "queries/letters.h"
#include "queries/rules/letterdata.h"
#include "shell/services/appstate.h"
#include "shell/services/procedures.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kq::queries {

using kq::platform::Dialogs;
using kq::platform::grid::GridEX;

frelatorioscartas::frelatorioscartas(QWidget *parent)
    : Screen(QStringLiteral("frelatorioscartas"), parent)
{
    setWindowTitle(QStringLiteral("Cartas de Vantesca"));
    buildControls();
    Form_Load();
}

QString frelatorioscartas::dbPath() const
{
    return kq::shell::services::dataPath(kq::data::kDevolvidos);
}

void frelatorioscartas::buildControls()
{
    resize(1000, 640);
    using namespace kq::platform::form;
    auto *lojaLabel
        = new QLabel(QStringLiteral("Escolha  a empresa para emitir carta de Vantesca"), this);
    ds_loja = named<kq::platform::DBList>(QStringLiteral("ds_loja"), this);
    lojaLabel->setBuddy(ds_loja);
    auto *modeloLabel = new QLabel(QStringLiteral("Modelo da carta"), this);
    diretorio = named<FileListBox>(QStringLiteral("diretorio"), this, letterTemplatePatterns());
    modeloLabel->setBuddy(diretorio);

    auto *campos = new QGroupBox(this);
    const auto legend = [campos](const char *text) {
        return new QLabel(QString::fromUtf8(text), campos);
    };
    Column{legend("Campos Obrigatórios"), legend("Campos Automáticos"), legend("Campos Opcionais"),
           stretch()}
        .attachTo(campos);

    auto *documentos = newGroup(QStringLiteral("Documentos"), this, QString());
    GridEX1 = named<GridEX>(QStringLiteral("GridEX1"), documentos);
    const QList<QPair<const char *, const char *>> columns = {
        {"NM_CLIENTE", "Cliente"},     {"DS_LOJA", "Loja"},           {"CD_DEVOLVIDO", "Chave"},
        {"DT_VANTESCA", "Cadastro"},   {"DT_DEPOSITO", "Depósito"},   {"VL_CHEQUE", "Valor"},
        {"CD_BANCO", "Bnc"},           {"ds_documento", "Documento"}, {"CD_AGENCIA", "Ag"},
        {"CD_CONTA", "Conta"},         {"NR_CHEQUE", "Cheque"},       {"NM_EMITENTE", "Emitente"},
        {"NR_DOCUMENTO", "Documento"}, {"DS_DESTINO", "Destino"},     {"DS_SITUACAO", "Situação"},
        {"CD_LOJA", "CD_LOJA"}};
    for (const auto &[field, caption] : columns)
        GridEX1->addColumn(QString::fromLatin1(field), QString::fromUtf8(caption), 90);
    GridEX1->column(3).setVisible(false);
    GridEX1->column(16).setVisible(false);
    GridEX1->column(4).setFormat(QStringLiteral("dd/mm/yyyy"));
    GridEX1->column(5).setFormat(QStringLiteral("dd/mm/yyyy"));
    GridEX1->column(6).setFormat(QStringLiteral("0.00"));
    GridEX1->setKeyColumn(3);
    GridEX1->setDesignGroups({2});
    GridEX1->setGroupByBoxVisible(true);
    GridEX1->setGroupByBoxCaption(QStringLiteral("Traga a Coluna a ser agrupada para essa área"));
    Column{GridEX1}.attachTo(documentos);

    Command2 = button(QStringLiteral("Command2"), QStringLiteral("&Executar"), this);
    Command1 = button(QStringLiteral("Command1"), QStringLiteral("&Sair"), this);
    Grid{{Column{lojaLabel, ds_loja}, Column{modeloLabel, diretorio}, campos},
         {Item(documentos).span(3)},
         {Item(Row{stretch(), Command2, Command1}).span(3)}}
        .rowStretch(1, 1)
        .attachTo(this);

    connectTrapped(ds_loja, &QListWidget::currentRowChanged, [this] { ds_loja_Click(); });
    connectTrapped(Command2, &QPushButton::clicked, [this] { Command2_Click(); });
    connectTrapped(Command1, &QPushButton::clicked, [this] { Command1_Click(); });
}

kq::data::RecordSource frelatorioscartas::chequeQuery(const QString &cliente, const QString &loja)
{
    return {QStringLiteral(
                "SELECT DEVOLVIDOS.CD_LOJA, CLIENTES.NM_CLIENTE, LOJAS.ds_loja, "
                "DEVOLVIDOS.CD_DEVOLVIDO, DEVOLVIDOS.DT_VANTESCA, DEVOLVIDOS.DT_DEPOSITO, "
                "DEVOLVIDOS.VL_CHEQUE, DEVOLVIDOS.CD_BANCO, DEVOLVIDOS.CD_AGENCIA, "
                "DEVOLVIDOS.CD_CONTA, DEVOLVIDOS.NR_CHEQUE, DEVOLVIDOS.NM_EMITENTE, "
                "DEVOLVIDOS.NR_DOCUMENTO, DESTINOS.DS_DESTINO, SITUACOES.DS_SITUACAO, "
                "documentos.DS_documento FROM (SITUACOES INNER JOIN (DESTINOS INNER JOIN "
                "(CLIENTES INNER JOIN (LOJAS INNER JOIN DEVOLVIDOS ON LOJAS.cd_loja = "
                "DEVOLVIDOS.CD_LOJA) ON CLIENTES.CD_CLIENTE = DEVOLVIDOS.CD_CLIENTE) ON "
                "DESTINOS.CD_DESTINO = DEVOLVIDOS.CD_DESTINO) ON SITUACOES.CD_SITUACAO = "
                "DEVOLVIDOS.CD_SITUACAO) INNER JOIN documentos ON DEVOLVIDOS.cd_documento = "
                "documentos.CD_documento where devolvidos.cd_cliente=? and "
                "devolvidos.cd_loja=? and devolvidos.cd_situacao<>'007' order by dt_deposito"),
            {cliente, loja}};
}

void frelatorioscartas::Form_Load()
{
    diretorio->setPath(kq::shell::services::dataFolder());
    ds_loja->setDatabaseName(dbPath());
    ds_loja->setRowSource(QStringLiteral("select * from  lojas order by cd_loja"));
    ds_loja->setListField(QStringLiteral("ds_loja"));
    ds_loja->setBoundColumn(QStringLiteral("cd_loja"));
    ds_loja->blockSignals(true);
    ds_loja->refresh();
    ds_loja->setCurrentRow(-1);
    ds_loja->blockSignals(false);
}

void frelatorioscartas::openFor(const QString &debtor)
{
    m_letterDebtor = debtor;
}

void frelatorioscartas::ds_loja_Click()
{
    const QString loja = ds_loja->boundText();
    if (loja.isEmpty())
        return;
    m_store = loja;
    m_storeName = ds_loja->text();
    bindCheques(m_letterDebtor);
}

void frelatorioscartas::bindCheques(const QString &debtor)
{
    // The debtor of the letter is the one whose cheques are listed.
    m_debtor = debtor;
    const kq::data::RecordSource query = chequeQuery(m_debtor, m_store);
    GridEX1->setDatabaseName(dbPath());
    GridEX1->setRecordSource(query);
    GridEX1->rebind();
    GridEX1->refresh();
}

void frelatorioscartas::Command2_Click()
{
    if (m_store.isEmpty()) {
        Dialogs::message(QStringLiteral("Escolha a empresa para emitir a carta."));
        return;
    }
    const QString debtor = m_letterDebtor;
    if (debtor.isEmpty()) {
        Dialogs::message(QStringLiteral("Escolha o devedor no acompanhamento de vantesca."));
        return;
    }
    const QString modelo = diretorio->fileName();
    if (modelo.isEmpty()) {
        Dialogs::message(QStringLiteral("Escolha o modelo da carta."));
        return;
    }
    CartaDados d;
    try {
        if (debtor != m_debtor)
            bindCheques(debtor);
        d = rules::readCarta(dbPath(), m_debtor, chequeQuery(m_debtor, m_store));
    } catch (const kq::data::DataError &e) {
        kq::shell::services::MostrarErro(objectName(), e.info(), kq::platform::Icon::Warning);
        return;
    }
    d.nomeLoja = m_storeName;
    d.hoje = QDate::currentDate();
    fillLetter(kq::data::dataFile(diretorio->path(), modelo), cartaEntries(modelo, d),
               d.escritorio);
}

void frelatorioscartas::Command1_Click()
{
    close();
}

} // namespace kq::queries
