// SPDX-License-Identifier: GPL-3.0-or-later

// The setup page alone: address count and grid, run buttons, the
// scrolling page.
#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>

#include <algorithm>
#include <memory>

#include "core/setup/address_fields.h"
#include "gui/palette.h"
#include "gui/widgets/status_table_view.h"
#include "setup_fixture.h"
#include "setup_parts.h"

using namespace orvalis;
using orvalis::test::Page;

namespace {

// Replaces the spin box's text as a user would and presses Return.
void type_count(SetupPage *app, const QString &text)
{
    // Selecting everything first lets the single Backspace below clear the whole box. Without it
    // the new digits would join the old ones: "7" typed at the end of "1" would read "17".
    setup_parts(app).count->findChild<QLineEdit *>()->selectAll();
    QTest::keyClick(setup_parts(app).count, Qt::Key_Backspace);
    // With an empty text the Backspace has already left the box blank, so Return ends an edit with
    // nothing in it. The "empty" data row relies on this.
    if (!text.isEmpty())
        QTest::keyClicks(setup_parts(app).count, text);
    // Typing alone does not touch the grid. Return ends the edit, and that is what makes the page
    // rebuild its fields.
    QTest::keyClick(setup_parts(app).count, Qt::Key_Return);
}

// Row and column of every address cell, in grid order.
QList<QPoint> grid_places(SetupPage *app)
{
    // The address group must keep a QGridLayout: the cast gives null for any other layout, and the
    // lookup below would then have nothing to work on.
    auto *g = qobject_cast<QGridLayout *>(setup_parts(app).address_group->layout());
    QList<QPoint> out;
    for (QLineEdit *e : setup_parts(app).address_entries()) {
        int row = -1, col = -1, rs = 0, cs = 0;
        // The grid holds the cell around each entry, not the entry itself, so the parent widget is
        // looked up. An unknown widget has index -1, which leaves row and col at -1 and shows up
        // as the place (-1, -1).
        g->getItemPosition(g->indexOf(e->parentWidget()), &row, &col, &rs, &cs);
        // The column goes into x and the row into y, so (0, 1) is the first field of the second
        // row.
        out.append({col, row});
    }
    return out;
}

} // namespace

// QTest runs the private slots in the order declared here. A slot ending in _data is no test of
// its own: it fills the rows for the slot of the same name. Every test builds its own Page, so
// counts and texts never carry over from one to the next.
class TestSetupPage : public QObject {
    Q_OBJECT
private slots:
    void starts_with_one_field_and_the_defaults();
    void count_from_typed_text_data();
    void count_from_typed_text();
    void columns_follow_the_count_data();
    void columns_follow_the_count();
    void count_twelve_from_the_start();
    void texts_survive_by_position();
    void dropped_positions_come_back_with_defaults();
    void refresh_button_keeps_texts();
    void arrows_and_focus_loss_refresh();
    void nothing_rebuilds_while_running();
    void closing_with_an_edit_of_the_count_open();
    void run_buttons_look_and_state();
    void inputs_have_accessible_names();
    void sections_in_order();
    void page_follows_viewport_width();
    void scroll_units_step_and_clamp();
};

void TestSetupPage::starts_with_one_field_and_the_defaults()
{
    Page w;
    SetupPage *app = w.app;
    // One field is shown at the start, so only the first of the default addresses appears.
    QCOMPARE(setup_parts(app).address_texts(), QStringList{QStringLiteral("8.8.8.8")});
    QCOMPARE(setup_parts(app).address_entries().size(), 1);
    QCOMPARE(setup_parts(app).count->text(), QStringLiteral("1"));
    QCOMPARE(setup_parts(app).report_name->text(), QStringLiteral("network_log.txt"));
    QCOMPARE(setup_parts(app).duration->text(), QStringLiteral("5"));
    QCOMPARE(setup_parts(app).verdict->text(), QString());
    // The lookup gives no object name and takes the first label inside the preview. It finds the
    // placeholder because no table has been built yet.
    auto *placeholder = setup_parts(app).preview->findChild<QLabel *>();
    QVERIFY(placeholder);
    QCOMPARE(placeholder->text(),
             QStringLiteral("Avvia il test per vedere l'anteprima in tempo reale."));
}

void TestSetupPage::count_from_typed_text_data()
{
    // The column names and types must match the QFETCH lines of the test, and each row must stream
    // its values in this order.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("fields");
    // Numbers outside 1 to 20 go to the nearer limit: 25 becomes 20, while 0 and -4 become 1.
    QTest::newRow("above the maximum") << "25" << 20;
    QTest::newRow("zero") << "0" << 1;
    QTest::newRow("negative") << "-4" << 1;
    // Text that holds no number falls back to one field, as the empty box does.
    QTest::newRow("not a number") << "abc" << 1;
    QTest::newRow("empty") << "" << 1;
    // The fraction is cut off, not rounded: 3.9 gives 3 fields, not 4.
    QTest::newRow("fraction truncated") << "3.9" << 3;
    // This value does not fit a 64-bit integer. It must still count as too large and give 20, not
    // fail to parse and give 1 as "abc" does.
    QTest::newRow("huge whole number") << "99999999999999999999999" << 20;
    QTest::newRow("in range") << "7" << 7;
    QTest::newRow("maximum") << "20" << 20;
}

void TestSetupPage::count_from_typed_text()
{
    QFETCH(QString, typed);
    QFETCH(int, fields);
    Page w;
    SetupPage *app = w.app;
    type_count(app, typed);
    // Widgets and texts are counted separately, so a field without a text, or a text without a
    // field, fails here.
    QCOMPARE(setup_parts(app).address_entries().size(), fields);
    QCOMPARE(setup_parts(app).address_texts().size(), fields);
    // The box shows the count it built, also after it loses the focus:
    // "25" reads as 20 fields and shows "20", never a count it did not build.
    const QString built = QString::number(fields);
    QCOMPARE(setup_parts(app).count->text(), built);
    QCOMPARE(setup_parts(app).count->value(), fields);
    setup_parts(app).report_name->setFocus();
    // Lets work queued by the focus change run before the box and the grid are compared again.
    QCoreApplication::processEvents();
    QCOMPARE(setup_parts(app).count->text(), built);
    QCOMPARE(setup_parts(app).address_entries().size(), fields);
    // The arrows go on from what it shows.
    setup_parts(app).count->stepBy(-1);
    // From 20 fields the step down gives 19. From 1 there is no lower count, so max(1, 0) keeps 1.
    QCOMPARE(setup_parts(app).address_entries().size(), std::max(1, fields - 1));
    QCOMPARE(setup_parts(app).count->text(), QString::number(std::max(1, fields - 1)));
}

void TestSetupPage::columns_follow_the_count_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<QPoint>>("places"); // (column, row) per field
    // Two columns fill row by row: field i, from 0, stands in column i % 2 and row i / 2. The
    // sixth, i = 5, is at (1, 2).
    QTest::newRow("6: two columns in three rows")
        << 6 << QList<QPoint>{{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}};
    // One field more changes the layout to three columns: column i % 3, row i / 3. The seventh, i
    // = 6, starts the third row at (0, 2).
    QTest::newRow("7: three columns, the seventh alone")
        << 7 << QList<QPoint>{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}};
    QTest::newRow("2: two columns") << 2 << QList<QPoint>{{0, 0}, {1, 0}};
}

void TestSetupPage::columns_follow_the_count()
{
    QFETCH(int, count);
    QFETCH(QList<QPoint>, places);
    Page w;
    type_count(w.app, QString::number(count));
    // Both lists run in entry order, so this checks the order of the fields as well as their
    // places.
    QCOMPARE(grid_places(w.app), places);
    // Cells of one row stand side by side, left to right.
    const auto &e = setup_parts(w.app).address_entries();
    // Each entry's own x is relative to its cell, so both are mapped to the page body before they
    // are compared. This needs at least two fields, which each data row has.
    QVERIFY(e.at(0)->mapTo(setup_parts(w.app).body, QPoint()).x()
            < e.at(1)->mapTo(setup_parts(w.app).body, QPoint()).x());
}

void TestSetupPage::count_twelve_from_the_start()
{
    Page w;
    type_count(w.app, QStringLiteral("12"));
    // Twelve fields match only if the default list holds ten. Positions after it get 192.168.1.
    // followed by their number counted from 1, so index 10 gives 192.168.1.11.
    QStringList expected = DEFAULT_ADDRESSES;
    expected << QStringLiteral("192.168.1.11") << QStringLiteral("192.168.1.12");
    QCOMPARE(setup_parts(w.app).address_texts(), expected);
    // The caption sits in the same cell as its entry, so it is reached through the entry's parent.
    // Index 11 is captioned 12.
    auto *label =
        setup_parts(w.app).address_entries().at(11)->parentWidget()->findChild<QLabel *>();
    QCOMPARE(label->text(), QStringLiteral("IP #12:"));
}

void TestSetupPage::texts_survive_by_position()
{
    Page w;
    SetupPage *app = w.app;
    type_count(app, QStringLiteral("3"));
    // The trailing space is deliberate: a rebuild must carry the text over exactly as typed,
    // without trimming it.
    setup_parts(app).address_entries().at(1)->setText(QStringLiteral("10.0.0.2 "));
    type_count(app, QStringLiteral("5"));
    // Going from 3 to 5 fields keeps positions 0 to 2, the edited one included, and fills
    // positions 3 and 4 with their defaults.
    QCOMPARE(setup_parts(app).address_texts(),
             (QStringList{QStringLiteral("8.8.8.8"), QStringLiteral("10.0.0.2 "),
                          QStringLiteral("8.8.4.4"), QStringLiteral("9.9.9.9"),
                          QStringLiteral("208.67.222.222")}));
}

void TestSetupPage::dropped_positions_come_back_with_defaults()
{
    Page w;
    SetupPage *app = w.app;
    type_count(app, QStringLiteral("5"));
    // All five texts differ from the defaults, so a restored text and a default cannot be confused
    // below.
    for (int i = 0; i < 5; ++i)
        setup_parts(app).address_entries().at(i)->setText(QStringLiteral("127.0.0.%1").arg(i + 1));
    type_count(app, QStringLiteral("2"));
    QCOMPARE(setup_parts(app).address_texts(),
             (QStringList{QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2")}));
    type_count(app, QStringLiteral("5"));
    QCOMPARE(setup_parts(app).address_texts(),
             (QStringList{QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2"),
                          QStringLiteral("8.8.4.4"), QStringLiteral("9.9.9.9"),
                          QStringLiteral("208.67.222.222")}));
}

void TestSetupPage::refresh_button_keeps_texts()
{
    Page w;
    SetupPage *app = w.app;
    type_count(app, QStringLiteral("4"));
    setup_parts(app).address_entries().at(3)->setText(QStringLiteral("host.example"));
    const QStringList before = setup_parts(app).address_texts();
    // The count is still 4 here, so this refresh has no new size to apply and must leave the
    // edited text alone.
    QTest::mouseClick(setup_parts(app).refresh, Qt::LeftButton);
    QCOMPARE(setup_parts(app).address_texts(), before);
    QCOMPARE(setup_parts(app).address_entries().size(), 4);
    // Typed without Return: the button takes the new count.
    setup_parts(app).count->findChild<QLineEdit *>()->selectAll();
    // The first key typed replaces the selection, so no Backspace is needed. Without Return the
    // edit is still open when the button is clicked.
    QTest::keyClicks(setup_parts(app).count, QStringLiteral("6"));
    QTest::mouseClick(setup_parts(app).refresh, Qt::LeftButton);
    QCOMPARE(setup_parts(app).address_entries().size(), 6);
    // The edited text keeps its position, index 3, when the grid grows from 4 to 6.
    QCOMPARE(setup_parts(app).address_texts().at(3), QStringLiteral("host.example"));
}

void TestSetupPage::arrows_and_focus_loss_refresh()
{
    Page w;
    SetupPage *app = w.app;
    // An arrow step counts at once, with no Return: 1 becomes 2 and the second field is there.
    QTest::keyClick(setup_parts(app).count, Qt::Key_Up);
    QCOMPARE(setup_parts(app).address_entries().size(), 2);
    QCOMPARE(setup_parts(app).count->text(), QStringLiteral("2"));
    QTest::keyClick(setup_parts(app).count, Qt::Key_PageUp); // ten steps
    QCOMPARE(setup_parts(app).address_entries().size(), 12);
    QTest::keyClick(setup_parts(app).count, Qt::Key_Down);
    QCOMPARE(setup_parts(app).address_entries().size(), 11);

    // Typed, then the focus moves on: the grid follows.
    w.page.activateWindow();
    // Focus events reach widgets only in an active window, so the focus change below would have no
    // effect before this.
    QVERIFY(QTest::qWaitForWindowActive(&w.page));
    setup_parts(app).count->setFocus();
    setup_parts(app).count->findChild<QLineEdit *>()->selectAll();
    QTest::keyClicks(setup_parts(app).count, QStringLiteral("3"));
    // The box already reads "3", but the edit is still open, so the eleven fields stay.
    QCOMPARE(setup_parts(app).address_entries().size(), 11);
    setup_parts(app).duration->setFocus();
    // The focus change may take a turn of the event loop to arrive, so the check is retried
    // instead of made once.
    QTRY_COMPARE(setup_parts(app).address_entries().size(), 3);
    QCOMPARE(setup_parts(app).count->text(), QStringLiteral("3"));
}

void TestSetupPage::nothing_rebuilds_while_running()
{
    Page w;
    SetupPage *app = w.app;
    type_count(app, QStringLiteral("3"));
    // A copy of the entry pointers. Comparing it later shows that the very same widgets are still
    // there, which a comparison of sizes would not.
    const auto entries = setup_parts(app).address_entries();
    app->show_run_started();
    QVERIFY(!setup_parts(app).count->isEnabled());
    // "Aggiorna campi" locks with the other inputs: it would do nothing.
    QVERIFY(!setup_parts(app).refresh->isEnabled());
    // A count that changes anyway (as a stray event would) rebuilds nothing.
    setup_parts(app).count->setValue(9);
    QTest::mouseClick(setup_parts(app).refresh, Qt::LeftButton);
    // Asks for the rebuild directly, past the disabled button, so the page itself has to refuse it
    // during a run.
    refresh_fields(*app);
    QCOMPARE(setup_parts(app).address_entries(), entries);
    QCOMPARE(grid_places(app).size(), 3);
    app->show_run_end(RunEnd{});
    QVERIFY(setup_parts(app).count->isEnabled());
    QVERIFY(setup_parts(app).refresh->isEnabled());
    refresh_fields(*app);
    // Once the run is over a refresh works again. Only the end of the three-field grid is checked,
    // not the size that follows it.
    QVERIFY(setup_parts(app).address_entries().size() != 3);
}

void TestSetupPage::closing_with_an_edit_of_the_count_open()
{
    // Held by pointer so that the page can be destroyed at a chosen moment, with the edit still
    // open.
    auto w = std::make_unique<Page>();
    w->page.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w->page));
    QSpinBox *count = setup_parts(w->app).count;
    count->setFocus();
    // The count must really hold the focus, or destroying the page would take none from it and the
    // case would not arise.
    QTRY_VERIFY(count->hasFocus());
    // Set without Return, so 7 is pending while the grid still has one field. The test has no
    // check after the page is gone: it passes if destroying it does no harm.
    count->findChild<QLineEdit *>()->setText(QStringLiteral("7")); // not yet ended
    // Closing hides the page and takes the focus from the count: its end
    // of edit must not reach the page being destroyed.
    w.reset();
}

void TestSetupPage::run_buttons_look_and_state()
{
    Page w;
    SetupPage *app = w.app;
    struct Expect {
        QPushButton *b;
        const char *text, *bg, *active;
        bool enabled;
    };
    // Only start can be pressed before a run. The last colour of each row serves both the hover
    // and the pressed state.
    const Expect all[] = {
        {setup_parts(app).start, "▶   Avvia Test", "#27ae60", "#219a52", true},
        {setup_parts(app).pause, "⏸   Pausa", "#e67e22", "#d35400", false},
        {setup_parts(app).stop, "■   Termina Test", "#e74c3c", "#c0392b", false},
    };
    for (const Expect &e : all) {
        QVERIFY(e.b);
        QCOMPARE(e.b->text(), QString::fromUtf8(e.text));
        const QString sheet = e.b->styleSheet();
        // The style sheet is compared as text, so spacing and letter case count: the same colour
        // written another way would fail.
        QVERIFY(
            sheet.contains(QStringLiteral("background-color: %1;").arg(QString::fromUtf8(e.bg))));
        QVERIFY(sheet.contains(
            QStringLiteral(":hover { background-color: %1;").arg(QString::fromUtf8(e.active))));
        QVERIFY(sheet.contains(
            QStringLiteral(":pressed { background-color: %1;").arg(QString::fromUtf8(e.active))));
        QCOMPARE(e.b->isEnabled(), e.enabled);
        QCOMPARE(e.b->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(e.b->font().bold());
        QCOMPARE(e.b->font().pointSize(), 11);
        QVERIFY(e.b->styleSheet().contains(QStringLiteral("2px outset")));
    }
    QVERIFY(setup_parts(app).refresh->styleSheet().contains(C_INFO));
    // The spoken name leaves out the symbol that the visible text begins with.
    QCOMPARE(setup_parts(app).start->accessibleName(), QStringLiteral("Avvia Test"));
    QCOMPARE(setup_parts(app).refresh->cursor().shape(), Qt::PointingHandCursor);

    // The enabled start button is drawn in its colour, the disabled ones faded.
    const QImage img = setup_parts(app).start->grab().toImage();
    // Six pixels in lies past the two-pixel border and left of the centred text, so the sample is
    // plain background.
    QCOMPARE(img.pixelColor(6, img.height() / 2).name(), QStringLiteral("#27ae60"));
    const QImage off = setup_parts(app).stop->grab().toImage();
    // How far the colour fades is left open; it only has to differ from the full one.
    QVERIFY(off.pixelColor(6, off.height() / 2).name() != C_ERR);
}

void TestSetupPage::inputs_have_accessible_names()
{
    Page w;
    SetupPage *app = w.app;
    type_count(app, QStringLiteral("3"));
    QCOMPARE(setup_parts(app).count->accessibleName(),
             QStringLiteral("Quanti IP vuoi monitorare contemporaneamente?"));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(setup_parts(app).address_entries().at(i)->accessibleName(),
                 QStringLiteral("IP #%1:").arg(i + 1));
    QCOMPARE(setup_parts(app).report_name->accessibleName(), QStringLiteral("Nome file log:"));
    QCOMPARE(setup_parts(app).duration->accessibleName(), QStringLiteral("Durata test (minuti):"));
}

void TestSetupPage::sections_in_order()
{
    Page w;
    SetupPage *app = w.app;
    // Only direct children are taken, so a group box nested in a section would not appear. Their
    // order is that of the child list, not of the screen, which is why positions are compared
    // further down.
    const auto boxes = setup_parts(app).body->findChildren<QGroupBox *>(QString(),
                                                                        Qt::FindDirectChildrenOnly);
    QStringList titles;
    for (QGroupBox *b : boxes)
        titles << b->title();
    // A mismatch ends the test here, so the indexes 0 to 2 used below are in range.
    QCOMPARE(titles, (QStringList{QStringLiteral(" Numero di IP da monitorare "),
                                  QStringLiteral(" Indirizzi IP da monitorare "),
                                  QStringLiteral(" Parametri generali "),
                                  QStringLiteral(" Anteprima in tempo reale ")}));
    for (QGroupBox *b : boxes) {
        QVERIFY(b->font().bold());
        QCOMPARE(b->font().pointSize(), 10);
    }
    // Top to bottom: count, addresses, parameters, buttons, preview, verdict.
    auto top = [&](QWidget *x) { return x->mapTo(setup_parts(app).body, QPoint()).y(); };
    QVERIFY(top(boxes[0]) < top(setup_parts(app).address_group));
    QVERIFY(top(setup_parts(app).address_group) < top(boxes[2]));
    QVERIFY(top(boxes[2]) < top(setup_parts(app).start));
    QVERIFY(top(setup_parts(app).start) < top(setup_parts(app).preview));
    QVERIFY(top(setup_parts(app).preview) < top(setup_parts(app).verdict));
    QCOMPARE(top(boxes[0]), 12);
    QCOMPARE(boxes[0]->x(), 15);
    // The box starts at 15 and is 30 narrower than the body, which leaves 15 on the right as well.
    QCOMPARE(boxes[0]->width(), setup_parts(app).body->width() - 30);
    QVERIFY(!setup_parts(app).verdict->font().italic());
    QCOMPARE(setup_parts(app).verdict->font().pointSize(), 15);
}

void TestSetupPage::page_follows_viewport_width()
{
    Page w;
    SetupPage *app = w.app;
    QCOMPARE(setup_parts(app).body->width(), setup_parts(app).canvas->viewport()->width());
    QCOMPARE(setup_parts(app).canvas->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // As tall as its content, shorter than the view while little is shown.
    QCOMPARE(setup_parts(app).body->height(), setup_parts(app).body->sizeHint().height());
    QVERIFY(setup_parts(app).body->height() < setup_parts(app).canvas->viewport()->height());
    type_count(app, QStringLiteral("20"));
    // Twenty fields and twenty table rows together make the page taller than the view, which the
    // checks below need.
    w.table.build(setup_parts(app).address_texts());
    QCOMPARE(setup_parts(app).body->height(), setup_parts(app).body->sizeHint().height());
    QVERIFY(setup_parts(app).body->height() > setup_parts(app).canvas->viewport()->height());
    // The range is exactly the part that does not fit: a body of 1500 in a view of 600 would
    // scroll by 900.
    QCOMPARE(setup_parts(app).canvas->verticalScrollBar()->maximum(),
             setup_parts(app).body->height() - setup_parts(app).canvas->viewport()->height());
    w.page.resize(1400, 722);
    QTRY_COMPARE(setup_parts(app).body->width(), setup_parts(app).canvas->viewport()->width());
    // Shows that the page really widened; equal widths alone would also hold if neither had
    // changed.
    QVERIFY(setup_parts(app).body->width() > 1300);
    // The body must shrink with the view too, not only grow.
    w.page.resize(820, 482);
    QTRY_COMPARE(setup_parts(app).body->width(), setup_parts(app).canvas->viewport()->width());
}

void TestSetupPage::scroll_units_step_and_clamp()
{
    // A low window and twenty fields make sure there is something to scroll.
    Page w(QSize(980, 482));
    SetupPage *app = w.app;
    type_count(app, QStringLiteral("20"));
    w.table.build(setup_parts(app).address_texts());
    QScrollBar *bar = setup_parts(app).canvas->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    // One unit is a tenth of the view's height in whole pixels: a height of 455 gives 45. Later
    // positions are multiples of this rounded unit.
    const int unit = setup_parts(app).canvas->viewport()->height() / 10;
    QCOMPARE(bar->value(), 0);
    app->scroll_units(1);
    QCOMPARE(bar->value(), unit);
    app->scroll_units(2);
    // Steps add to the present position: one unit and then two make three.
    QCOMPARE(bar->value(), 3 * unit);
    app->scroll_units(-1);
    QCOMPARE(bar->value(), 2 * unit);
    // Fifty units up from position two would pass the top, so the value stops at 0.
    app->scroll_units(-50);
    QCOMPARE(bar->value(), 0);
    app->scroll_units(1000);
    QCOMPARE(bar->value(), bar->maximum());
    // Zero units must not move the page, here checked at the end of the range.
    app->scroll_units(0);
    QCOMPARE(bar->value(), bar->maximum());

    // A page that fits does not move.
    type_count(app, QStringLiteral("1"));
    w.table.build({});
    w.page.resize(980, 1222);
    // The range shrinks only after the layout has followed the resize, so this waits for it before
    // scrolling.
    QTRY_COMPARE(bar->maximum(), 0);
    app->scroll_units(3);
    QCOMPARE(bar->value(), 0);
}

// Supplies main() with a QApplication, which widgets need. The moc include must follow because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestSetupPage)
#include "test_setup_page.moc"
