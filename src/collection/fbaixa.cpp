#include "collection/fbaixa.h"

#include "collection/rules/writeoff.h"
#include "data/datafolder.h"
#include "platform/dialogs.h"
#include "platform/dtpicker.h"
#include "platform/form.h"
#include "core/format.h"
#include "shell/services/appstate.h"
#include "shell/services/procedures.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>

using namespace kq::collection::rules;

namespace kq::collection {

namespace {

const QString kName = QStringLiteral("fbaixa");

} // namespace

fbaixa::fbaixa(QWidget *parent)
    : Screen(kName, parent)
{
    setWindowTitle(QStringLiteral("Baixa de Titulos"));
    setEscCloses(true);
    setEnterAsTab(true);
    resize(360, 200);
    setPlacement(Placement::Opener);

    nr_documento = new QLabel(this);
    nr_documento->setObjectName(QStringLiteral("nr_documento"));
    dt_vencimento = new kq::platform::DTPicker(this);
    dt_vencimento->setObjectName(QStringLiteral("dt_vencimento"));
    vl_titulo = new QLabel(this);
    vl_titulo->setObjectName(QStringLiteral("vl_titulo"));
    dt_baixa = new kq::platform::DTPicker(this);
    dt_baixa->setObjectName(QStringLiteral("dt_baixa"));
    Command1 = new QPushButton(QStringLiteral("Baixar e Sair"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2 = new QPushButton(QStringLiteral("&Sair"), this);
    Command2->setObjectName(QStringLiteral("Command2"));

    using namespace kq::platform::form;
    Column{FieldTable{field(QStringLiteral("Documento:"), nr_documento),
                      field(QStringLiteral("Vencimento:"), dt_vencimento),
                      field(QStringLiteral("Valor:"), vl_titulo),
                      field(QStringLiteral("Baixa:"), dt_baixa)}
               .nameBoxes(),
           stretch(), Row{stretch(), Command1, Command2}}
        .attachTo(this);

    m_db = kq::shell::services::dataPath(kq::data::kDevolvidos);
    // The due date is shown only: the dialog opens on the write-off date.
    dt_baixa->setFocus();

    connectTrapped(Command1, &QPushButton::clicked, [this] { Command1_Click(); });
    connectTrapped(Command2, &QPushButton::clicked, &QWidget::close);
}

void fbaixa::openFor(const QString &cdAcordo, const QString &cdParcela)
{
    std::optional<Instalment> found;
    kq::shell::services::trap(kName, [&] { found = findInstalment(m_db, cdAcordo, cdParcela); });
    if (!found)
        return;
    m_acordo = found->cdAcordo;
    m_parcela = found->cdParcela;
    nr_documento->setText(m_acordo + QLatin1Char('/') + m_parcela);
    dt_baixa->setValue(QDate::currentDate());
    dt_vencimento->setValue(found->dtVencimento);
    vl_titulo->setText(kq::core::formatPlain(found->vlParcela));
}

void fbaixa::Command1_Click()
{
    if (m_acordo.isEmpty()) {
        kq::platform::Dialogs::message(QStringLiteral("Nenhuma parcela escolhida para baixa!!"));
        close();
        return;
    }
    bool written = false;
    if (!kq::shell::services::trap(kName, [&] {
            written = writeOffInstalment(m_db, m_acordo, m_parcela, dt_baixa->value());
        }))
        return;
    if (!written)
        kq::platform::Dialogs::message(QStringLiteral("Essa parcela não está mais em aberto; "
                                                      "nada foi baixado!!"));
    emit writeOffTried();
    close();
}

} // namespace kq::collection
