#pragma once

#include <QByteArray>
#include <QString>
#include <Qt>
#include <QTest>

class QWidget;

namespace kq::test {

// A typist's keys, sent to whatever control has the focus; the program
// settles after each key, as between two key presses of a person.
QWidget *focused();
// Names the focused control for failure messages.
QByteArray focusName();
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, int times = 1);
void type(const QString &text);
// The focus is on the control of that name (in a window of that name).
bool focusIs(const char *window, const char *control);

} // namespace kq::test

#define QVERIFY_FOCUS(window, control) \
    QVERIFY2(QTest::qWaitFor([] { return kq::test::focusIs(window, control); }, 2000), \
             "focus on " + kq::test::focusName() + ", not " control)
