#include "platform/dtpicker.h"

#include "platform/dialogs.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTimer>

namespace kq::platform {

namespace {
const QString kFormat = QStringLiteral("dd/MM/yyyy");

// "dd/mm/yyyy" with digits or blanks (a digit rubbed out).
bool fitsTheMask(const QString &text)
{
    static const QRegularExpression mask(QStringLiteral("^[0-9 ]{2}/[0-9 ]{2}/[0-9 ]{4}$"));
    return mask.match(text).hasMatch();
}

bool isSlash(const QString &text, int pos)
{
    return pos < text.size() && text.at(pos) == QLatin1Char('/');
}
} // namespace

DTPicker::DTPicker(QWidget *parent)
    : QDateEdit(QDate::currentDate(), parent)
{
    setCalendarPopup(true);
    setDisplayFormat(kFormat);
}

QString DTPicker::invalidDateMessage()
{
    return QStringLiteral("Data inválida!! Digite o dia, o mês e o ano como DD/MM/AAAA.");
}

QValidator::State DTPicker::validate(QString &input, int &) const
{
    // A part still being typed holds blanks; a whole text is a date or
    // nothing.
    if (!fitsTheMask(input))
        return QValidator::Invalid;
    if (input.contains(QLatin1Char(' ')))
        return QValidator::Intermediate;
    return QDate::fromString(input, kFormat).isValid() ? QValidator::Acceptable
                                                       : QValidator::Invalid;
}

QDateTime DTPicker::dateTimeFromText(const QString &text) const
{
    const QDate d = QDate::fromString(text, kFormat);
    return d.isValid() ? QDateTime(d, QTime(0, 0)) : dateTime();
}

void DTPicker::keyPressEvent(QKeyEvent *event)
{
    const QString typed = event->text();
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (plain && typed.size() == 1 && (typed.at(0).isDigit() || typed.at(0) == QLatin1Char('/'))) {
        typeOver(typed.at(0));
        return;
    }
    if (plain && (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)) {
        blank(event->key() == Qt::Key_Backspace);
        return;
    }
    if (event->modifiers() == Qt::NoModifier && moveCursor(event->key()))
        return;
    QDateEdit::keyPressEvent(event);
}

void DTPicker::typeOver(QChar c)
{
    QLineEdit *edit = lineEdit();
    QString text = edit->text();
    int pos = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    if (c == QLatin1Char('/')) {
        // On to the next part (the month or the year), unless at a part's
        // start already, where the digits before the slash left the cursor.
        if (pos == 0 || isSlash(text, pos - 1))
            return;
        const int next = text.indexOf(QLatin1Char('/'), pos);
        if (next >= 0)
            showTyped(text, next + 1);
        return;
    }
    if (isSlash(text, pos))
        ++pos;
    if (pos >= text.size())
        return;
    // The first digit of a part starts it anew: the rest of it waits blank.
    const bool partStart = pos == 0 || isSlash(text, pos - 1);
    text[pos] = c;
    int next = pos + 1;
    if (partStart)
        for (int i = next; i < text.size() && !isSlash(text, i); ++i)
            text[i] = QLatin1Char(' ');
    if (!text.contains(QLatin1Char(' ')) && !QDate::fromString(text, kFormat).isValid()) {
        // A whole day, month and year that make no date: refused as typed.
        Dialogs::message(invalidDateMessage());
        return;
    }
    if (isSlash(text, next))
        ++next;
    showTyped(text, next);
}

bool DTPicker::moveCursor(int key)
{
    QLineEdit *edit = lineEdit();
    const int at = edit->cursorPosition();
    int to = -1;
    if (key == Qt::Key_Left)
        to = qMax(0, at - 1);
    else if (key == Qt::Key_Right)
        to = qMin(int(edit->text().size()), at + 1);
    else if (key == Qt::Key_Home)
        to = 0;
    else if (key == Qt::Key_End)
        to = int(edit->text().size());
    if (to < 0)
        return false;
    showTyped(edit->text(), to);
    return true;
}

void DTPicker::showTyped(const QString &text, int cursor)
{
    // The text goes to the box unseen by the date parser of QDateEdit, which
    // would mend a part half typed into some other date.
    const QDate typed = QDate::fromString(text, kFormat);
    if (typed.isValid())
        setDate(typed);
    QLineEdit *edit = lineEdit();
    const QSignalBlocker quiet(edit);
    edit->setText(text);
    edit->setCursorPosition(cursor);
}

void DTPicker::blank(bool before)
{
    QLineEdit *edit = lineEdit();
    QString text = edit->text();
    int from = edit->cursorPosition();
    int to = from + 1;
    if (edit->hasSelectedText()) {
        from = edit->selectionStart();
        to = from + edit->selectedText().size();
    } else if (before) {
        from = qMax(0, from - 1);
        if (isSlash(text, from))
            from = qMax(0, from - 1);
        to = from + 1;
    }
    for (int i = from; i < to && i < text.size(); ++i)
        if (!isSlash(text, i))
            text[i] = QLatin1Char(' ');
    showTyped(text, from);
}

void DTPicker::focusInEvent(QFocusEvent *event)
{
    if (!m_refusing)
        m_dateOnEntry = date();
    QDateEdit::focusInEvent(event);
}

void DTPicker::focusOutEvent(QFocusEvent *event)
{
    const bool toAnotherWindow
        = event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason;
    if (!toAnotherWindow && !m_refusing
        && !QDate::fromString(lineEdit()->text(), kFormat).isValid()) {
        m_refusing = true;
        // After the focus has gone where it was going: the message, then back.
        QTimer::singleShot(0, this, &DTPicker::refuseTyped);
    }
    QDateEdit::focusOutEvent(event);
}

bool DTPicker::focusNextPrevChild(bool next)
{
    // Tab steps through the day, month and year of a date; from a part half
    // typed it would put back the date before, unsaid.
    if (!m_refusing && !QDate::fromString(lineEdit()->text(), kFormat).isValid()) {
        m_refusing = true;
        refuseTyped();
        return true;
    }
    return QDateEdit::focusNextPrevChild(next);
}

void DTPicker::refuseTyped()
{
    if (!isVisible()) { // the screen closed meanwhile
        m_refusing = false;
        return;
    }
    Dialogs::message(invalidDateMessage());
    setDate(m_dateOnEntry);
    lineEdit()->setText(m_dateOnEntry.toString(kFormat));
    setFocus(Qt::OtherFocusReason);
    selectAll();
    m_refusing = false;
}

} // namespace kq::platform
