#include "queries/frelatorios.h"

#include "platform/dbcombo.h"
#include "platform/dtpicker.h"
#include "queries/filelistbox.h"
#include "queries/rules/reportformulas.h"
#include "queries/reportlauncher.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

using namespace kq::queries::rules;

namespace kq::queries {

frelatorios::frelatorios(QWidget *parent)
    : ReportLauncher(QStringLiteral("frelatorios"), parent)
{
    setWindowTitle(QStringLiteral("Relatórios do Sistema"));
    resize(560, 380);
    using namespace kq::platform::form;
    diretorio = reportList(QStringLiteral("diretorio"), QStringLiteral("1_*.rpt"), this);
    QWidget *period = periodFrame(QStringLiteral("Período"), QStringLiteral("dt_inicio"),
                                  QStringLiteral("dt_fim"), &dt_inicio, &dt_fim, this);
    auto *escolha = new QGroupBox(this);
    empresa = named<QRadioButton>(QStringLiteral("empresa"), escolha, QStringLiteral("Empresa"));
    todos = named<QRadioButton>(QStringLiteral("todos"), escolha, QStringLiteral("Todos"));
    cd_loja = lookupCombo(QStringLiteral("cd_loja"),
                          QStringLiteral("select * from  lojas order by ds_loja"),
                          QStringLiteral("ds_loja"), QStringLiteral("cd_loja"), escolha);
    Grid{{empresa, todos}, {Item(cd_loja).span(2)}}.attachTo(escolha);
    Grid{{Item(diretorio).span(1, 3), period},
         {skip(), escolha},
         {skip(), Item(runButtons(this, &Command2, &Command1)).align(Qt::AlignBottom)}}
        .attachTo(this);
    connectTrapped(Command2, &QPushButton::clicked, [this] { Command2_Click(); });
    connectTrapped(Command1, &QPushButton::clicked, [this] { Command1_Click(); });
}

QString frelatorios::formula() const
{
    if (empresa->isChecked())
        return formulaChequesLoja(cd_loja->boundText(), dt_inicio->value(), dt_fim->value());
    if (todos->isChecked())
        return formulaChequesTodos(dt_inicio->value(), dt_fim->value());
    return QString();
}

void frelatorios::Command2_Click()
{
    runChosenReport(*CrystalReport1, diretorio, formula());
}

} // namespace kq::queries
