#include "shell/singleinstance.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using kq::shell::SingleInstance;

class tst_singleinstance : public QObject
{
    Q_OBJECT
private slots:
    void secondCopyIsRefused()
    {
        QTemporaryDir dir;
        SingleInstance first(dir.path());
        QVERIFY(first.tryAcquire());
        SingleInstance second(dir.path());
        QVERIFY(!second.tryAcquire());
        QTemporaryDir other;
        SingleInstance elsewhere(other.path());
        QVERIFY(elsewhere.tryAcquire()); // another program folder is another program
    }

    // The lock never lies where another account can make its name: the
    // runtime folder when it is the user's alone, else a folder of the
    // user's made 0700; the lock file is never opened through a link.
    void lockInAFolderOnlyTheUserWrites()
    {
        QTemporaryDir home;
        const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        const QByteArray oldCache = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", QFile::encodeName(home.filePath("cache")));
        const QString shared = home.filePath("compartilhada");
        QVERIFY(QDir().mkdir(shared));
        QVERIFY(::chmod(QFile::encodeName(shared).constData(), 01777) == 0);
        const QString own = home.filePath("cache/kq-730");
        for (const QByteArray &runtime : {QByteArray(), QFile::encodeName(shared)}) {
            if (runtime.isEmpty())
                qunsetenv("XDG_RUNTIME_DIR");
            else
                qputenv("XDG_RUNTIME_DIR", runtime);
            QTemporaryDir program;
            SingleInstance lock(program.path());
            QVERIFY2(lock.lockPath().startsWith(own + "/"), qPrintable(lock.lockPath()));
            QCOMPARE(QFileInfo(own).permissions() & 0x0777, QFile::Permissions(0x0700));
            QVERIFY(lock.tryAcquire());
        }
        // A link at the lock's name is not followed.
        QTemporaryDir program;
        SingleInstance linked(program.path());
        const QString target = home.filePath("alvo");
        QVERIFY(QFile::link(target, linked.lockPath()));
        QVERIFY(linked.tryAcquire());
        QVERIFY(!QFileInfo::exists(target));
        // The runtime folder of the user's own is taken as it is.
        const QString runtime = home.filePath("run");
        QVERIFY(QDir().mkdir(runtime));
        QVERIFY(::chmod(QFile::encodeName(runtime).constData(), 0700) == 0);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        QVERIFY(SingleInstance(program.path()).lockPath().startsWith(runtime + "/"));
        qputenv("XDG_RUNTIME_DIR", oldRuntime);
        qputenv("XDG_CACHE_HOME", oldCache);
        if (oldRuntime.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        if (oldCache.isEmpty())
            qunsetenv("XDG_CACHE_HOME");
    }

    void crashedCopyDoesNotBlock()
    {
        QTemporaryDir dir;
        int ready[2];
        QVERIFY(pipe(ready) == 0);
        const pid_t child = fork();
        if (child == 0) {
            SingleInstance lock(dir.path());
            const char ok = lock.tryAcquire() ? '1' : '0';
            (void)!write(ready[1], &ok, 1);
            pause();
            _exit(0);
        }
        char ok = 0;
        QCOMPARE(read(ready[0], &ok, 1), ssize_t(1));
        QCOMPARE(ok, '1');
        {
            SingleInstance second(dir.path());
            QVERIFY(!second.tryAcquire());
        }
        kill(child, SIGKILL); // a crash: no clean-up runs
        waitpid(child, nullptr, 0);
        SingleInstance after(dir.path());
        QVERIFY(after.tryAcquire());
        close(ready[0]);
        close(ready[1]);
    }
};

QTEST_MAIN(tst_singleinstance)
#include "tst_singleinstance.moc"
