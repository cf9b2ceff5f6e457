#include "cube/fexport.h"

#include "cube/rules/cubefilerules.h"
#include "cube/fcubovendas.h"
#include "cube/engine/dcube.h"
#include "platform/dialogs.h"
#include "shell/services/procedures.h"
#include "platform/form.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>
#include <QVBoxLayout>

using namespace kq::cube::rules;

namespace kq::cube {

using kq::platform::Buttons;
using kq::platform::Dialogs;
using kq::platform::Icon;

namespace {
const QString kForm = QStringLiteral("fexport");
} // namespace

fexport::fexport(QWidget *parent)
    : Screen(kForm, parent)
{
    setWindowTitle(QStringLiteral("Exportar Dados"));
    setTwipsSize(6000, 4300);

    Frame1 = new QGroupBox(QStringLiteral("Export Options"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto check = [this](const char *name, const QString &caption) {
        auto *box = new QCheckBox(caption, Frame1);
        box->setObjectName(QString::fromLatin1(name));
        box->setChecked(true);
        return box;
    };
    robHTML = new QRadioButton(QStringLiteral("HTML"), Frame1);
    robHTML->setObjectName(QStringLiteral("robHTML"));
    robHTML->setChecked(true);
    robExcel = new QRadioButton(QStringLiteral("Excel"), Frame1);
    robExcel->setObjectName(QStringLiteral("robExcel"));
    ckbIncludeTotals = check("ckbIncludeTotals", QStringLiteral("Incluir Totais"));
    ckbExportFormattedNumbers
        = check("ckbExportFormattedNumbers", QStringLiteral("Exportar Números com formato"));
    ckbIncludeAttribColors = check("ckbIncludeAttribColors", QStringLiteral("Incluir Cores"));
    ckbMergeRowsAndColumns = check("ckbMergeRowsAndColumns", QStringLiteral("Merge Rows/Columns"));
    ShowFileCheck = check("ShowFileCheck", QStringLiteral("Mostrar"));
    lblVisDataFields = new QLabel(QStringLiteral("Dados Visiveis"), Frame1);
    lblVisDataFields->setObjectName(QStringLiteral("lblVisDataFields"));
    lstVisDataField = new QListWidget(Frame1);
    lstVisDataField->setObjectName(QStringLiteral("lstVisDataField"));
    lblVisDataFields->setBuddy(lstVisDataField);
    cmdExport = new QPushButton(QStringLiteral("Exportar"), Frame1);
    cmdExport->setObjectName(QStringLiteral("cmdExport"));

    using namespace kq::platform::form;
    Grid{{Column{robHTML, robExcel, ckbIncludeTotals, ckbExportFormattedNumbers,
                 ckbIncludeAttribColors, ckbMergeRowsAndColumns, ShowFileCheck, stretch(1)},
          Column{lblVisDataFields, Item(lstVisDataField).grow(1), cmdExport}}}
        .attachTo(Frame1);
    Column{Frame1}.attachTo(this);

    connectTrapped(cmdExport, &QPushButton::clicked, &fexport::cmdExport_Click);
    connectTrapped(lstVisDataField, &QListWidget::itemChanged, &fexport::lstVisDataField_ItemCheck);
}

void fexport::setCube(kq::cube::engine::DCube *cube)
{
    if (cube == m_cube)
        return;
    m_cube = cube;
    kq::shell::services::trap(kForm, [&] {
        if (m_cube)
            fillDataFieldList(m_cube, lstVisDataField);
    });
}

void fexport::lstVisDataField_ItemCheck(QListWidgetItem *item)
{
    kq::shell::services::trap(kForm, [&] {
        if (m_cube)
            setDataFieldShownFromItem(m_cube, item);
    });
}

void fexport::cmdExport_Click()
{
    kq::cube::engine::DCube *cube = m_cube;
    if (!cube)
        return;
    const bool IncludeTotals = ckbIncludeTotals->isChecked();
    const bool ExportFormattedNumbers = ckbExportFormattedNumbers->isChecked();
    const bool IncludeAttribColors = ckbIncludeAttribColors->isChecked();
    const bool MergeRowsAndColumns = ckbMergeRowsAndColumns->isChecked();
    const bool ShowFile = ShowFileCheck->isChecked();

    QString file;
    kq::cube::model::CubeResult written;
    if (robHTML->isChecked()) {
        file = htmlExportFile();
        written = cube->exportHtml(file, IncludeTotals, ExportFormattedNumbers, IncludeAttribColors,
                                   MergeRowsAndColumns);
    } else {
        file = excelExportFile();
        written = cube->exportExcel(file, IncludeTotals, ExportFormattedNumbers,
                                    IncludeAttribColors, MergeRowsAndColumns);
    }
    // A cancelled export leaves no file and keeps the screen open, silently.
    if (!written && written.errorNumber() == kq::cube::model::CubeErrCancelled)
        return;
    // A failed export keeps the screen open and opens nothing.
    if (!written) {
        Dialogs::message(QStringLiteral("Não foi possível gravar o arquivo ") + file
                             + QStringLiteral("."),
                         QStringLiteral("Exportar Dados"), Buttons::Ok, Icon::Critical);
        return;
    }
    if (ShowFile && !fileOpener()(QUrl::fromLocalFile(file))) {
        Dialogs::message(QStringLiteral("Não foi possível abrir o arquivo ") + file
                             + QStringLiteral("."),
                         QStringLiteral("Exportar Dados"), Buttons::Ok, Icon::Information);
    }
    close();
}

} // namespace kq::cube
