#include "queries/frelatorioscliente.h"

#include "platform/dbcombo.h"
#include "platform/dtpicker.h"
#include "queries/filelistbox.h"
#include "queries/rules/reportformulas.h"
#include "queries/reportlauncher.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace kq::queries::rules;

namespace kq::queries {

frelatorioscliente::frelatorioscliente(QWidget *parent)
    : ReportLauncher(QStringLiteral("frelatorioscliente"), parent)
{
    setWindowTitle(QStringLiteral("Relatórios de Clientes"));
    resize(560, 340);
    using namespace kq::platform::form;
    diretorio = reportList(QStringLiteral("diretorio"), QStringLiteral("3_*.rpt"), this);
    QWidget *period = periodFrame(QStringLiteral("Período"), QStringLiteral("dt_inicio"),
                                  QStringLiteral("dt_fim"), &dt_inicio, &dt_fim, this);
    cd_cliente = lookupCombo(QStringLiteral("cd_cliente"),
                             QStringLiteral("select * from  clientes order by nm_cliente"),
                             QStringLiteral("nm_cliente"), QStringLiteral("cd_cliente"), this);
    Grid{{Item(diretorio).span(1, 3), period},
         {skip(), Row{field(QStringLiteral("Cliente"), cd_cliente).grow(1)}},
         {skip(), Item(runButtons(this, &Command2, &Command1)).align(Qt::AlignBottom)}}
        .attachTo(this);
    connectTrapped(Command2, &QPushButton::clicked, [this] { Command2_Click(); });
    connectTrapped(Command1, &QPushButton::clicked, [this] { Command1_Click(); });
}

QString frelatorioscliente::formula() const
{
    return formulaVantescaCliente(cd_cliente->boundText(), dt_inicio->value(), dt_fim->value());
}

void frelatorioscliente::Command2_Click()
{
    runChosenReport(*CrystalReport1, diretorio, formula());
}

} // namespace kq::queries
