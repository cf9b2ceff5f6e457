#pragma once

#include "collection/rules/agreement.h"
#include "platform/screen.h"
#include "shell/rules/correction.h"

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kq::platform {
class DBList;
class MaskEdBox;
} // namespace kq::platform

namespace kq::platform::grid {
class GridEX;
} // namespace kq::platform::grid

namespace kq::collection {

// "Cálculo de Acordos": prices the settlement of one debtor at one store and
// saves it as an agreement with its instalments.
class facordo : public kq::platform::Screen
{
    Q_OBJECT
public:
    explicit facordo(QWidget *parent = nullptr);

    // Works for debtor from now on. A screen that already has its debtor keeps
    // it while it is open: an agreement is never made over another debtor's
    // cheques.
    void openFor(const QString &debtor);

    // The debtor of this screen ("" before it is opened for one).
    QString debtor() const { return m_debtor; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool previewKey(QKeyEvent *event) override;

private:
    // The two forms of the shown instalment.
    enum class PlanForm {
        Store,     // after a store is chosen: "0.00"
        RateField, // after a plan field is left: the regional currency format
    };
    // What the plan shown was worked out from.
    struct PlanInputs
    {
        kq::core::Money total;
        kq::core::Money honorarios;
        QString count;
        QString rate;
        bool operator==(const PlanInputs &) const = default;
    };

    void buildControls();
    void buildGrid();
    void lookUpFactor();
    void CalculaAcordo();
    void calculateFor(const QString &storeCode);
    void showCalculation(const rules::Calculation &calc);
    void computePlan(PlanForm form);
    std::optional<PlanInputs> planInputs() const;
    void countLeft();
    void Command2_Click(); // "Fazer Acordo"
    void saveAgreement();

    QString m_db;
    QString m_debtor;
    kq::shell::rules::CorrectionTable m_table;
    // The reference month's factor shown (empty when there is none).
    std::optional<double> m_factor;

    // The calculation on screen, which a save turns into an agreement.
    struct State
    {
        bool valid = false;
        QString store;
        QVector<rules::Cheque> cheques;
        QString savedCode; // set once this calculation is saved
    } m_state;
    // The figures shown: the last calculation and the plan worked out from it.
    std::optional<rules::Calculation> m_calc;
    std::optional<rules::Plan> m_plan;
    std::optional<PlanInputs> m_planInputs;

    QLabel *cd_cliente = nullptr;
    QLabel *cd_acordo = nullptr;
    kq::platform::DBList *ds_loja = nullptr;
    kq::platform::MaskEdBox *cd_ref = nullptr;
    QLabel *fator = nullptr;
    kq::platform::grid::GridEX *GridEX1 = nullptr;
    QLabel *valoraberto = nullptr;
    QLabel *vl_juros = nullptr;
    QLabel *vl_multa = nullptr;
    QLabel *vl_honorarios = nullptr;
    QLabel *correcao = nullptr;
    QLabel *vl_total = nullptr;
    QLineEdit *nr_parcelas = nullptr;
    QLineEdit *vl_jurosparcelamento = nullptr;
    QLineEdit *vl_parcela = nullptr;
    QLineEdit *vl_financiado = nullptr;
    QLabel *vl_honorariosparcela = nullptr;
    kq::platform::MaskEdBox *dt_primeira = nullptr;
    QPushButton *Command2 = nullptr;
    QPushButton *Command1 = nullptr;
};

} // namespace kq::collection
