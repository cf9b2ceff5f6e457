#include "shell/fparametros.h"

#include "data/datafolder.h"
#include "platform/dialogs.h"
#include "platform/form.h"
#include "platform/maskedbox.h"
#include "shell/services/appstate.h"
#include "shell/services/procedures.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace kq::shell::rules;
using namespace kq::shell::services;

namespace kq::shell {

namespace {
const QString kMascara = QStringLiteral("###.###.###.###.###.###.###.###");
} // namespace

fparametros::fparametros(QWidget *parent)
    : Screen(QStringLiteral("fparametros"), parent)
{
    buildControls();
    Form_Load();
}

void fparametros::buildControls()
{
    using namespace kq::platform::form;
    setWindowTitle(QStringLiteral("Parametros"));
    setGradient(true);
    setTwipsSize(9600, 7600);

    SSTab1 = named<QTabWidget>(QStringLiteral("SSTab1"), this);
    auto *page = new QWidget;
    SSTab1->addTab(page, QStringLiteral("Dados Empresa"));

    ds_empresa = textBox(QStringLiteral("ds_empresa"), 0, page);
    ds_endereco = textBox(QStringLiteral("ds_endereco"), 0, page);
    ds_bairro = textBox(QStringLiteral("ds_bairro"), 0, page);
    ds_cidade = textBox(QStringLiteral("ds_cidade"), 0, page);
    ds_estado = textBox(QStringLiteral("ds_estado"), 2, page);
    ds_estado->setFixedWidth(40);
    cd_cep = textBox(QStringLiteral("cd_cep"), 9, page);
    cd_cep->setFixedWidth(90);
    nr_telefone = textBox(QStringLiteral("nr_telefone"), 0, page);
    ds_cabecalho = textBox(QStringLiteral("ds_cabecalho"), 0, page);
    ds_prazo = textBox(QStringLiteral("ds_prazo"), 0, page);
    ds_forma = textBox(QStringLiteral("ds_forma"), 0, page);
    permiteacordo = named<kq::platform::MaskEdBox>(QStringLiteral("permiteacordo"), page);
    permiteacordo->setMask(kMascara);

    // The city with its state and post code beside it.
    auto *cidade = new QWidget(page);
    Row{Item(ds_cidade).grow(1), field(QStringLiteral("Estado...:"), ds_estado),
        field(QStringLiteral("Cep...:"), cd_cep)}
        .margins(0)
        .attachTo(cidade);
    Column{group(QStringLiteral("Dados da Empresa Usuária do Sistema"),
                 FieldTable{field(QStringLiteral("Razão Social....:"), ds_empresa),
                            field(QStringLiteral("Endereço...:"), ds_endereco),
                            field(QStringLiteral("Bairro...:"), ds_bairro),
                            field(QStringLiteral("Cidade...:"), ds_cidade, cidade),
                            field(QStringLiteral("Telefones...:"), nr_telefone),
                            field(QStringLiteral("Cabeçalho de Relatórios.:"), ds_cabecalho)},
                 page, QStringLiteral("Frame1")),
           group(QStringLiteral("Dados Carta de Vantesca"),
                 FieldTable{field(QStringLiteral("Prazo Contato...:"), ds_prazo),
                            field(QStringLiteral("Forma Pagamento...:"), ds_forma)},
                 page, QStringLiteral("Frame2")),
           group(QStringLiteral("Códigos de Situações passiveis de acordo"),
                 FieldTable{field(QStringLiteral("Códigos...:"), permiteacordo)}, page,
                 QStringLiteral("Frame3")),
           stretch()}
        .attachTo(page);

    alterar = button(QStringLiteral("alterar"), QStringLiteral("&Atualiza Dados"), this,
                     QStringLiteral("APÓS ESCOLHER O REGISTRO A SER ALTERADO E FAZER AS "
                                    "MODIFICAÇÕES NECESÁRIAS  CLICK AQUI"));
    Command1 = button(QStringLiteral("Command1"), QStringLiteral("&Sair e Salvar"), this);
    Column{Item(SSTab1).grow(1), Row{stretch(), alterar, Command1}}.attachTo(this);

    connectTrapped(alterar, &QPushButton::clicked, &fparametros::alterar_Click);
    connectTrapped(Command1, &QPushButton::clicked, &fparametros::Command1_Click);
}

QList<QPair<QString, QLineEdit *>> fparametros::textFields() const
{
    return {{QStringLiteral("ds_empresa"), ds_empresa},
            {QStringLiteral("ds_endereco"), ds_endereco},
            {QStringLiteral("ds_bairro"), ds_bairro},
            {QStringLiteral("ds_cidade"), ds_cidade},
            {QStringLiteral("ds_estado"), ds_estado},
            {QStringLiteral("cd_cep"), cd_cep},
            {QStringLiteral("NR_TELEFONE"), nr_telefone},
            {QStringLiteral("ds_cabecalho"), ds_cabecalho},
            {QStringLiteral("ds_prazo"), ds_prazo},
            {QStringLiteral("ds_forma"), ds_forma}};
}

void fparametros::Form_Load()
{
    // A log line that cannot be written is reported; the screen still opens.
    trap(objectName(), [] {
        GravarLog(QStringLiteral("ENTROU NO MÓDULO DE CONFIGURAÇÃO"), QStringLiteral("**"));
    });
    Data1.setDatabaseName(dataPath(kq::data::kDevolvidos));
    Data1.setRecordSource(QStringLiteral("select * from  parametros"));
    Data1.refresh();

    // No row yet, or Null fields: the boxes stay empty.
    const bool hasRow = !Data1.eof();
    for (const auto &[field, edit] : textFields())
        edit->setText(hasRow ? Data1.text(field) : QString());

    // Shown as stored, then edited within the mask.
    permiteacordo->setMask(QString());
    permiteacordo->setText(hasRow ? Data1.text(QStringLiteral("permiteacordo")) : QString());
    permiteacordo->setMask(kMascara);
}

void fparametros::alterar_Click()
{
    Data1.refresh();
    // The one row is edited; a table that lost it gets it back.
    if (Data1.eof())
        Data1.addNew();
    else
        Data1.edit();
    for (const auto &[field, edit] : textFields())
        Data1.setField(field, edit->text());
    Data1.setField(QStringLiteral("permiteacordo"), permiteacordo->text());
    Data1.update();
    kq::platform::Dialogs::message(QStringLiteral("Dados Atualizados com sucesso!!"));
}

void fparametros::Command1_Click()
{
    close();
}

} // namespace kq::shell
