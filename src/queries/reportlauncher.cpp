#include "queries/reportlauncher.h"

#include "data/datafolder.h"
#include "platform/dbcombo.h"
#include "platform/dtpicker.h"
#include "platform/report/reportengine.h"
#include "queries/filelistbox.h"
#include "shell/services/appstate.h"

#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace kq::queries {

QGroupBox *periodFrame(const QString &title, const QString &startName, const QString &endName,
                       kq::platform::DTPicker **start, kq::platform::DTPicker **end,
                       QWidget *parent)
{
    using namespace kq::platform::form;
    auto *box = new QGroupBox(title, parent);
    *start = new kq::platform::DTPicker(box);
    (*start)->setObjectName(startName);
    (*start)->setValue(QDate::currentDate());
    *end = new kq::platform::DTPicker(box);
    (*end)->setObjectName(endName);
    (*end)->setValue(QDate::currentDate());
    Grid{{field(QStringLiteral("De:"), *start), field(QStringLiteral("A"), *end)}}.attachTo(box);
    return box;
}

FileListBox *reportList(const QString &name, const QString &pattern, QWidget *parent)
{
    auto *list = new FileListBox(pattern, parent);
    list->setObjectName(name);
    list->setAccessibleName(name);
    list->setPath(kq::shell::services::dataFolder());
    return list;
}

kq::platform::DBCombo *lookupCombo(const QString &name, const QString &rowSource,
                                   const QString &listField, const QString &boundColumn,
                                   QWidget *parent)
{
    auto *combo = new kq::platform::DBCombo(parent);
    combo->setObjectName(name);
    combo->setDatabaseName(kq::shell::services::dataPath(kq::data::kDevolvidos));
    combo->setRowSource(rowSource);
    combo->setListField(listField);
    combo->setBoundColumn(boundColumn);
    combo->refresh();
    combo->setCurrentIndex(-1);
    return combo;
}

bool runChosenReport(kq::platform::report::ReportEngine &engine, const FileListBox *list,
                     const QString &formula)
{
    const QString folder = kq::shell::services::dataFolder();
    engine.setDataFiles(0, kq::data::dataFile(folder, kq::data::kDevolvidos));
    engine.setReportFileName(
        list->fileName().isEmpty() ? QString() : kq::data::dataFile(folder, list->fileName()));
    engine.setWindowShowPrintSetupBtn(true);
    engine.setWindowState(2);
    engine.setSelectionFormula(formula);
    return engine.run();
}

kq::platform::form::Row runButtons(QWidget *parent, QPushButton **executar, QPushButton **sair)
{
    using namespace kq::platform::form;
    *executar = new QPushButton(QStringLiteral("&Executar"), parent);
    (*executar)->setObjectName(QStringLiteral("Command2"));
    *sair = new QPushButton(QStringLiteral("&Sair"), parent);
    (*sair)->setObjectName(QStringLiteral("Command1"));
    return Row{stretch(), *executar, *sair};
}

kq::platform::report::ReportEngine *reportEngine(QWidget *parent)
{
    auto *engine = new kq::platform::report::ReportEngine(parent);
    engine->setObjectName(QStringLiteral("CrystalReport1"));
    return engine;
}

ReportLauncher::ReportLauncher(const QString &name, QWidget *parent)
    : Screen(name, parent)
    , CrystalReport1(reportEngine(this))
{}

void ReportLauncher::Command1_Click()
{
    close();
}

} // namespace kq::queries
