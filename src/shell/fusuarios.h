#pragma once

#include "shell/services/registerscreen.h"

namespace kq::shell {

// The users register: who may log in, with a generated code, a name and a
// password kept as a salted hash.
class fusuarios : public services::RegisterScreen
{
    Q_OBJECT
public:
    explicit fusuarios(QWidget *parent = nullptr);

    // Opens on a new user with the given name typed in.
    void openFor(const QString &userName);

    void LimpaCampos() override;
    void MostraRegistro() override;

protected:
    services::FieldValues includeFields() override;
    services::FieldValues alterFields() override;

private:
    void buildControls();
    void formLoad();

    QLineEdit *cd_usuario = nullptr;
    QLineEdit *usuario = nullptr;
    QLineEdit *senha = nullptr;
};

} // namespace kq::shell
