#include "platform/dialogs.h"

#include "core/paths.h"
#include "platform/placement.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPointer>
#include <QPrinter>

using namespace kq::core;

namespace kq::platform {

namespace {

QMessageBox::Icon toQt(Icon icon)
{
    switch (icon) {
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::Warning:
        return QMessageBox::Warning;
    case Icon::Critical:
        return QMessageBox::Critical;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButton toQt(Answer answer)
{
    switch (answer) {
    case Answer::Ok:
        return QMessageBox::Ok;
    case Answer::Cancel:
        return QMessageBox::Cancel;
    case Answer::Yes:
        return QMessageBox::Yes;
    case Answer::No:
        return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

QMessageBox::StandardButtons toQt(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok:
        return QMessageBox::Ok;
    case Buttons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case Buttons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case Buttons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

// The window the last box or dialog belonged to.
QPointer<QWidget> g_lastParent;

// Message boxes and dialogs belong to the window the user works in. Between
// one box and the next (an input box, then its answer) the window system may
// not have given the activation back yet: the box goes to the same window as
// the one before, not to the main window.
QWidget *activeParent()
{
    const QWidget *active = QApplication::activeWindow();
    const bool noneActive = !active || !active->isVisible();
    if (noneActive && !QApplication::activeModalWidget() && g_lastParent
        && g_lastParent->isVisible())
        return g_lastParent;
    g_lastParent = openerWindow();
    return g_lastParent;
}

// One box or dialog being answered. It belongs to activeParent(); while it
// is up the windows open under it stay open (the code that waits for the
// answer belongs to one of them, and the box may be its child): a close asked
// meanwhile, by the window manager or an assistive tool, is refused. When it
// is answered its window is active again, with the focus where it was.
class Asking : public QObject
{
public:
    Asking()
        : m_parent(activeParent())
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && isOrdinaryWindow(w))
                m_windows.append(w);
        qApp->installEventFilter(this);
    }
    ~Asking() override
    {
        qApp->removeEventFilter(this);
        if (m_parent && m_parent->isVisible() && QApplication::activeWindow() != m_parent)
            m_parent->activateWindow();
    }
    Asking(const Asking &) = delete;
    Asking &operator=(const Asking &) = delete;

    QWidget *parent() const { return m_parent; }

protected:
    bool eventFilter(QObject *obj, QEvent *event) override
    {
        if (event->type() != QEvent::Close || !obj->isWidgetType())
            return false;
        for (const QPointer<QWidget> &w : std::as_const(m_windows)) {
            if (w == obj) {
                event->ignore();
                return true;
            }
        }
        return false;
    }

private:
    static bool isOrdinaryWindow(const QWidget *w)
    {
        return w->windowType() == Qt::Window || w->windowType() == Qt::Dialog;
    }

    QPointer<QWidget> m_parent;
    QList<QPointer<QWidget>> m_windows;
};

class QtBackend : public DialogBackend
{
public:
    Answer message(const MessageRecord &request, Answer defaultAnswer) override
    {
        Asking asking;
        // On the heap: a parent that goes anyway takes the box with it.
        QPointer<QMessageBox> box = new QMessageBox(toQt(request.icon), request.title, request.text,
                                                    toQt(request.buttons), asking.parent());
        box->setDefaultButton(toQt(defaultAnswer));
        const int pressed = box->exec();
        delete box;
        switch (pressed) {
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        case QMessageBox::Cancel:
            return Answer::Cancel;
        default:
            break;
        }
        return request.buttons == Buttons::YesNo ? Answer::No : Answer::Ok;
    }

    std::optional<QString> inputBox(const QString &prompt, const QString &title,
                                    const QString &defaultText) override
    {
        Asking asking;
        bool ok = false;
        QString text = QInputDialog::getText(asking.parent(), title, prompt, QLineEdit::Normal,
                                             defaultText, &ok);
        if (!ok)
            return std::nullopt;
        return text;
    }

    std::optional<QString> passwordBox(const QString &prompt, const QString &title) override
    {
        Asking asking;
        bool ok = false;
        QString text = QInputDialog::getText(asking.parent(), title, prompt, QLineEdit::Password,
                                             QString(), &ok);
        if (!ok)
            return std::nullopt;
        return text;
    }

    QString openFile(const QString &caption, const QString &dir, const QString &filter) override
    {
        Asking asking;
        return QFileDialog::getOpenFileName(asking.parent(), caption, dir, filter);
    }

    QString saveFile(const QString &caption, const QString &dir, const QString &filter) override
    {
        Asking asking;
        return QFileDialog::getSaveFileName(asking.parent(), caption, dir, filter);
    }

    QString chooseFolder(const QString &caption, const QString &dir) override
    {
        Asking asking;
        return QFileDialog::getExistingDirectory(asking.parent(), caption, dir);
    }

    std::optional<QColor> chooseColor(const QColor &initial) override
    {
        Asking asking;
        QColor c = QColorDialog::getColor(initial, asking.parent());
        if (!c.isValid())
            return std::nullopt;
        return c;
    }

    std::optional<QFont> chooseFont(const QFont &initial) override
    {
        Asking asking;
        bool ok = false;
        QFont f = QFontDialog::getFont(&ok, initial, asking.parent());
        if (!ok)
            return std::nullopt;
        return f;
    }

    bool printDialog(QPrinter *printer) override
    {
        Asking asking;
        QPrintDialog dialog(printer, asking.parent());
        return dialog.exec() == QDialog::Accepted;
    }

    bool pageSetup(QPrinter *printer) override
    {
        Asking asking;
        QPageSetupDialog dialog(printer, asking.parent());
        return dialog.exec() == QDialog::Accepted;
    }

    void beep() override { QApplication::beep(); }
};

QtBackend &qtBackend()
{
    static QtBackend backend;
    return backend;
}

DialogBackend *g_backend = nullptr;

} // namespace

DialogBackend *Dialogs::backend()
{
    return g_backend ? g_backend : &qtBackend();
}

void Dialogs::setBackend(DialogBackend *backend)
{
    g_backend = backend;
}

Answer Dialogs::message(const QString &text, const QString &title, Buttons buttons, Icon icon,
                        Answer defaultAnswer)
{
    MessageRecord request;
    request.text = text;
    request.title = title.isEmpty() ? executableBaseName() : title;
    request.buttons = buttons;
    request.icon = icon;
    return backend()->message(request, defaultAnswer);
}

bool Dialogs::confirmDelete(const QString &text)
{
    return message(text, QStringLiteral("EXCLUSÃO"), Buttons::YesNo, Icon::Question, Answer::Yes)
           == Answer::Yes;
}

std::optional<QString> Dialogs::inputBox(const QString &prompt, const QString &title,
                                         const QString &defaultText)
{
    return backend()->inputBox(prompt, title.isEmpty() ? executableBaseName() : title, defaultText);
}

std::optional<QString> Dialogs::passwordBox(const QString &prompt, const QString &title)
{
    return backend()->passwordBox(prompt, title.isEmpty() ? executableBaseName() : title);
}

QString Dialogs::openFile(const QString &caption, const QString &dir, const QString &filter)
{
    return backend()->openFile(caption, dir, qtFilter(filter));
}

QString Dialogs::saveFile(const QString &caption, const QString &dir, const QString &filter)
{
    return backend()->saveFile(caption, dir, qtFilter(filter));
}

QString Dialogs::chooseFolder(const QString &caption, const QString &dir)
{
    return backend()->chooseFolder(caption, dir);
}

std::optional<QColor> Dialogs::chooseColor(const QColor &initial)
{
    return backend()->chooseColor(initial);
}

std::optional<QFont> Dialogs::chooseFont(const QFont &initial)
{
    return backend()->chooseFont(initial);
}

bool Dialogs::printDialog(QPrinter *printer)
{
    return backend()->printDialog(printer);
}

bool Dialogs::pageSetup(QPrinter *printer)
{
    return backend()->pageSetup(printer);
}

void Dialogs::beep()
{
    backend()->beep();
}

bool Dialogs::progress(const QString &label, int value, int maximum)
{
    return backend()->progress(label, value, maximum);
}

QString Dialogs::qtFilter(const QString &oldFilter)
{
    if (!oldFilter.contains(QLatin1Char('|')))
        return oldFilter;
    // "Desc (*.a)|*.a|Other|*.b" -> "Desc (*.a);;Other (*.b)"
    const QStringList parts = oldFilter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString desc = parts.at(i).trimmed();
        const QString pattern = parts.at(i + 1).trimmed();
        if (desc.isEmpty() && pattern.isEmpty())
            continue;
        if (!desc.contains(QLatin1Char('(')))
            desc += QStringLiteral(" (%1)").arg(
                QString(pattern).replace(QLatin1Char(';'), QLatin1Char(' ')));
        out << desc;
    }
    return out.join(QStringLiteral(";;"));
}

} // namespace kq::platform
