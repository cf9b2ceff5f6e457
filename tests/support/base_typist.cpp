#include "support/base_typist.h"

#include <QApplication>
#include <QWidget>

namespace kq::test {

QWidget *focused()
{
    return QApplication::focusWidget();
}

QByteArray focusName()
{
    QWidget *w = focused();
    if (!w)
        return "nothing";
    QWidget *named = w;
    while (named && named->objectName().isEmpty())
        named = named->parentWidget();
    return (named ? named->objectName() : QStringLiteral("?")).toUtf8() + " ("
           + w->metaObject()->className() + ") in " + w->window()->objectName().toUtf8();
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers, int times)
{
    for (int i = 0; i < times; ++i) {
        QWidget *w = focused();
        QVERIFY2(w, "no control has the focus");
        QTest::keyClick(w, key, modifiers);
        QTest::qWait(0);
    }
}

void type(const QString &text)
{
    QWidget *w = focused();
    QVERIFY2(w, "no control has the focus");
    QTest::keyClicks(w, text);
    QTest::qWait(0);
}

bool focusIs(const char *window, const char *control)
{
    QWidget *w = focused();
    if (!w || w->window()->objectName() != QLatin1String(window))
        return false;
    for (QWidget *p = w; p && p != w->window(); p = p->parentWidget())
        if (p->objectName() == QLatin1String(control))
            return true;
    return false;
}

} // namespace kq::test
