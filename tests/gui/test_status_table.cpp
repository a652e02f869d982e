// SPDX-License-Identifier: GPL-3.0-or-later

// The live status table: rows, colours, updates, rebuilds, what a change
// repaints, what a screen reader gets, and the page's scroll range around it.
#include <QAccessible>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <algorithm>

#include "gui/palette.h"
#include "gui/tones.h"
#include "gui/widgets/ui_kit.h"
#include "settle.h"
#include "setup_fixture.h"
#include "setup_parts.h"
#include "status_table_cells.h"

using namespace orvalis;
using namespace orvalis::test;
using M = StatusTableModel;

namespace {

QStringList addresses(int n)
{
    QStringList out;
    for (int i = 1; i <= n; ++i)
        out << QStringLiteral("127.0.0.%1").arg(i);
    return out;
}

QImage shown(const SetupPage &app)
{
    QCoreApplication::processEvents();
    return setup_parts(app).status_view()->viewport()->grab().toImage();
}

// The colour of the row's own padding and of each text cell next to its
// text (its right end), as the row is on screen.
QStringList shown_backgrounds(const SetupPage &app, const QString &address)
{
    const QImage img = shown(app);
    const StatusTableView *v = setup_parts(app).status_view();
    const int row = table_row(app, address);
    const QRect first = v->visualRect(model_of(app)->index(row, 0));
    const int y = first.center().y();
    QStringList out{img.pixelColor(1, first.top() + 2).name()};
    for (int c = 0; c < M::timeline; ++c)
        out << img.pixelColor(v->visualRect(model_of(app)->index(row, c)).right() - 2, y).name();
    return out;
}

int distance(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue());
}

// The colour the cell's text is drawn in, of the table's text colours: the
// one nearest to the pixel that stands out most from the row's background.
QString ink_of(const SetupPage &app, const QString &address, int column)
{
    const QImage img = shown(app);
    const int row = table_row(app, address);
    // Within the row's background, without the gaps above and below.
    const QRect cell = setup_parts(app)
                           .status_view()
                           ->visualRect(model_of(app)->index(row, column))
                           .adjusted(0, 1, 0, -1);
    const QColor bg(row_background(
        model_of(app)->data(model_of(app)->index(row, column), M::RowToneRole).value<Tone>()));
    QColor most = bg;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            if (distance(img.pixelColor(x, y), bg) > distance(most, bg))
                most = img.pixelColor(x, y);
    QString nearest;
    for (const QString &c : {LIGHT_TEXT, C_OK, C_ERR, C_MUTED, C_WARN, C_INFO})
        if (nearest.isEmpty() || distance(most, QColor(c)) < distance(most, QColor(nearest)))
            nearest = c;
    return nearest;
}

StatusRowLook look(const QString &status, Tone tone, qint64 total, qint64 failed,
                   const QString &last, const QString &remaining)
{
    return StatusRowLook{status, tone, total, failed, last, remaining};
}

} // namespace

class TestStatusTable : public QObject {
    Q_OBJECT
private slots:
    void three_addresses_build_header_and_rows();
    void rows_are_drawn_as_bands_with_gaps();
    void row_colour_follows_status_tone();
    void update_shows_counts_and_texts();
    void unknown_address_changes_nothing();
    void updates_repaint_only_what_changed();
    void second_build_replaces_the_first();
    void screen_readers_get_a_table();
    void keyboard_goes_from_cell_to_cell();
    void scroll_range_reaches_the_verdict();
};

void TestStatusTable::three_addresses_build_header_and_rows()
{
    Page w;
    SetupPage *app = w.app;
    const QStringList addresses{QStringLiteral("127.0.0.1"), QStringLiteral("localhost"),
                                QStringLiteral("::1")};
    w.table.build(addresses);

    QVERIFY(!setup_parts(app).preview->findChild<QLabel *>(QStringLiteral("rows_placeholder")));
    StatusTableView *v = setup_parts(app).status_view();
    QVERIFY(v && v->isVisible() && v->parentWidget() == setup_parts(app).preview);
    QHeaderView *header = v->horizontalHeader();
    QVERIFY(header->isVisible());
    QStringList captions;
    for (int c = 0; c < header->count(); ++c)
        captions << header->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(captions,
             (QStringList{QStringLiteral("IP"), QStringLiteral("Stato"), QStringLiteral("Ping"),
                          QStringLiteral("Falliti"), QStringLiteral("Ultimo ping"),
                          QStringLiteral("Tempo rimanente"), QStringLiteral("Andamento")}));
    const QImage hdr = header->grab().toImage();
    QCOMPARE(hdr.pixelColor(1, 1).name(), HDR_BG);
    // Every caption, "Andamento" too, on HDR_BG to its section's end.
    for (int c = 0; c < header->count(); ++c)
        QCOMPARE(hdr.pixelColor(header->sectionViewportPosition(c) + header->sectionSize(c) - 2, 1)
                     .name(),
                 HDR_BG);

    QCOMPARE(table_addresses(*app), addresses); // entry order
    int last_y = -1;
    for (const QString &address : addresses) {
        QCOMPARE(row_texts(*app, address),
                 (QStringList{address, QStringLiteral("Attesa…"), QStringLiteral("0"),
                              QStringLiteral("0"), QStringLiteral("--"), QStringLiteral("--:--")}));
        QCOMPARE(shown_backgrounds(*app, address), QStringList(7, ROW_BG));
        const int y = v->visualRect(model_of(*app)->index(table_row(*app, address), 0)).y();
        QVERIFY(y > last_y); // top to bottom
        last_y = y;
    }
    // Header captions line up with the cells below them: the header's
    // sections are the view's columns.
    for (int c = 0; c < M::column_count; ++c) {
        const QRect cell = v->visualRect(model_of(*app)->index(0, c));
        QCOMPARE(header->sectionViewportPosition(c), cell.x());
        QCOMPARE(header->sectionSize(c), cell.width());
    }
    // Column widths: characters of Courier 9 and the cell's inset, the first
    // with the row's padding; "Ultimo ping" and "Falliti" get one space more
    // than their caption.
    const int zero = char_width(courier(9), 1);
    const QList<int> chars{20, 10, 7, 8, 12, 16};
    for (int c = 0; c < M::timeline; ++c)
        QCOMPARE(header->sectionSize(c), zero * chars[c] + 10 + (c == 0 ? 4 : 0));
    // The strip takes the rest of the width, up to the row's padding, and
    // the timeline's caption starts where its drawing does.
    const QRect strip = v->strip_rect(0);
    QCOMPARE(strip.x(), header->sectionViewportPosition(M::timeline));
    QCOMPARE(strip.right(), v->viewport()->width() - 1 - 4);
    QVERIFY(strip.width() > 200);
    QCOMPARE(v->strip_area(0).left(), strip.left() + 5);
    int ink = -1;
    for (int x = header->sectionViewportPosition(M::timeline); x < hdr.width() && ink < 0; ++x)
        for (int y = 0; y < hdr.height() && ink < 0; ++y)
            if (hdr.pixelColor(x, y).name() != HDR_BG)
                ink = x;
    // (its first glyph's edge may blend into the pixel before)
    QVERIFY2(ink >= v->strip_area(0).left() - 1 && ink < v->strip_area(0).left() + zero,
             qPrintable(QString::number(ink)));
    // The table is as tall as its header and rows: it never scrolls itself.
    QCOMPARE(v->height(), header->height() + 3 * v->rowHeight(0));
    QCOMPARE(v->verticalScrollBar()->maximum(), 0);
}

void TestStatusTable::rows_are_drawn_as_bands_with_gaps()
{
    Page w;
    SetupPage *app = w.app;
    w.table.build(addresses(2));
    w.table.model().set_row(QStringLiteral("127.0.0.2"),
                            look(QStringLiteral("DOWN"), Tone::failed, 1, 1,
                                 QStringLiteral("10:00:00"), QStringLiteral("04:59")));
    const QImage img = shown(*app);
    const StatusTableView *v = setup_parts(app).status_view();
    // Each row: one pixel of the page above and below, its background
    // between, as tall as Courier 9 (plain or bold) and its padding of 4.
    const int h = std::max({QFontMetrics(courier(9)).height(),
                            QFontMetrics(courier(9, true)).height(), 14})
                  + 8;
    QCOMPARE(v->rowHeight(0), h + 2);
    QCOMPARE(v->horizontalHeader()->height(), QFontMetrics(courier(9, true)).height() + 8);
    QStringList column;
    for (int y = 0; y < 2 * (h + 2); ++y)
        column << img.pixelColor(2, y).name();
    QStringList expected{BG};
    expected << QStringList(h, ROW_BG) << BG << BG << QStringList(h, ROW_DOWN) << BG;
    QCOMPARE(column, expected);
    // The strip fills the row's padded height; its drawing two pixels less
    // above and below.
    QCOMPARE(v->strip_rect(1).height(), h - 8);
    QCOMPARE(v->strip_area(1).height(), h - 12);
    QCOMPARE(v->strip_rect(1).top(), v->rowViewportPosition(1) + 1 + 4);
}

void TestStatusTable::row_colour_follows_status_tone()
{
    Page w;
    SetupPage *app = w.app;
    w.table.build(addresses(3));
    for (const Tone tone : {Tone::ok, Tone::failed, Tone::waiting, Tone::plain}) {
        // From a coloured row too, so that the way back to neutral is covered.
        w.table.model().set_row(QStringLiteral("127.0.0.2"),
                                look(QStringLiteral("DOWN"), Tone::failed, 1, 1,
                                     QStringLiteral("10:00:00"), QStringLiteral("04:59")));
        w.table.model().set_row(QStringLiteral("127.0.0.2"),
                                look(QStringLiteral("X"), tone, 2, 1, QStringLiteral("10:00:01"),
                                     QStringLiteral("04:58")));
        QCOMPARE(shown_backgrounds(*app, QStringLiteral("127.0.0.2")),
                 QStringList(7, row_background(tone)));
        // The strip's cell too, where no result stands.
        const QImage img = shown(*app);
        QCOMPARE(img.pixelColor(setup_parts(app).status_view()->strip_area(1).center()).name(),
                 row_background(tone));
        // The neighbours are untouched.
        QCOMPARE(shown_backgrounds(*app, QStringLiteral("127.0.0.1")), QStringList(7, ROW_BG));
        QCOMPARE(shown_backgrounds(*app, QStringLiteral("127.0.0.3")), QStringList(7, ROW_BG));
    }
}

void TestStatusTable::update_shows_counts_and_texts()
{
    Page w;
    SetupPage *app = w.app;
    w.table.build(addresses(2));
    const QString address = QStringLiteral("127.0.0.1");
    w.table.model().set_row(address, look(QStringLiteral("OK"), Tone::ok, 120, 3,
                                          QStringLiteral("12:34:56"), QStringLiteral("02:15")));
    QCOMPARE(
        row_texts(*app, address),
        (QStringList{QStringLiteral("127.0.0.1"), QStringLiteral("OK"), QStringLiteral("120"),
                     QStringLiteral("3"), QStringLiteral("12:34:56"), QStringLiteral("02:15")}));
    // Status takes the call's colour, the other cells keep theirs, and each
    // cell is drawn in its colour.
    const QStringList colors{
        QStringLiteral("#ecf0f1"), C_OK, QStringLiteral("#ecf0f1"), C_ERR, C_MUTED, C_WARN};
    QCOMPARE(row_colors(*app, address), colors);
    for (int c = 0; c < M::timeline; ++c)
        QCOMPARE(ink_of(*app, address, c), colors[c]);
    // The status in bold Courier, the others in plain.
    QCOMPARE(row_texts(*app, address, M::BoldRole),
             (QStringList{"false", "true", "false", "false", "false", "false"}));
    // Large counts are written without separators.
    w.table.model().set_row(address, look(QStringLiteral("OK"), Tone::ok, 1234567, 0,
                                          QStringLiteral("12:34:57"), QStringLiteral("FINE")));
    QCOMPARE(cell_text(*app, address, M::total), QStringLiteral("1234567"));
    QCOMPARE(cell_text(*app, address, M::remaining), QStringLiteral("FINE"));
}

void TestStatusTable::unknown_address_changes_nothing()
{
    Page w;
    SetupPage *app = w.app;
    w.table.build(addresses(3));
    QMap<QString, QStringList> before;
    for (const QString &address : addresses(3))
        before[address] = row_texts(*app, address) + shown_backgrounds(*app, address);
    QSignalSpy changed(&w.table.model(), &QAbstractItemModel::dataChanged);
    w.table.model().set_row(QStringLiteral("10.9.9.9"),
                            look(QStringLiteral("DOWN"), Tone::failed, 5, 5,
                                 QStringLiteral("10:00:00"), QStringLiteral("00:01")));
    w.table.add_to_timeline(QStringLiteral("10.9.9.9"), 1, false);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(table_addresses(*app), addresses(3));
    for (const QString &address : addresses(3))
        QCOMPARE(row_texts(*app, address) + shown_backgrounds(*app, address), before[address]);
}

void TestStatusTable::updates_repaint_only_what_changed()
{
    Page w;
    SetupPage *app = w.app;
    w.table.build(addresses(3));
    const QString address = QStringLiteral("127.0.0.2");
    const auto cells = [&](int first, int last) {
        const int row = table_row(*app, address);
        return setup_parts(app)
            .status_view()
            ->visualRect(model_of(*app)->index(row, first))
            .united(setup_parts(app).status_view()->visualRect(model_of(*app)->index(row, last)));
    };
    w.table.model().set_row(address, look(QStringLiteral("OK"), Tone::ok, 1, 0,
                                          QStringLiteral("10:00:00"), QStringLiteral("04:59")));
    // The first paint of the table and its update are over, however long
    // they took.
    QVERIFY(orvalis::testing::settle(setup_parts(app).status_view()));
    orvalis::test::PaintSpy spy(setup_parts(app).status_view()->viewport());
    // A repeat paints nothing.
    w.table.model().set_row(address, look(QStringLiteral("OK"), Tone::ok, 1, 0,
                                          QStringLiteral("10:00:00"), QStringLiteral("04:59")));
    QVERIFY(orvalis::testing::settle(setup_parts(app).status_view()));
    QVERIFY(spy.painted.isEmpty());
    // The next probe: its counter and times, not the strip nor the address.
    w.table.model().set_row(address, look(QStringLiteral("OK"), Tone::ok, 2, 0,
                                          QStringLiteral("10:00:01"), QStringLiteral("04:58")));
    QVERIFY(orvalis::testing::settle(setup_parts(app).status_view()));
    QVERIFY(!spy.painted.isEmpty());
    QVERIFY(cells(M::total, M::remaining).contains(spy.painted.boundingRect()));
    // A new colour: the whole row, and only it.
    spy.painted = {};
    w.table.model().set_row(address, look(QStringLiteral("DOWN"), Tone::failed, 3, 1,
                                          QStringLiteral("10:00:02"), QStringLiteral("04:57")));
    QVERIFY(orvalis::testing::settle(setup_parts(app).status_view()));
    QCOMPARE(spy.painted.boundingRect(), cells(M::address, M::timeline));
}

void TestStatusTable::second_build_replaces_the_first()
{
    Page w;
    SetupPage *app = w.app;
    w.table.build(addresses(4));
    const int rows_of_four = setup_parts(app).status_view()->height();
    w.table.model().set_row(QStringLiteral("127.0.0.1"),
                            look(QStringLiteral("OK"), Tone::ok, 1, 0, QStringLiteral("10:00:00"),
                                 QStringLiteral("00:01")));
    w.table.build({QStringLiteral("127.0.0.9")});
    QCOMPARE(table_addresses(*app), QStringList{QStringLiteral("127.0.0.9")});
    // The table alone: nothing else is left in the group, and it is as tall
    // as its one row.
    QCOMPARE(
        setup_parts(app).preview->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly),
        (QList<QWidget *>{setup_parts(app).status_view()}));
    QCOMPARE(setup_parts(app).status_view()->height(),
             rows_of_four - 3 * setup_parts(app).status_view()->rowHeight(0));
    w.table.model().set_row(QStringLiteral("127.0.0.1"),
                            look(QStringLiteral("OK"), Tone::ok, 1, 0, QStringLiteral("10:00:00"),
                                 QStringLiteral("00:01")));
    QCOMPARE(table_addresses(*app).size(), 1);
    QCOMPARE(cell_text(*app, QStringLiteral("127.0.0.9"), M::status), QStringLiteral("Attesa…"));
    QCOMPARE(shown_backgrounds(*app, QStringLiteral("127.0.0.9")), QStringList(7, ROW_BG));
}

void TestStatusTable::screen_readers_get_a_table()
{
    Page w;
    SetupPage *app = w.app;
    const QStringList addresses{QStringLiteral("127.0.0.1"), QStringLiteral("::1")};
    w.table.build(addresses, 600.0);
    w.table.model().set_row(addresses[1],
                            look(QStringLiteral("DOWN"), Tone::failed, 4, 2,
                                 QStringLiteral("10:00:03"), QStringLiteral("09:56")));
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(
        setup_parts(app).status_view());
    QVERIFY(table);
    QCOMPARE(table->role(), QAccessible::Table);
    QCOMPARE(table->text(QAccessible::Name), QStringLiteral("Anteprima in tempo reale"));
    QAccessibleTableInterface *t = table->tableInterface();
    QVERIFY(t);
    QCOMPARE(t->rowCount(), 2);
    QCOMPARE(t->columnCount(), 7);
    QStringList headers;
    for (int c = 0; c < 7; ++c)
        headers << t->columnDescription(c);
    QCOMPARE(headers,
             (QStringList{QStringLiteral("IP"), QStringLiteral("Stato"), QStringLiteral("Ping"),
                          QStringLiteral("Falliti"), QStringLiteral("Ultimo ping"),
                          QStringLiteral("Tempo rimanente"), QStringLiteral("Andamento")}));
    QStringList row;
    for (int c = 0; c < 7; ++c)
        row << t->cellAt(1, c)->text(QAccessible::Name);
    QCOMPARE(row, (QStringList{QStringLiteral("::1"), QStringLiteral("DOWN"), QStringLiteral("4"),
                               QStringLiteral("2"), QStringLiteral("10:00:03"),
                               QStringLiteral("09:56"), QStringLiteral("0 interruzioni")}));
    QAccessibleInterface *status = t->cellAt(1, M::status);
    QCOMPARE(status->text(QAccessible::Description), QStringLiteral("Stato di ::1"));
    const QList<QAccessibleInterface *> above = status->tableCellInterface()->columnHeaderCells();
    QCOMPARE(above.size(), 1);
    const QString caption = above[0]->text(QAccessible::Name);
    // Qt makes these for the caller without registering them: ours to free,
    // which only its registry may do.
    for (QAccessibleInterface *cell : above)
        QAccessible::deleteAccessibleInterface(QAccessible::registerAccessibleInterface(cell));
    QCOMPARE(caption, QStringLiteral("Stato"));
    QCOMPARE(t->cellAt(0, M::timeline)->text(QAccessible::Description),
             QStringLiteral("Andamento di 127.0.0.1"));
}

void TestStatusTable::keyboard_goes_from_cell_to_cell()
{
    Page w(QSize(980, 482));
    SetupPage *app = w.app;
    setup_parts(app).count->setValue(20);
    refresh_fields(*app);
    w.table.build(addresses(20));
    w.table.model().set_row(QStringLiteral("127.0.0.1"),
                            look(QStringLiteral("DOWN"), Tone::failed, 4, 2,
                                 QStringLiteral("10:00:03"), QStringLiteral("09:56")));
    w.table.add_to_timeline(QStringLiteral("127.0.0.1"), 1.0, false);
    StatusTableView *v = setup_parts(app).status_view();
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(v);
    auto on = [&] {
        return table->focusChild() ? table->focusChild()->text(QAccessible::Name) : QString();
    };
    // The ring's place on the band of the keyboard's cell: its left edge.
    auto ring_at = [&](int row, int column) {
        const QRect band = v->visualRect(model_of(*app)->index(row, column));
        QCoreApplication::processEvents();
        return v->viewport()->grab().toImage().pixelColor(band.left(), band.center().y()).name();
    };

    w.page.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.page));
    QCOMPARE(ring_at(0, 0),
             row_background(
                 model_of(*app)->data(model_of(*app)->index(0, 0), M::RowToneRole).value<Tone>()));
    // Tab comes in after the start button (pause and stop are off) on the
    // first cell.
    setup_parts(app).start->setFocus(Qt::TabFocusReason);
    QTest::keyClick(setup_parts(app).start, Qt::Key_Tab);
    QTRY_VERIFY(v->hasFocus());
    QCOMPARE(on(), QStringLiteral("127.0.0.1"));
    QCOMPARE(ring_at(0, 0), C_INFO);
    QTest::keyClick(v, Qt::Key_Right);
    QCOMPARE(on(), QStringLiteral("DOWN"));
    QTest::keyClick(v, Qt::Key_End);
    QVERIFY2(on().startsWith(QStringLiteral("1 interruzione")), qPrintable(on()));
    QCOMPARE(ring_at(0, M::timeline), C_INFO);

    // The last row is out of view until the keyboard gets there.
    QWidget *shown = setup_parts(app).canvas->viewport();
    auto last_bottom = [&] {
        const QRect last = v->visualRect(model_of(*app)->index(19, 0));
        return v->viewport()->mapTo(shown, last.bottomLeft()).y();
    };
    QVERIFY(last_bottom() > shown->height());
    QTest::keyClick(v, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(on(), QStringLiteral("0 interruzioni"));
    QVERIFY2(last_bottom() <= shown->height(), qPrintable(QString::number(last_bottom())));

    // Tab goes on out of the table, and the ring with it.
    QTest::keyClick(v, Qt::Key_Tab);
    QTRY_VERIFY(!v->hasFocus());
    QVERIFY(ring_at(19, M::timeline) != C_INFO);
}

void TestStatusTable::scroll_range_reaches_the_verdict()
{
    Page w(QSize(980, 482));
    SetupPage *app = w.app;
    setup_parts(app).count->findChild<QLineEdit *>()->setText(QStringLiteral("20"));
    refresh_fields(*app);
    w.table.build(addresses(20));
    setup_parts(app).verdict->setText(QStringLiteral("Connessione OK"));
    QVERIFY(orvalis::testing::settle(app));

    QScrollBar *bar = setup_parts(app).canvas->verticalScrollBar();
    const int viewport_h = setup_parts(app).canvas->viewport()->height();
    const int verdict_bottom =
        setup_parts(app)
            .verdict->mapTo(setup_parts(app).body, QPoint(0, setup_parts(app).verdict->height()))
            .y();
    QVERIFY(verdict_bottom > viewport_h);
    QVERIFY2(bar->maximum() + viewport_h >= verdict_bottom,
             qPrintable(QStringLiteral("range %1 + %2 < %3")
                            .arg(bar->maximum())
                            .arg(viewport_h)
                            .arg(verdict_bottom)));
    // At the end of the range the verdict is in view.
    bar->setValue(bar->maximum());
    const int shown_bottom = setup_parts(app)
                                 .verdict
                                 ->mapTo(setup_parts(app).canvas->viewport(),
                                         QPoint(0, setup_parts(app).verdict->height()))
                                 .y();
    QVERIFY(shown_bottom <= viewport_h);
    QVERIFY(shown_bottom > 0);
}

QTEST_MAIN(TestStatusTable)
#include "test_status_table.moc"
