#pragma once

#include <QDateEdit>

namespace kq::platform {

// Date field with a calendar, shown "dd/MM/yyyy"; starts on today. Digits
// typed go over the ones at the cursor (or from the start of a selection),
// stepping over the slashes, as in a masked box: the date is taken as typed.
// A day, month and year that make no date are refused with a message, and
// leaving the field with a part half typed gives the message too, the date
// it had before and the focus back in the field.
class DTPicker : public QDateEdit
{
    Q_OBJECT
public:
    explicit DTPicker(QWidget *parent = nullptr);
    QDate value() const { return date(); }
    void setValue(const QDate &d) { setDate(d); }

    // The message of a typed date that is no date.
    static QString invalidDateMessage();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    QValidator::State validate(QString &input, int &pos) const override;
    QDateTime dateTimeFromText(const QString &text) const override;

private:
    void typeOver(QChar c);
    void blank(bool before);
    void showTyped(const QString &text, int cursor);
    // Left, Right, Home and End move the cursor; false for other keys.
    bool moveCursor(int key);
    void refuseTyped();

    bool m_refusing = false;
    QDate m_dateOnEntry;
};

} // namespace kq::platform
