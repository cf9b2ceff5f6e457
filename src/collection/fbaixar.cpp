#include "collection/fbaixar.h"

#include "collection/fbaixa.h"
#include "collection/rules/writeoff.h"
#include "data/datafolder.h"
#include "platform/dtpicker.h"
#include "platform/form.h"
#include "platform/grid/gridex.h"
#include "platform/screenregistry.h"
#include "shell/services/appstate.h"
#include "shell/services/procedures.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace kq::collection::rules;

namespace kq::collection {

namespace {
const QString kName = QStringLiteral("fbaixar");
}

fbaixar::fbaixar(QWidget *parent)
    : Screen(kName, parent)
{
    setWindowTitle(QStringLiteral("Seleção de Baixa"));
    resize(860, 520);

    dt_inicio = new kq::platform::DTPicker(this);
    dt_inicio->setObjectName(QStringLiteral("dt_inicio"));
    dt_fim = new kq::platform::DTPicker(this);
    dt_fim->setObjectName(QStringLiteral("dt_fim"));
    dt_inicio->setAccessibleName(QStringLiteral("Periodo:"));
    dt_fim->setAccessibleName(QStringLiteral("A"));
    using namespace kq::platform::form;
    const Row period{caption(QStringLiteral("Periodo:"), dt_inicio, this),
                     dt_inicio,
                     caption(QStringLiteral("A"), dt_fim, this),
                     dt_fim,
                     Command1 = button(QStringLiteral("Command1"), QStringLiteral("Filtrar"), this),
                     stretch()};

    GridEX1 = new kq::platform::grid::GridEX(this);
    GridEX1->setObjectName(QStringLiteral("GridEX1"));
    const struct
    {
        const char *caption;
        const char *field;
        int width;
    } columns[] = {{"Inadimplente", "NM_CLIENTE", 200}, {"Acordo", "cd_acordo", 60},
                   {"Parcela", "cd_parcela", 55},       {"Valor", "vl_parcela", 80},
                   {"Vencimento", "dt_vencimento", 85}, {"Parcelas", "nr_parcelas", 60},
                   {"Cliente", "ds_loja", 180}};
    for (const auto &c : columns)
        GridEX1->addColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.caption), c.width);
    GridEX1->column(4).setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    GridEX1->column(5).setFormat(QStringLiteral("dd/mm/yyyy"));
    GridEX1->column(6).setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    GridEX1->setHeaderSort(true);
    GridEX1->setAlternatingRowColors(QColor(113, 247, 206), Qt::white);
    GridEX1->setGroupByBoxCaption(QStringLiteral("Traga a coluna a ser Agrupada"));
    GridEX1->setGroupByBoxVisible(true);
    GridEX1->setMultiSelect(false);
    GridEX1->setDatabaseName(kq::shell::services::dataPath(kq::data::kDevolvidos));

    navigator = new QLabel(this);
    navigator->setObjectName(QStringLiteral("navigator"));
    Command3 = new QPushButton(QStringLiteral("Baixar"), this);
    Command3->setObjectName(QStringLiteral("Command3"));
    Command2 = new QPushButton(QStringLiteral("&Sair"), this);
    Command2->setObjectName(QStringLiteral("Command2"));

    Column{period, Item(GridEX1).grow(1), Row{navigator, stretch(), Command3, Command2}}.attachTo(
        this);
    updateNavigator();

    connectTrapped(Command1, &QPushButton::clicked, [this] { Command1_Click(); });
    connectTrapped(Command3, &QPushButton::clicked, [this] { Command3_Click(); });
    connectTrapped(Command2, &QPushButton::clicked, &QWidget::close);
    connectTrapped(GridEX1, &kq::platform::grid::GridEX::rowChanged, [this] { updateNavigator(); });
    connectTrapped(GridEX1, &kq::platform::grid::GridEX::refreshed, [this] { updateNavigator(); });
}

void fbaixar::Command1_Click()
{
    kq::shell::services::trap(kName, [&] {
        GridEX1->setRecordSource(openInstalmentsSource(dt_inicio->value(), dt_fim->value()));
        GridEX1->rebind();
        GridEX1->refresh();
    });
}

void fbaixar::Command3_Click()
{
    // An open dialog stays on its instalment; a new one opens on the current row.
    auto &registry = kq::platform::ScreenRegistry::instance();
    const QString name = QStringLiteral("fbaixa");
    if (!registry.find(name)) {
        if (auto *dialog = registry.get<fbaixa>(name)) {
            if (const auto row = currentInstalment())
                dialog->openFor(row->cdAcordo, row->cdParcela);
            connect(dialog, &fbaixa::writeOffTried, this, &fbaixar::refreshList);
        }
    }
    registry.show(name);
}

void fbaixar::refreshList()
{
    if (GridEX1->recordSource().isEmpty())
        return;
    kq::shell::services::trap(kName, [&] { GridEX1->refresh(); });
}

std::optional<fbaixar::InstalmentRow> fbaixar::currentInstalment() const
{
    if (!GridEX1->hasCurrentRecord())
        return std::nullopt;
    return InstalmentRow{GridEX1->value(2).toString(), GridEX1->value(3).toString()};
}

void fbaixar::updateNavigator()
{
    int position = 0;
    if (GridEX1->hasCurrentRecord()) {
        // Records before the current row, group rows left out.
        for (int row = 0; row <= GridEX1->currentRow(); ++row)
            if (GridEX1->rowType(row) == kq::platform::grid::RowType::Record)
                ++position;
    }
    navigator->setText(
        QStringLiteral("Registro: %1 de %2").arg(position).arg(GridEX1->recordCount()));
}

} // namespace kq::collection
