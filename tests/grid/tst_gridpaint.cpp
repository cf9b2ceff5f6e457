// What painting a grid leaves behind: a grouped grid painted again and
// again reuses the style's cached images instead of adding new ones.
#include "support/gridtestdb.h"

#include "data/database.h"
#include "platform/grid/gridex.h"

#include <QProxyStyle>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

using kq::platform::grid::GridEX;

namespace {

// Keeps the palette key of every group arrow drawn: the style caches the
// arrow's pixmap under it.
class ArrowKeys : public QProxyStyle
{
public:
    void drawPrimitive(PrimitiveElement pe, const QStyleOption *opt, QPainter *p,
                       const QWidget *w) const override
    {
        if (pe == PE_IndicatorArrowDown || pe == PE_IndicatorArrowRight) {
            keys.insert(opt->palette.cacheKey());
            ++drawn;
        }
        QProxyStyle::drawPrimitive(pe, opt, p, w);
    }
    mutable QSet<qint64> keys;
    mutable int drawn = 0;
};

} // namespace

class tst_gridpaint : public QObject
{
    Q_OBJECT

private slots:
    void groupArrowsKeepOnePalettePerColour();
};

void tst_gridpaint::groupArrowsKeepOnePalettePerColour()
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("devolvidos.mdb"));
    gridtest::createCheques(db);
    {
        GridEX g;
        g.setDatabaseName(db);
        g.setRecordSource(QStringLiteral("SELECT ds_loja, nm_emitente FROM cheques"));
        g.rebind();
        g.refresh();
        g.groupBy(1);
        g.resize(500, 400);
        auto *style = new ArrowKeys;
        g.view()->setStyle(style);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        for (int i = 0; i < 5; ++i)
            g.view()->viewport()->grab();
        QVERIFY(style->drawn >= 15); // three stores, five paints
        QCOMPARE(style->keys.size(), 1);
        // Another palette for the grid: the arrows follow it, once.
        QPalette other = g.view()->palette();
        other.setColor(QPalette::Base, Qt::yellow);
        g.view()->setPalette(other);
        for (int i = 0; i < 3; ++i)
            g.view()->viewport()->grab();
        QCOMPARE(style->keys.size(), 2);
        g.view()->setStyle(nullptr);
        delete style;
    }
    kq::data::closeAllDatabases();
}

QTEST_MAIN(tst_gridpaint)
#include "tst_gridpaint.moc"
