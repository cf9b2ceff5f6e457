#include "queries/frelatoriosvantesca.h"

#include "platform/dtpicker.h"
#include "queries/filelistbox.h"
#include "queries/rules/reportformulas.h"
#include "queries/reportlauncher.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>

using namespace kq::queries::rules;

namespace kq::queries {

frelatoriosvantesca::frelatoriosvantesca(QWidget *parent)
    : ReportLauncher(QStringLiteral("frelatoriosvantesca"), parent)
{
    setWindowTitle(QStringLiteral("Relatórios do Sistema"));
    resize(560, 320);
    using namespace kq::platform::form;
    diretorio = reportList(QStringLiteral("diretorio"), QStringLiteral("2_*.rpt"), this);
    QWidget *period = periodFrame(QStringLiteral("Período"), QStringLiteral("dt_inicio"),
                                  QStringLiteral("dt_fim"), &dt_inicio, &dt_fim, this);
    Grid{{Item(diretorio).span(1, 2), Item(period).align(Qt::AlignTop)},
         {skip(), Item(runButtons(this, &Command2, &Command1)).align(Qt::AlignBottom)}}
        .attachTo(this);
    connectTrapped(Command2, &QPushButton::clicked, [this] { Command2_Click(); });
    connectTrapped(Command1, &QPushButton::clicked, [this] { Command1_Click(); });
}

QString frelatoriosvantesca::formula() const
{
    return formulaVantesca(dt_inicio->value(), dt_fim->value());
}

void frelatoriosvantesca::Command2_Click()
{
    runChosenReport(*CrystalReport1, diretorio, formula());
}

} // namespace kq::queries
