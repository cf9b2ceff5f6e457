#pragma once

#include "core/errorinfo.h"
#include "platform/dialogs.h"
#include "shell/rules/procedurelog.h"

#include <QString>

class QWidget;

namespace kq::shell::services {

// Shows the error report of a failure of screen `nome` and appends it to the
// error log, followed there by the failure's technical detail when it has one.
// Without an ErrorInfo it reports the exception being handled. A server that
// cannot be reached is said once per action: the same failure again before the
// event loop runs is let go.
void MostrarErro(const QString &nome, const kq::core::ErrorInfo &error);
void MostrarErro(const QString &nome);
// A failure the user can act on (a file in use, read-only or damaged, a full
// disk, a layout file that cannot be read) is shown in its own words, its
// description alone under `icon`; the error log gets the full report.
void MostrarErro(const QString &nome, const kq::core::ErrorInfo &error, kq::platform::Icon icon);

// Paints a window's background as 63 bands; R, G and B end as the colour
// after the last band. Throws std::overflow_error past the 16-bit range.
void PintarFundo(QWidget *frm, int &R, int &G, int &B, bool invertido, float passo);
// The callers' usual arguments: red 0, green 255, blue 255, bottom-up, step 5.
void PintarFundoPadrao(QWidget *frm);

// Runs one step under the error trap: a failure is reported with MostrarErro
// and the caller goes on. Returns false when the step failed.
template<class Step>
bool trap(const QString &nome, Step &&step)
{
    try {
        step();
        return true;
    } catch (...) {
        MostrarErro(nome);
        return false;
    }
}

} // namespace kq::shell::services
