#include "shell/services/procedures.h"

#include "data/dataerror.h"
#include "platform/dialogs.h"
#include "platform/gradient.h"
#include "platform/screen.h"
#include "platform/trappedconnect.h"

#include <QTimer>

using namespace kq::shell::rules;

namespace kq::shell::services {

using kq::core::ErrorInfo;

namespace {
// The screens' trapped handlers report their failures as every procedure does.
[[maybe_unused]] const bool g_trapsReport = [] {
    kq::platform::setTrapReporter([](const QString &nome) { MostrarErro(nome); });
    kq::platform::setPlainReporter([](const QString &nome, const ErrorInfo &error,
                                      kq::platform::Icon icon) { MostrarErro(nome, error, icon); });
    return true;
}();
// The server failure said during the user's current action: the steps after
// it that fail the same way (a screen's lists read one after the other) say
// nothing more.
QString &saidServerFailure()
{
    static QString said;
    return said;
}

// Shows the failure through show(report) and logs its report, unless it is the
// server failure already said during this action.
template<class Show>
void tellAndLog(const QString &nome, const ErrorInfo &error, Show &&show)
{
    const bool serverFailure = error.number == kq::data::ErrorNumber::ServerUnavailable;
    if (serverFailure && saidServerFailure() == error.description)
        return;
    const QString report
        = errorReportText(nome, error, ProcedimentoAtual + ComplementoProcedimento);
    ComplementoProcedimento.clear();
    show(report);
    if (serverFailure) {
        saidServerFailure() = error.description;
        // Said again at the next action, once the event loop has the program back.
        QTimer::singleShot(0, [] { saidServerFailure().clear(); });
    }
    try {
        GravarErro(error.detail.isEmpty()
                       ? report
                       : report + QStringLiteral("\r\nDetalhe técnico: ") + error.detail);
    } catch (const std::exception &e) {
        // The report was shown; a log that cannot be written is said once more.
        kq::platform::Dialogs::message(QString::fromUtf8(e.what()));
    }
}
} // namespace

void MostrarErro(const QString &nome, const ErrorInfo &error)
{
    tellAndLog(nome, error, [](const QString &report) { kq::platform::Dialogs::message(report); });
}

void MostrarErro(const QString &nome)
{
    MostrarErro(nome, kq::core::currentErrorInfo());
}

void MostrarErro(const QString &nome, const ErrorInfo &error, kq::platform::Icon icon)
{
    tellAndLog(nome, error, [&](const QString &) {
        kq::platform::Dialogs::message(error.description, QString(), kq::platform::Buttons::Ok,
                                       icon);
    });
}

void PintarFundo(QWidget *frm, int &R, int &G, int &B, bool invertido, float passo)
{
    if (!frm)
        return;
    const int r = R;
    const int g = G;
    const int b = B;
    // Computes the bands now (so R, G, B end as after the last band and an
    // overflow is raised here); the screen paints them in its paint event.
    kq::platform::gradientBands(kq::platform::pixelsToTwips(frm->height()),
                                kq::platform::pixelsToTwips(frm->width()), R, G, B, invertido,
                                passo);
    if (auto *screen = qobject_cast<kq::platform::Screen *>(frm))
        screen->setGradient(true, r, g, b, invertido, passo);
    else
        frm->update();
}

void PintarFundoPadrao(QWidget *frm)
{
    int r = 0;
    int g = 255;
    int b = 255;
    kq::platform::ignoreGradientOverflow([&] { PintarFundo(frm, r, g, b, false, 5); });
}

} // namespace kq::shell::services
