#pragma once

#include "shell/rules/monetaryupdate.h"

#include <QString>

namespace kq::shell {

// The run itself is a rule (shell/rules/monetaryupdate.h); the screens and
// benchmarks name it from here.
using rules::atualizarValoresBanco;
using rules::MonetaryUpdateCancelled;
using rules::monetaryUpdateMessage;
using rules::MonetaryUpdateRefused;
using rules::MonetaryUpdateResult;
using rules::MonetaryUpdateStep;

// "Atualizar Valores": runs the update on the data folder's database with a
// progress window whose cancel undoes it whole, and reports the outcome
// through the dialog layer.
void AtualizarValores(const QString &dataFolder);

} // namespace kq::shell
