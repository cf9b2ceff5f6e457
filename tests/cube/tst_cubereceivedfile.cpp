// A cube file received by e-mail and opened on the cube screen: its fields
// are laid over the screen's own record source, whatever statement it was
// saved with.
#include "cube/model/cubemodel.h"
#include "data/database.h"
#include "support/cubescreen_test.h"

#include <QtTest>

using namespace kq::test;
using namespace kq::test::cubescreen;
using kq::cube::fcubovendas;
using kq::cube::engine::DCube;
using namespace kq::cube::model;

class tst_cubereceivedfile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void layoutOverTheScreensSource();

private:
    CubeFixture *m_fx = nullptr;
    fcubovendas *m_cube = nullptr;
};

void tst_cubereceivedfile::init()
{
    m_fx = new CubeFixture;
    kq::data::exec(m_fx->shell.devolvidos(),
                   QStringLiteral("INSERT INTO usuarios (CD_usuario, usuario, senha) VALUES "
                                  "('ZZZ', 'EVA', '$argon2id$hash-da-eva')"));
    m_cube = m_fx->open();
}

void tst_cubereceivedfile::cleanup()
{
    delete m_fx;
    m_fx = nullptr;
}

// Saved "layout only" over the users' password hashes, under the names of
// the screen's fields: opened on the screen, the rows are the stores.
void tst_cubereceivedfile::layoutOverTheScreensSource()
{
    DCube *cube = ctl<DCube>(m_cube, "DCube1");
    const QString screenSource = cube->recordSource();
    const QString path = m_fx->shell.folders.programFile(QStringLiteral("recebido.cub"));
    {
        CubeModel sent;
        sent.setDatabaseName(m_fx->shell.devolvidos());
        sent.setRecordSource(
            QStringLiteral("SELECT senha AS ds_loja, 1 AS vl_atualizado FROM usuarios"));
        sent.addField(QStringLiteral("ds_loja"), QStringLiteral("Loja"), OrientRow);
        sent.addField(QStringLiteral("vl_atualizado"), QStringLiteral("Atualizado"), OrientData);
        QVERIFY(sent.rebuild());
        QVERIFY2(sent.save(path, SaveLayoutOnly), qPrintable(sent.lastError()));
    }
    m_fx->shell.dialogs.files.enqueue(path);
    ctl<QAction>(m_cube, "Abrir")->trigger();
    QCOMPARE(m_fx->shell.dialogs.texts(), QStringList{"Arquivo carregado com sucesso!"});
    QCOMPARE(cube->recordSource(), screenSource);
    QStringList rows;
    for (int i = 0; i < cube->model()->rowCount(); ++i)
        rows << cube->model()->rowHeading(i, 1).text;
    QCOMPARE(rows, (QStringList{"LOJA NORTE", "LOJA SUL", "Total"}));
    shot(m_cube, QStringLiteral("cubo-arquivo-recebido"));
}

QTEST_MAIN(tst_cubereceivedfile)
#include "tst_cubereceivedfile.moc"
