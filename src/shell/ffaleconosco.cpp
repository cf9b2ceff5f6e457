#include "shell/ffaleconosco.h"

#include "core/paths.h"
#include "platform/form.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace kq::shell {

ffaleconosco::ffaleconosco(QWidget *parent)
    : Screen(QStringLiteral("ffaleconosco"), parent)
{
    setWindowTitle(QStringLiteral("Fale Conosco"));
    setGradient(true);
    setTwipsSize(6600, 4200);

    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    const QPixmap image(kq::core::programFile(QStringLiteral("imagem.jpg")));
    if (!image.isNull())
        picture->setPixmap(image.scaled(120, 90, Qt::KeepAspectRatio, Qt::SmoothTransformation));

    auto *contato = new QGroupBox(QStringLiteral("Contato"), this);
    contato->setObjectName(QStringLiteral("Frame1"));
    contato->setAutoFillBackground(true);
    const auto line = [contato](const char *text) {
        auto *l = new QLabel(QString::fromUtf8(text), contato);
        l->setWordWrap(true);
        return l;
    };
    using namespace kq::platform::form;
    Column{line("kq-730 Sistema de Vantesca"),
           line("Dúvidas sobre o sistema: fale com o responsável pelo "
                "sistema no seu escritório."),
           line("Sugestões e problemas: registre-os com o suporte do kq-730."), stretch()}
        .attachTo(contato);

    Command1 = new QPushButton(QStringLiteral("&Sair"), this);
    Command1->setObjectName(QStringLiteral("Command1"));

    Column{Item(Row{Item(picture).align(Qt::AlignTop), Item(contato).grow(1)}).grow(1),
           Row{stretch(), Command1}}
        .attachTo(this);

    connectTrapped(Command1, &QPushButton::clicked, &ffaleconosco::Command1_Click);
}

void ffaleconosco::Command1_Click()
{
    close();
}

} // namespace kq::shell
