// Declared layouts: cells, spans and captions land where the declaration
// says, and captions give the focus and the names of their boxes; a field
// table stands each field in a row of its own.
#include "platform/form.h"

#include <QApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace kq::platform::form;

namespace {

// A screen of six boxes a to f, laid as a grid with a skipped column, spans
// and captions, the last row inside a group.
struct Screen
{
    QWidget window;
    QGridLayout *grid = nullptr;
    QLineEdit *box(const char *name) const
    {
        return window.findChild<QLineEdit *>(QString::fromLatin1(name));
    }

    Screen()
    {
        auto *a = named<QLineEdit>(QStringLiteral("a"), &window);
        auto *b = named<QLineEdit>(QStringLiteral("b"), &window);
        auto *c = named<QLineEdit>(QStringLiteral("c"), &window);
        auto *d = named<QLineEdit>(QStringLiteral("d"), &window);
        auto *e = known<QLineEdit>(QStringLiteral("e"), &window);
        auto *f = named<QLineEdit>(QStringLiteral("f"), &window);
        const Grid fields = Grid{
            {field(QStringLiteral("&Alfa"), a), skip(), field(QStringLiteral("&Beta"), b)},
            {field(QStringLiteral("&Gama"), c).span(4)},
            {Item(d).span(1, 2),
             e}}.nameBoxes();
        grid = fields.layout();
        Column{fields,
               group(QStringLiteral("Grupo"), Row{field(QStringLiteral("&Fim"), f)}, &window)}
            .attachTo(&window);
    }
};

// A window laid out as a field table: two captioned boxes g and h, the
// captioned strip of boxes i and j (a row with no margins), and box k with
// no caption.
struct Table
{
    QWidget window;
    QFormLayout *form = nullptr;
    QWidget *strip = nullptr;

    Table()
    {
        auto *g = named<QLineEdit>(QStringLiteral("g"), &window);
        auto *h = named<QLineEdit>(QStringLiteral("h"), &window);
        auto *i = named<QLineEdit>(QStringLiteral("i"), &window);
        auto *j = named<QLineEdit>(QStringLiteral("j"), &window);
        auto *k = named<QLineEdit>(QStringLiteral("k"), &window);
        strip = named<QWidget>(QStringLiteral("strip"), &window);
        Row{Item(i).grow(1), field(QStringLiteral("&Jota"), j)}.margins(0).attachTo(strip);
        const FieldTable table{field(QStringLiteral("&Gama"), g), field(QStringLiteral("&Hora"), h),
                               field(QStringLiteral("&Ilha"), i, strip), k};
        form = table.layout();
        table.attachTo(&window);
    }
};

} // namespace

class tst_form : public QObject
{
    Q_OBJECT
private slots:
    void cellsLandWhereDeclared_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("rowSpan");
        QTest::addColumn<int>("columnSpan");
        QTest::newRow("after its caption") << "a" << 0 << 1 << 1 << 1;
        QTest::newRow("past a skipped column") << "b" << 0 << 4 << 1 << 1;
        QTest::newRow("spanning columns") << "c" << 1 << 1 << 1 << 4;
        QTest::newRow("spanning rows") << "d" << 2 << 0 << 2 << 1;
        QTest::newRow("beside a span") << "e" << 2 << 1 << 1 << 1;
    }
    void cellsLandWhereDeclared()
    {
        QFETCH(QString, name);
        Screen s;
        const int index = s.grid->indexOf(s.box(name.toLatin1().constData()));
        QVERIFY(index >= 0);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(int, rowSpan);
        QFETCH(int, columnSpan);
        int at[4] = {-1, -1, -1, -1};
        s.grid->getItemPosition(index, &at[0], &at[1], &at[2], &at[3]);
        QCOMPARE(at[0], row);
        QCOMPARE(at[1], column);
        QCOMPARE(at[2], rowSpan);
        QCOMPARE(at[3], columnSpan);
    }

    // The mnemonic of each caption, pressed, gives its box the focus; the
    // grid named its boxes by their captions, the box with no caption by
    // its own name, and the group's box keeps only its caption.
    void captionsSpeakForTheirBoxes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("accessibleName");
        QTest::newRow("grid field") << "a" << int(Qt::Key_A) << "&Alfa";
        QTest::newRow("skipped-column field") << "b" << int(Qt::Key_B) << "&Beta";
        QTest::newRow("spanning field") << "c" << int(Qt::Key_G) << "&Gama";
        QTest::newRow("no caption") << "e" << 0 << "e";
        QTest::newRow("field in a group") << "f" << int(Qt::Key_F) << "";
    }
    void captionsSpeakForTheirBoxes()
    {
        QFETCH(QString, name);
        QFETCH(int, key);
        Screen s;
        s.window.show();
        QApplication::setActiveWindow(&s.window);
        QVERIFY(QTest::qWaitForWindowActive(&s.window));
        QLineEdit *box = s.box(name.toLatin1().constData());
        QCOMPARE(box->window(), &s.window);
        if (key) {
            s.box("d")->setFocus();
            QTest::keyClick(&s.window, Qt::Key(key), Qt::AltModifier);
            QCOMPARE(QApplication::focusWidget(), box);
        }
        QFETCH(QString, accessibleName);
        QCOMPARE(box->accessibleName(), accessibleName);
    }

    // A fixed space keeps its size between two controls, however tall the column.
    void spaceIsFixed()
    {
        QWidget window;
        auto *a = named<QLineEdit>(QStringLiteral("a"), &window);
        auto *b = named<QLineEdit>(QStringLiteral("b"), &window);
        const Column column{a, space(12), b, stretch()};
        column.layout()->setSpacing(0);
        column.attachTo(&window);
        window.resize(200, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(b->y() - a->geometry().bottom() - 1, 12);
    }

    // A field table asked to name its boxes names the captioned ones only.
    void fieldTableNamesItsBoxes()
    {
        QWidget window;
        auto *g = named<QLineEdit>(QStringLiteral("g"), &window);
        auto *k = named<QLineEdit>(QStringLiteral("k"), &window);
        FieldTable{field(QStringLiteral("&Gama"), g), k}.nameBoxes().attachTo(&window);
        QCOMPARE(g->accessibleName(), QStringLiteral("&Gama"));
        QCOMPARE(k->accessibleName(), QString());
    }

    // Each field stands in its row, its caption beside it giving the focus to
    // its box; a field with no caption takes the whole row.
    void fieldTableRows_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("holder"); // what the row holds, when not the box
        const int fieldRole = QFormLayout::FieldRole;
        QTest::newRow("first field") << "g" << 0 << fieldRole << "&Gama" << int(Qt::Key_G) << "";
        QTest::newRow("second field") << "h" << 1 << fieldRole << "&Hora" << int(Qt::Key_H) << "";
        QTest::newRow("beside a strip")
            << "i" << 2 << fieldRole << "&Ilha" << int(Qt::Key_I) << "strip";
        QTest::newRow("no caption") << "k" << 3 << int(QFormLayout::SpanningRole) << "" << 0 << "";
    }
    void fieldTableRows()
    {
        QFETCH(QString, box);
        QFETCH(QString, holder);
        Table t;
        auto *boxWidget = t.window.findChild<QLineEdit *>(box);
        auto *held = t.window.findChild<QWidget *>(holder.isEmpty() ? box : holder);
        QVERIFY(boxWidget && held);
        int row = -1;
        QFormLayout::ItemRole role = QFormLayout::LabelRole;
        t.form->getWidgetPosition(held, &row, &role);
        QTEST(row, "row");
        QTEST(int(role), "role");

        QFETCH(QString, caption);
        QLayoutItem *beside = t.form->itemAt(row, QFormLayout::LabelRole);
        auto *label = beside ? qobject_cast<QLabel *>(beside->widget()) : nullptr;
        QCOMPARE(label ? label->text() : QString(), caption);
        if (!label)
            return;
        QCOMPARE(label->buddy(), boxWidget);
        t.window.show();
        QApplication::setActiveWindow(&t.window);
        QVERIFY(QTest::qWaitForWindowActive(&t.window));
        t.window.findChild<QLineEdit *>(QStringLiteral("k"))->setFocus();
        QFETCH(int, key);
        QTest::keyClick(&t.window, Qt::Key(key), Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), boxWidget);
    }

    // A strip declared with no margins lays its boxes edge to edge with it.
    void rowMargins()
    {
        Table t;
        QCOMPARE(t.strip->layout()->contentsMargins(), QMargins());
    }
};

QTEST_MAIN(tst_form)
#include "tst_form.moc"
