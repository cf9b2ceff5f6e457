#pragma once

#include <QObject>
#include <QString>

class QListWidget;
class QWidget;

namespace kq::test {

// The folder screenshots go to (KQ_SHOT_DIR); empty when none is asked for.
QString shotDir();

// Saves the widget's picture as <name>.png in the screenshot folder, and its
// widgets (class, name, geometry, accessible name) and tab order as
// <name>.widgets.txt, so that two runs can be compared byte for byte. False
// only when a picture was asked for and could not be written.
bool shot(QWidget *w, const QString &name);

// The widget's tree and tab order, as shot() writes them.
QString widgetDump(const QWidget *w);

// A screen's control found by its object name; stops the test when the
// screen has no such control.
QObject *control(const QObject *screen, const char *name, const QMetaObject &type);

// A left click on the list's row, on the row's own rectangle, as a person does.
void clickRow(QListWidget *list, int row);

template<class T>
T *ctl(const QObject *screen, const char *name)
{
    return static_cast<T *>(control(screen, name, T::staticMetaObject));
}

} // namespace kq::test
