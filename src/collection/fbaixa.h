#pragma once

#include "platform/screen.h"

#include <QString>

class QLabel;
class QPushButton;

namespace kq::platform {
class DTPicker;
} // namespace kq::platform

namespace kq::collection {

// "Baixa de Titulos": writes off the instalment it was opened for.
class fbaixa : public kq::platform::Screen
{
    Q_OBJECT
public:
    explicit fbaixa(QWidget *parent = nullptr);

    // Shows the open instalment cdParcela of agreement cdAcordo; the dialog
    // stays empty when there is no such instalment.
    void openFor(const QString &cdAcordo, const QString &cdParcela);

    // The instalment found on opening ("" when none was).
    QString acordo() const { return m_acordo; }
    QString parcela() const { return m_parcela; }

signals:
    // "Baixar e Sair" went to the database, whether a row changed or not.
    void writeOffTried();

private:
    void Command1_Click(); // "Baixar e Sair"

    QLabel *nr_documento = nullptr;
    kq::platform::DTPicker *dt_vencimento = nullptr;
    QLabel *vl_titulo = nullptr;
    kq::platform::DTPicker *dt_baixa = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;

    QString m_db;
    QString m_acordo;
    QString m_parcela;
};

} // namespace kq::collection
