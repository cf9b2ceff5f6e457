#pragma once

#include "data/recordsource.h"
#include "platform/screen.h"

class QPushButton;

namespace kq::platform {
class DBList;
} // namespace kq::platform

namespace kq::platform::grid {
class GridEX;
} // namespace kq::platform::grid

namespace kq::queries {

class FileListBox;

// "Cartas de Vantesca": a collection letter for one debtor about his cheques
// at one store.
class frelatorioscartas : public kq::platform::Screen
{
    Q_OBJECT
public:
    explicit frelatorioscartas(QWidget *parent = nullptr);

    // Handlers, as the controls call them.
    void ds_loja_Click();
    void Command2_Click(); // "Executar"
    void Command1_Click(); // "Sair"

    // The debtor of the cheques listed and of the last letter ("" before a
    // store is chosen).
    QString debtor() const { return m_debtor; }

    // The cheque query of one debtor at one store.
    static kq::data::RecordSource chequeQuery(const QString &cliente, const QString &loja);

public slots:
    // The debtor the next store choice and letter are for ("" for none).
    void openFor(const QString &debtor);

private:
    void buildControls();
    void Form_Load();
    QString dbPath() const;
    // Lists the debtor's cheques at the chosen store.
    void bindCheques(const QString &debtor);

    FileListBox *diretorio = nullptr;
    kq::platform::DBList *ds_loja = nullptr;
    kq::platform::grid::GridEX *GridEX1 = nullptr;
    QPushButton *Command2 = nullptr;
    QPushButton *Command1 = nullptr;

    QString m_debtor;
    QString m_letterDebtor; // the debtor opened for
    QString m_store;
    QString m_storeName;
};

} // namespace kq::queries
