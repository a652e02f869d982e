// SPDX-License-Identifier: GPL-3.0-or-later

// The test configuration tab: address count and grid, run buttons, the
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
#include <QWheelEvent>

#include "core/common/palette.h"
#include "core/setup/ip_fields.h"
#include "gui/widgets/status_table_view.h"
#include "setup_fixture.h"

using namespace orvalis;
using orvalis::test::Window;

namespace {

// Replaces the spin box's text as a user would and presses Return.
void type_count(MainApp *app, const QString &text)
{
    // The key clicks go to the spin box, but the selection belongs to its inner line edit.
    // Selecting everything first lets the single Backspace clear the whole old text.
    app->_spin->findChild<QLineEdit *>()->selectAll();
    QTest::keyClick(app->_spin, Qt::Key_Backspace);
    // For the empty case the Backspace has already left the field blank, so there is nothing more
    // to type before Return.
    if (!text.isEmpty())
        QTest::keyClicks(app->_spin, text);
    // Return commits the text. Typing alone leaves the grid as it was, which
    // arrows_and_focus_loss_refresh relies on.
    QTest::keyClick(app->_spin, Qt::Key_Return);
}

// Row and column of every address cell, in grid order.
QList<QPoint> grid_places(MainApp *app)
{
    // The layout holds one cell widget per address, and the line edit sits inside that cell.
    // Positions are therefore looked up through the edit's parent, not the edit itself.
    auto *g = qobject_cast<QGridLayout *>(app->ip_outer->layout());
    QList<QPoint> out;
    for (QLineEdit *e : app->ip_entries_w) {
        int row = -1, col = -1, rs = 0, cs = 0;
        g->getItemPosition(g->indexOf(e->parentWidget()), &row, &col, &rs, &cs);
        // QPoint takes x first, so the column comes before the row. The expected lists in
        // columns_follow_the_count_data use the same order.
        out.append({col, row});
    }
    return out;
}

} // namespace

// Each test slot builds its own Window, so counts, texts and the testing flag do not carry over
// from one test to the next. Qt Test runs a slot once per row of the slot with the same name plus
// "_data", so such a pair must be renamed together.
class TestTestTab : public QObject {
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
    void nothing_rebuilds_while_testing();
    void run_buttons_look_and_state();
    void inputs_have_accessible_names();
    void sections_in_order();
    void page_follows_viewport_width();
    void scroll_units_step_and_clamp();
    void wheel_over_the_form_scrolls_the_page();
};

void TestTestTab::starts_with_one_field_and_the_defaults()
{
    Window w;
    MainApp *app = w.app;
    QCOMPARE(app->ip_vars(), QStringList{QStringLiteral("8.8.8.8")});
    QCOMPARE(app->ip_count_var(), 1);
    QCOMPARE(app->_spin->text(), QStringLiteral("1"));
    QCOMPARE(app->logfile_var(), QStringLiteral("network_log.txt"));
    QCOMPARE(app->duration_var(), QStringLiteral("5"));
    QCOMPARE(app->result_label->text(), QString());
    // With no cards built yet, the first label found inside cards_outer is the hint text.
    auto *placeholder = app->cards_outer->findChild<QLabel *>();
    QVERIFY(placeholder);
    QCOMPARE(placeholder->text(),
             QStringLiteral("Avvia il test per vedere l'anteprima in tempo reale."));
}

void TestTestTab::count_from_typed_text_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("fields");
    // The rows pin the range 1 to 20. Numbers outside it go to the nearer end, and text that is no
    // number gives 1.
    QTest::newRow("above the maximum") << "25" << 20;
    QTest::newRow("zero") << "0" << 1;
    QTest::newRow("negative") << "-4" << 1;
    QTest::newRow("not a number") << "abc" << 1;
    QTest::newRow("empty") << "" << 1;
    // Truncated, not rounded: 3.9 gives 3 fields, where rounding would give 4.
    QTest::newRow("fraction truncated") << "3.9" << 3;
    // Too large for a 64-bit integer, yet it must still count as a number above the maximum and
    // give 20. Treating the failed conversion as "not a number" would give 1.
    QTest::newRow("huge whole number") << "99999999999999999999999" << 20;
    QTest::newRow("in range") << "7" << 7;
    QTest::newRow("maximum") << "20" << 20;
}

void TestTestTab::count_from_typed_text()
{
    QFETCH(QString, typed);
    QFETCH(int, fields);
    Window w;
    MainApp *app = w.app;
    type_count(app, typed);
    // The widgets and the texts read from them must agree in number, so both lists are checked.
    QCOMPARE(app->ip_entries_w.size(), fields);
    QCOMPARE(app->ip_vars().size(), fields);
    // The field is never corrected, also after it loses the focus.
    QCOMPARE(app->_spin->text(), typed);
    app->logfile_entry->setFocus();
    // Lets events caused by the focus change run before the text and the field count are checked a
    // second time.
    QCoreApplication::processEvents();
    QCOMPARE(app->_spin->text(), typed);
    QCOMPARE(app->ip_entries_w.size(), fields);
}

void TestTestTab::columns_follow_the_count_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<QPoint>>("places"); // (column, row) per field
    // Fields fill row by row. With two columns, index 5 lands in column 5 % 2 = 1 and row 5 / 2 =
    // 2. The switch to three columns lies between this row and the next, where index 6 lands in
    // column 0 and row 2.
    QTest::newRow("6: two columns in three rows")
        << 6 << QList<QPoint>{{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}};
    QTest::newRow("7: three columns, the seventh alone")
        << 7 << QList<QPoint>{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}};
    QTest::newRow("2: two columns") << 2 << QList<QPoint>{{0, 0}, {1, 0}};
}

void TestTestTab::columns_follow_the_count()
{
    QFETCH(int, count);
    QFETCH(QList<QPoint>, places);
    Window w;
    type_count(w.app, QString::number(count));
    QCOMPARE(grid_places(w.app), places);
    // Cells of one row stand side by side, left to right.
    const auto &e = w.app->ip_entries_w;
    // The edits have different parents, so their own x() values cannot be compared. Mapping both
    // to body gives a common origin. Reading index 1 needs a count of at least two, which every
    // data row provides.
    QVERIFY(e.at(0)->mapTo(w.app->body, QPoint()).x() < e.at(1)->mapTo(w.app->body, QPoint()).x());
}

void TestTestTab::count_twelve_from_the_start()
{
    Window w;
    type_count(w.app, QStringLiteral("12"));
    // Positions beyond the default list get a generated address whose last number is the one-based
    // position, hence .11 and .12. The comparison holds only while DEFAULTS_IP has ten entries.
    QStringList expected = DEFAULTS_IP;
    expected << QStringLiteral("192.168.1.11") << QStringLiteral("192.168.1.12");
    QCOMPARE(w.app->ip_vars(), expected);
    // Index 11 is the twelfth field. Its caption is a sibling inside the same cell, so it is
    // reached through the parent.
    auto *label = w.app->ip_entries_w.at(11)->parentWidget()->findChild<QLabel *>();
    QCOMPARE(label->text(), QStringLiteral("IP #12:"));
}

void TestTestTab::texts_survive_by_position()
{
    Window w;
    MainApp *app = w.app;
    type_count(app, QStringLiteral("3"));
    // The trailing space is deliberate: the text must come through the rebuild exactly as typed,
    // without trimming.
    app->ip_entries_w.at(1)->setText(QStringLiteral("10.0.0.2 "));
    type_count(app, QStringLiteral("5"));
    // Positions 1 to 3 keep what they held, including the edited second one, and only the new
    // positions 4 and 5 are filled from the defaults.
    QCOMPARE(app->ip_vars(), (QStringList{QStringLiteral("8.8.8.8"), QStringLiteral("10.0.0.2 "),
                                          QStringLiteral("8.8.4.4"), QStringLiteral("9.9.9.9"),
                                          QStringLiteral("208.67.222.222")}));
}

void TestTestTab::dropped_positions_come_back_with_defaults()
{
    Window w;
    MainApp *app = w.app;
    type_count(app, QStringLiteral("5"));
    // Every position gets a text that differs from its default, so the later comparison can tell a
    // kept text from a refilled one.
    for (int i = 0; i < 5; ++i)
        app->ip_entries_w.at(i)->setText(QStringLiteral("127.0.0.%1").arg(i + 1));
    type_count(app, QStringLiteral("2"));
    QCOMPARE(app->ip_vars(),
             (QStringList{QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2")}));
    type_count(app, QStringLiteral("5"));
    QCOMPARE(app->ip_vars(), (QStringList{QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2"),
                                          QStringLiteral("8.8.4.4"), QStringLiteral("9.9.9.9"),
                                          QStringLiteral("208.67.222.222")}));
}

void TestTestTab::refresh_button_keeps_texts()
{
    Window w;
    MainApp *app = w.app;
    type_count(app, QStringLiteral("4"));
    app->ip_entries_w.at(3)->setText(QStringLiteral("host.example"));
    // Taken after the edit, so the unchanged count of 4 has to bring back host.example and not the
    // default for that position.
    const QStringList before = app->ip_vars();
    QTest::mouseClick(app->_refresh_btn, Qt::LeftButton);
    QCOMPARE(app->ip_vars(), before);
    QCOMPARE(app->ip_entries_w.size(), 4);
    // Typed without Return: the button takes the new count.
    app->_spin->findChild<QLineEdit *>()->selectAll();
    QTest::keyClicks(app->_spin, QStringLiteral("6"));
    QTest::mouseClick(app->_refresh_btn, Qt::LeftButton);
    QCOMPARE(app->ip_entries_w.size(), 6);
    QCOMPARE(app->ip_vars().at(3), QStringLiteral("host.example"));
}

void TestTestTab::arrows_and_focus_loss_refresh()
{
    Window w;
    MainApp *app = w.app;
    // The steps add up from the initial 1: Up gives 2, Page Up gives 2 + 10 = 12, and Down gives
    // 11. Each key refreshes the grid at once, without Return.
    QTest::keyClick(app->_spin, Qt::Key_Up);
    QCOMPARE(app->ip_entries_w.size(), 2);
    QCOMPARE(app->_spin->text(), QStringLiteral("2"));
    QTest::keyClick(app->_spin, Qt::Key_PageUp); // ten steps
    QCOMPARE(app->ip_entries_w.size(), 12);
    QTest::keyClick(app->_spin, Qt::Key_Down);
    QCOMPARE(app->ip_entries_w.size(), 11);

    // Typed, then the focus moves on: the grid follows.
    w.window.activateWindow();
    // Focus events reach widgets only in an active window, so without this wait the focus loss
    // below might not happen.
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    app->_spin->setFocus();
    app->_spin->findChild<QLineEdit *>()->selectAll();
    QTest::keyClicks(app->_spin, QStringLiteral("3"));
    // The typed 3 is still pending here, which shows that the later change comes from the focus
    // loss and not from the keystrokes.
    QCOMPARE(app->ip_entries_w.size(), 11);
    app->duration_entry->setFocus();
    // Polls instead of checking once, because the refresh may arrive through the event loop after
    // setFocus returns.
    QTRY_COMPARE(app->ip_entries_w.size(), 3);
    QCOMPARE(app->_spin->text(), QStringLiteral("3"));
}

void TestTestTab::nothing_rebuilds_while_testing()
{
    Window w;
    MainApp *app = w.app;
    type_count(app, QStringLiteral("3"));
    // Holds the field pointers themselves, so the comparison below also catches a rebuild that
    // ends with three fields again.
    const auto entries = app->ip_entries_w;
    // Sets the flag directly, so the lock is tested without starting a run. Return, the arrow key,
    // the button and a direct call must all leave the grid alone.
    app->session().testing = true;
    type_count(app, QStringLiteral("9"));
    QTest::keyClick(app->_spin, Qt::Key_Up);
    QTest::mouseClick(app->_refresh_btn, Qt::LeftButton);
    app->_refresh_ip_fields();
    QCOMPARE(app->ip_entries_w, entries);
    QCOMPARE(grid_places(app).size(), 3);
    app->session().testing = false;
    app->_refresh_ip_fields();
    // With the flag cleared, the same call acts on the count entered in the meantime. Only a
    // difference from 3 is required, not an exact number.
    QVERIFY(app->ip_entries_w.size() != 3);
}

void TestTestTab::run_buttons_look_and_state()
{
    Window w;
    MainApp *app = w.app;
    // Expected look of one button: bg is the resting colour, and active is shared by the hover and
    // pressed rules.
    struct Expect {
        QPushButton *b;
        const char *text, *bg, *active;
        bool enabled;
    };
    // The state before any run: only starting is possible, so pause and stop are disabled.
    const Expect all[] = {
        {app->start_btn, "▶   Avvia Test", "#27ae60", "#219a52", true},
        {app->pause_btn, "⏸   Pausa", "#e67e22", "#d35400", false},
        {app->stop_btn, "■   Termina Test", "#e74c3c", "#c0392b", false},
    };
    for (const Expect &e : all) {
        QVERIFY(e.b);
        QCOMPARE(e.b->text(), QString::fromUtf8(e.text));
        const QString sheet = e.b->styleSheet();
        // These are plain text matches, so spacing and semicolons in the style sheet matter. Since
        // bg and active differ for every button, the hover and pressed rules cannot satisfy this
        // first check.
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
    QVERIFY(app->_refresh_btn->styleSheet().contains(C_INFO));
    // The accessible name leaves out the symbol and the spaces that the visible caption starts
    // with.
    QCOMPARE(app->start_btn->accessibleName(), QStringLiteral("Avvia Test"));
    QCOMPARE(app->_refresh_btn->cursor().shape(), Qt::PointingHandCursor);

    // The enabled start button is drawn in its colour, the disabled ones faded.
    const QImage img = app->start_btn->grab().toImage();
    // Six pixels in, at half height, is past the 2px border and still left of the caption, so the
    // sample hits plain background.
    QCOMPARE(img.pixelColor(6, img.height() / 2).name(), QStringLiteral("#27ae60"));
    const QImage off = app->stop_btn->grab().toImage();
    // Only a difference from the full colour is required. The exact faded shade is left open.
    QVERIFY(off.pixelColor(6, off.height() / 2).name() != C_ERR);
}

void TestTestTab::inputs_have_accessible_names()
{
    Window w;
    MainApp *app = w.app;
    type_count(app, QStringLiteral("3"));
    QCOMPARE(app->_spin->accessibleName(),
             QStringLiteral("Quanti IP vuoi monitorare contemporaneamente?"));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(app->ip_entries_w.at(i)->accessibleName(), QStringLiteral("IP #%1:").arg(i + 1));
    QCOMPARE(app->logfile_entry->accessibleName(), QStringLiteral("Nome file log:"));
    QCOMPARE(app->duration_entry->accessibleName(), QStringLiteral("Durata test (minuti):"));
}

void TestTestTab::sections_in_order()
{
    Window w;
    MainApp *app = w.app;
    // Restricted to direct children so that group boxes nested deeper are not counted. The list
    // follows child order, not screen position, which is why the vertical order is checked
    // separately below.
    const auto boxes = app->body->findChildren<QGroupBox *>(QString(), Qt::FindDirectChildrenOnly);
    QStringList titles;
    for (QGroupBox *b : boxes)
        titles << b->title();
    // The spaces around each title are part of the text and must match.
    QCOMPARE(titles, (QStringList{QStringLiteral(" Numero di IP da monitorare "),
                                  QStringLiteral(" Indirizzi IP da monitorare "),
                                  QStringLiteral(" Parametri generali "),
                                  QStringLiteral(" Anteprima in tempo reale ")}));
    for (QGroupBox *b : boxes) {
        QVERIFY(b->font().bold());
        QCOMPARE(b->font().pointSize(), 10);
    }
    // Top to bottom: count, addresses, parameters, buttons, preview, verdict.
    auto top = [&](QWidget *x) { return x->mapTo(app->body, QPoint()).y(); };
    QVERIFY(top(boxes[0]) < top(app->ip_outer));
    QVERIFY(top(app->ip_outer) < top(boxes[2]));
    QVERIFY(top(boxes[2]) < top(app->start_btn));
    QVERIFY(top(app->start_btn) < top(app->cards_outer));
    QVERIFY(top(app->cards_outer) < top(app->result_label));
    QCOMPARE(top(boxes[0]), 12);
    QCOMPARE(boxes[0]->x(), 15);
    // The 30 is the 15 pixel margin on the left plus the same on the right.
    QCOMPARE(boxes[0]->width(), app->body->width() - 30);
    QVERIFY(!app->result_label->font().italic());
    QCOMPARE(app->result_label->font().pointSize(), 15);
}

void TestTestTab::page_follows_viewport_width()
{
    Window w;
    MainApp *app = w.app;
    QCOMPARE(app->body->width(), app->_tab1_canvas->viewport()->width());
    QCOMPARE(app->_tab1_canvas->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // As tall as its content, shorter than the view while little is shown.
    QCOMPARE(app->body->height(), app->body->sizeHint().height());
    QVERIFY(app->body->height() < app->_tab1_canvas->viewport()->height());
    type_count(app, QStringLiteral("20"));
    // Called directly to fill the preview without a run. Twenty fields plus twenty cards make the
    // page taller than the view.
    app->_build_cards(app->ip_vars());
    QCOMPARE(app->body->height(), app->body->sizeHint().height());
    QVERIFY(app->body->height() > app->_tab1_canvas->viewport()->height());
    // The scroll range is just the hidden part: a page of 1500 pixels in a view of 600 would give
    // a maximum of 900.
    QCOMPARE(app->_tab1_canvas->verticalScrollBar()->maximum(),
             app->body->height() - app->_tab1_canvas->viewport()->height());
    w.window.resize(1400, 900);
    QTRY_COMPARE(app->body->width(), app->_tab1_canvas->viewport()->width());
    // Equal widths alone would also hold at the old size. This proves the page really grew, with
    // 100 pixels of slack for margins and the scroll bar.
    QVERIFY(app->body->width() > 1300);
    w.window.resize(820, 660);
    QTRY_COMPARE(app->body->width(), app->_tab1_canvas->viewport()->width());
}

void TestTestTab::scroll_units_step_and_clamp()
{
    Window w(QSize(980, 660));
    MainApp *app = w.app;
    type_count(app, QStringLiteral("20"));
    app->_build_cards(app->ip_vars());
    QScrollBar *bar = app->_tab1_canvas->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    // One unit is a tenth of the visible height, rounded down by integer division: 605 pixels give
    // 60.
    const int unit = app->_tab1_canvas->viewport()->height() / 10;
    QCOMPARE(bar->value(), 0);
    app->_scroll_tab1_units(1);
    QCOMPARE(bar->value(), unit);
    // Steps are relative to the current position: 1 + 2 = 3 units, then one back leaves 2.
    app->_scroll_tab1_units(2);
    QCOMPARE(bar->value(), 3 * unit);
    app->_scroll_tab1_units(-1);
    QCOMPARE(bar->value(), 2 * unit);
    // Far more than the 2 units available, so the bar must stop at 0. The jump of 1000 tests the
    // other end in the same way.
    app->_scroll_tab1_units(-50);
    QCOMPARE(bar->value(), 0);
    app->_scroll_tab1_units(1000);
    QCOMPARE(bar->value(), bar->maximum());
    app->_scroll_tab1_units(0);
    QCOMPARE(bar->value(), bar->maximum());

    // A page that fits does not move.
    type_count(app, QStringLiteral("1"));
    app->_build_cards({});
    w.window.resize(980, 1400);
    // The range shrinks only once the resize and the new layout have been processed, so the check
    // polls.
    QTRY_COMPARE(bar->maximum(), 0);
    app->_scroll_tab1_units(3);
    QCOMPARE(bar->value(), 0);
}

void TestTestTab::wheel_over_the_form_scrolls_the_page()
{
    Window w(QSize(980, 660));
    MainApp *app = w.app;
    type_count(app, QStringLiteral("20"));
    app->_build_cards(app->ip_vars());
    QScrollBar *bar = app->_tab1_canvas->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    const int unit = app->_tab1_canvas->viewport()->height() / 10;
    // Sends a wheel event straight to the target, with delta as the vertical angle. A standard
    // wheel notch is 120, and negative values scroll down. sendEvent returns after delivery, so
    // the bar can be read immediately.
    auto wheel = [](QWidget *target, int delta) {
        const QPointF pos(4, 4);
        QWheelEvent ev(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &ev);
    };
    // Over the count spin box the wheel moves the page, never the count.
    wheel(app->_spin, -240);
    // -240 is two notches down from the top, hence two units.
    QCOMPARE(bar->value(), 2 * unit);
    QCOMPARE(app->_spin->text(), QStringLiteral("20"));
    QCOMPARE(app->ip_entries_w.size(), 20);
    // Over an address field and over a table row as well.
    wheel(app->ip_entries_w.at(4), 120);
    // One notch up takes the bar from two units back to one.
    QCOMPARE(bar->value(), unit);
    // Just short of a full notch: 119 / 120 truncates to 0, so the page stays where it is.
    wheel(app->status_view->viewport(), -119);
    QCOMPARE(bar->value(), unit);
    // A thousand notches in a single event must stop at the end of the range.
    wheel(app->result_label, -120 * 1000);
    QCOMPARE(bar->value(), bar->maximum());
}

// Provides main() with a QApplication, which widgets need. The moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestTestTab)
#include "test_test_tab.moc"
