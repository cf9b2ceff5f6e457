#include "support/base_screens.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTest>
#include <QPixmap>
#include <QWidget>

namespace kq::test {

QString shotDir()
{
    return qEnvironmentVariable("KQ_SHOT_DIR");
}

namespace {

QString rectText(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QString sizeText(const QSize &s)
{
    return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
}

void describe(const QWidget *w, int depth, QString &out)
{
    out += QString(depth * 2, QLatin1Char(' '))
           + QStringLiteral("%1 \"%2\" %3 \"%4\"%5\n")
                 .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(),
                      rectText(w->geometry()), w->accessibleName(),
                      w->isVisibleTo(w->window()) ? QString() : QStringLiteral(" hidden"));
    for (const QObject *child : w->children())
        if (child->isWidgetType())
            describe(static_cast<const QWidget *>(child), depth + 1, out);
}

} // namespace

QString widgetDump(const QWidget *w)
{
    QString out = QStringLiteral("size hint %1, minimum %2\n")
                      .arg(sizeText(w->sizeHint()), sizeText(w->minimumSizeHint()));
    describe(w, 0, out);
    out += QStringLiteral("tab order:");
    const QWidget *next = w->nextInFocusChain();
    for (int guard = 0; next != w && guard < 1000; ++guard, next = next->nextInFocusChain())
        if (next->focusPolicy() & Qt::TabFocus)
            out += QLatin1Char(' ') + QString::fromLatin1(next->metaObject()->className())
                   + QLatin1Char(':') + next->objectName();
    return out + QLatin1Char('\n');
}

bool shot(QWidget *w, const QString &name)
{
    const QString dir = shotDir();
    if (dir.isEmpty())
        return true;
    QDir().mkpath(dir);
    QFile dump(QDir(dir).filePath(name + QStringLiteral(".widgets.txt")));
    if (!dump.open(QIODevice::WriteOnly) || dump.write(widgetDump(w).toUtf8()) < 0)
        return false;
    return w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

void clickRow(QListWidget *list, int row)
{
    list->scrollToItem(list->item(row));
    const QRect rect = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

QObject *control(const QObject *screen, const char *name, const QMetaObject &type)
{
    const QString objectName = QString::fromLatin1(name);
    if (screen) {
        for (QObject *c : screen->findChildren<QObject *>(objectName))
            if (type.cast(c))
                return c;
    }
    qFatal("no control %s", name);
    return nullptr;
}

} // namespace kq::test
