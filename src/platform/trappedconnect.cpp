#include "platform/trappedconnect.h"

#include "platform/dialogs.h"
#include "core/errorinfo.h"

using namespace kq::core;

namespace kq::platform {

namespace {
TrapReporter g_reporter = nullptr;
PlainReporter g_plainReporter = nullptr;
} // namespace

void setTrapReporter(TrapReporter reporter)
{
    g_reporter = reporter;
}

void reportTrapped(const QString &screenName)
{
    if (g_reporter)
        g_reporter(screenName);
    else
        Dialogs::message(currentErrorInfo().description);
}

void setPlainReporter(PlainReporter reporter)
{
    g_plainReporter = reporter;
}

void reportPlainly(const QString &screenName, const ErrorInfo &error, Icon icon)
{
    if (g_plainReporter)
        g_plainReporter(screenName, error, icon);
    else
        Dialogs::message(error.description, QString(), Buttons::Ok, icon);
}

} // namespace kq::platform
