#include "shell/monetaryupdate.h"

#include "data/datafolder.h"
#include "platform/dialogs.h"
#include "platform/progress.h"
#include "shell/services/procedures.h"

using namespace kq::shell::services;

namespace kq::shell {

void AtualizarValores(const QString &dataFolder)
{
    using kq::platform::Dialogs;
    const QString dbPath = kq::data::dataFile(dataFolder, kq::data::kDevolvidos);
    MonetaryUpdateResult result;
    try {
        kq::platform::Progress progress(QStringLiteral("Atualizando os valores dos cheques..."), 0);
        result = atualizarValoresBanco(dbPath, [&progress](qint64 done, qint64 total) {
            progress.setMaximum(int(total));
            return progress.setValue(int(done));
        });
    } catch (const MonetaryUpdateRefused &refused) {
        Dialogs::message(refused.message(), QString(), kq::platform::Buttons::Ok,
                         kq::platform::Icon::Warning);
        return;
    } catch (const MonetaryUpdateCancelled &cancelled) {
        Dialogs::message(cancelled.description(), QString(), kq::platform::Buttons::Ok,
                         kq::platform::Icon::Information);
        return;
    } catch (...) {
        MostrarErro(QStringLiteral("fprincipal"));
        return;
    }
    Dialogs::message(monetaryUpdateMessage(result));
}

} // namespace kq::shell
