#include "shell/frmsplash.h"

#include "core/paths.h"
#include "platform/form.h"
#include "shell/services/procedures.h"

#include <QGridLayout>
#include <QLabel>

using namespace kq::shell::services;

namespace kq::shell {

frmSplash::frmSplash(QWidget *parent)
    : Screen(QStringLiteral("frmSplash"), parent)
{
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    setTwipsSize(6600, 3600);
    auto *product = new QLabel(QStringLiteral("KQ-730\nSistema de Vantesca"), this);
    product->setObjectName(QStringLiteral("Image1"));
    product->setAlignment(Qt::AlignCenter);
    product->setStyleSheet(QStringLiteral("color: white; font-size: 22pt; font-weight: bold;"));
    auto *caption = new QLabel(QStringLiteral("Versão"), this);
    caption->setObjectName(QStringLiteral("Label1"));
    caption->setStyleSheet(QStringLiteral("color: white;"));
    versao = new QLabel(this);
    versao->setObjectName(QStringLiteral("versao"));
    versao->setStyleSheet(QStringLiteral("color: white;"));
    using namespace kq::platform::form;
    Grid{{Item(product).span(2)},
         {Item(caption).align(Qt::AlignRight), Item(versao).align(Qt::AlignLeft)}}
        .attachTo(this);

    versao->setText(kq::core::versionText());
    PintarFundoPadrao(this);
}

void frmSplash::resizeEvent(QResizeEvent *event)
{
    Screen::resizeEvent(event);
    PintarFundoPadrao(this);
}

} // namespace kq::shell
