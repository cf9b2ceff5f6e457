#include "queries/confissao.h"

#include "data/datafolder.h"
#include "data/dataerror.h"
#include "platform/dialogs.h"
#include "queries/letters.h"
#include "queries/rules/letterdata.h"
#include "shell/services/appstate.h"
#include "shell/services/procedures.h"

namespace kq::queries {

bool confissaoDivida(const QString &cdAcordo)
{
    using kq::platform::Dialogs;
    if (cdAcordo.isEmpty()) {
        Dialogs::message(QStringLiteral("Escolha o acordo da confissão de dívida."));
        return false;
    }
    const QString folder = kq::shell::services::dataFolder();
    const QString db = kq::data::dataFile(folder, kq::data::kDevolvidos);
    std::optional<ConfissaoDados> read;
    try {
        read = rules::readConfissao(db, cdAcordo);
    } catch (const kq::data::DataError &e) {
        kq::shell::services::MostrarErro(QStringLiteral("fconsulta3"), e.info(),
                                         kq::platform::Icon::Warning);
        return false;
    }
    if (!read) {
        Dialogs::message(QStringLiteral("Acordo %1 não encontrado.").arg(cdAcordo));
        return false;
    }
    ConfissaoDados d = *read;
    d.hoje = QDate::currentDate();
    return fillLetter(kq::data::dataFile(folder, QStringLiteral("confissaodivida.doc")),
                      confissaoEntries(d), d.escritorio);
}

} // namespace kq::queries
