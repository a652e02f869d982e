// SPDX-License-Identifier: GPL-3.0-or-later

// The timeline strip of a live table row: its pixel columns at known
// moments, the marker, following the column's width, repainting only what
// changed, the tooltip, the accessible texts, and the strips of the table.
#include <QAccessible>
#include <QGroupBox>
#include <QHelpEvent>
#include <QPaintEvent>
#include <QTest>
#include <QToolTip>

#include <cmath>
#include <memory>
#include <vector>

#include "core/run/status_table_model.h"
#include "core/run/timeline.h"
#include "gui/palette.h"
#include "gui/widgets/status_table_view.h"
#include "gui/widgets/timeline_strip.h"
#include "settle.h"
#include "setup_fixture.h"
#include "setup_parts.h"
#include "status_table_cells.h"

using namespace orvalis;

namespace {

// Second 0 of the timelines that Host builds. Expected clock texts count from it: second 100 is
// 09:31:40, second 10 is 09:30:10.
QDateTime t0() { return QDateTime(QDate(2025, 3, 5), QTime(9, 30, 0)); }

// It lies on both sides, so a strip is 2 * 5 pixels wider than its drawing: 2058 for 2048 columns.
constexpr int MARGIN_X = 5; // the drawing's inset in its strip

// One probe of a scenario: its moment in seconds after t0() and whether it succeeded.
struct Probe {
    double sec;
    bool ok;
};

// A table of one row, waiting (ROW_BG), its strip's drawing area
// `columns` pixels wide.
struct Host {
    // Shared with the model, so a test can write to the timeline directly and the model reads the
    // same one.
    std::shared_ptr<RunTimeline> t;
    StatusTableModel model;
    // Declared after the model it points to, so it is built after it and destroyed before it.
    StatusTableView view{&model};

    // An infinite duration gives an open axis, which starts short and doubles as the run goes on.
    explicit Host(double duration_sec, int columns = RunTimeline::BUCKETS)
        : t(std::make_shared<RunTimeline>(1, duration_sec, t0()))
    {
        model.reset({QStringLiteral("127.0.0.1")}, t);
        view.resize(1400, view.sizeHint().height());
        view.show();
        if (!QTest::qWaitForWindowExposed(&view))
            qWarning("table not exposed");
        // Only now, with the table shown, can the drawing area be measured, and resize_to() starts
        // from that measure.
        resize_to(columns);
    }
    // Widens or narrows the whole table by what the drawing lacks or has in excess: from 1024 to
    // 2048 columns the view grows by 1024. This relies on the strip's column taking all of the
    // change.
    void resize_to(int columns)
    {
        view.resize(view.width() + columns - area().width(), view.height());
        QCoreApplication::processEvents();
    }
    QRect strip() const { return view.strip_rect(0); }
    QRect area() const { return view.strip_area(0); }
    // The timeline records the probe and returns what changed. Handing that change to the model is
    // what gets row 0 repainted, so both steps are needed.
    void probe(double sec, bool ok) { model.show_timeline_change(0, t->add_probe(0, sec, ok)); }
    void now(double sec) { model.show_timeline_now(t->set_now(sec)); }
    // The colour shown in drawing column `x`, as the row is on screen.
    QString color_at(int x)
    {
        // Pending layout and paint events go first, so that the area and the image belong to the
        // same state.
        QCoreApplication::processEvents();
        const QImage img = view.viewport()->grab().toImage();
        // The area is in viewport coordinates, hence the grab of the viewport and not of the view
        // with its header. name() gives "#rrggbb", comparable with the palette's strings.
        return img.pixelColor(area().left() + x, area().center().y()).name();
    }
};

} // namespace

// Lets QTest carry the probes through a data column. The macro specialises a Qt template, so it
// must stand outside the anonymous namespace.
Q_DECLARE_METATYPE(std::vector<Probe>)

class TestTimelineStrip : public QObject {
    Q_OBJECT
private slots:
    void columns_at_known_moments_data()
    {
        // 1 024 s over 1 024 columns: one second a column.
        QTest::addColumn<std::vector<Probe>>("probes");
        QTest::addColumn<double>("now");
        QTest::addColumn<bool>("finished");
        QTest::addColumn<QList<int>>("columns");
        QTest::addColumn<QStringList>("colors");
        // The failure at 20 and the success at 20.5 fall in the same column, 20, which must show
        // the failure.
        const std::vector<Probe> probes{{10, true}, {20, false}, {20.5, true}, {22, true}};
        const QString marker = QStringLiteral("#ecf0f1");
        // Column 21 has no probe of its own: the success at 20.5 reaches into it. A success does
        // not last until the next probe, though: 11 and 25 are background again.
        QTest::newRow("running") << probes << 30.0 << false
                                 << QList<int>{0, 10, 11, 20, 21, 22, 25, 30, 31, 500}
                                 << QStringList{ROW_BG, C_OK,   ROW_BG, C_ERR,  C_OK,
                                                C_OK,   ROW_BG, marker, ROW_BG, ROW_BG};
        // Column 30, where the marker stood while running, must be background.
        QTest::newRow("finished: no marker") << probes << 30.0 << true << QList<int>{10, 20, 21, 30}
                                             << QStringList{C_OK, C_ERR, C_OK, ROW_BG};
        QTest::newRow("nothing yet")
            << std::vector<Probe>{} << 0.0 << false << QList<int>{0, 1, 512}
            << QStringList{marker, ROW_BG, ROW_BG};
        // The failure at 99.5 also fills column 100, which has no probe, and ends in column 101
        // with the success there.
        QTest::newRow("failure standing until the next probe")
            << std::vector<Probe>{{99.5, false}, {101, true}} << 120.0 << false
            << QList<int>{98, 99, 100, 101, 102} << QStringList{ROW_BG, C_ERR, C_ERR, C_OK, ROW_BG};
    }
    void columns_at_known_moments()
    {
        QFETCH(std::vector<Probe>, probes);
        QFETCH(double, now);
        QFETCH(bool, finished);
        QFETCH(QList<int>, columns);
        QFETCH(QStringList, colors);
        Host h(1024.0);
        for (const Probe &p : probes)
            h.probe(p.sec, p.ok);
        h.now(now);
        if (finished) {
            // finish() is called on the timeline itself, past the model, so the view is told
            // separately. The change spans the first bucket to the last, and row -1 names no
            // single row.
            h.t->finish(now);
            h.view.show_timeline_change(-1, TimelineChange{0, RunTimeline::BUCKETS - 1, true});
        }
        QStringList shown;
        for (int x : columns)
            shown << h.color_at(x);
        // Compared as whole lists, so that a failure reports the index of the first wrong column.
        QCOMPARE(shown, colors);
        // A negative column means that no marker is drawn.
        QCOMPARE(h.view.now_column() >= 0, !finished);
    }

    void columns_follow_the_width()
    {
        Host h(1024.0);
        h.probe(10, true);
        h.probe(11, false);
        h.now(40);
        // Bucket b fills columns 2b and 2b + 1: the success of bucket 10 is in 20 and 21, the
        // failure of bucket 11 in 22 and 23, the marker of second 40 at 80. Column 24 stays
        // background: a failure with no probe after it is not stretched up to the marker.
        h.resize_to(2048); // two columns a bucket
        QTRY_COMPARE(h.strip().width(), 2048 + 2 * MARGIN_X);
        QCOMPARE(
            (QStringList{h.color_at(19), h.color_at(20), h.color_at(21), h.color_at(22),
                         h.color_at(23), h.color_at(24), h.color_at(80)}),
            (QStringList{ROW_BG, C_OK, C_OK, C_ERR, C_ERR, ROW_BG, QStringLiteral("#ecf0f1")}));
        // Column 5 now holds buckets 10 and 11, a success and a failure, and the failure wins. The
        // marker is at 40 / 2 = 20.
        h.resize_to(512); // two buckets a column
        QTRY_COMPARE(h.strip().width(), 512 + 2 * MARGIN_X);
        QCOMPARE((QStringList{h.color_at(4), h.color_at(5), h.color_at(6), h.color_at(20)}),
                 (QStringList{ROW_BG, C_ERR, ROW_BG, QStringLiteral("#ecf0f1")}));
        // Takes a viewport x, not a drawing column, and returns a half-open range: buckets 10 and
        // 11.
        QCOMPARE(h.view.buckets_at(h.area().left() + 5), std::make_pair(10, 12));
    }

    void only_changed_columns_are_painted()
    {
        Host h(1024.0);
        h.now(100);
        QVERIFY(orvalis::testing::settle(&h.view)); // the first paint and its update are over
        orvalis::test::PaintSpy spy(h.view.viewport());
        // The bound of 4 leaves one pixel over those three columns.
        h.probe(50, true); // one second: its column and one either side at most
        QVERIFY(orvalis::testing::settle(&h.view));
        QVERIFY(!spy.painted.isEmpty());
        QVERIFY2(spy.painted.boundingRect().width() <= 4,
                 qPrintable(QString::number(spy.painted.boundingRect().width())));
        // The spy adds up what is painted, so it is emptied before the next step is measured.
        spy.painted = {};
        h.now(101); // the marker moves by one column
        QVERIFY(orvalis::testing::settle(&h.view));
        // Two columns: 100, where the marker is erased, and 101, where it is drawn.
        QVERIFY(spy.painted.boundingRect().width() <= 2);
        spy.painted = {};
        h.now(101.5); // same column: nothing to paint
        QVERIFY(orvalis::testing::settle(&h.view));
        QVERIFY(spy.painted.isEmpty());
    }

    void open_axis_repaints_all_when_it_folds()
    {
        Host h(std::numeric_limits<double>::infinity());
        // An open axis begins at 64 seconds, so 1024 columns give 16 a second and the failure at
        // 32 lands in column 512.
        QCOMPARE(h.t->axis_seconds(), 64.0);
        h.now(40);
        h.probe(32, false);
        QCOMPARE(h.color_at(512), C_ERR);
        QVERIFY(orvalis::testing::settle(&h.view));
        orvalis::test::PaintSpy spy(h.view.viewport());
        h.now(70); // the axis doubles: every column moves, and only the strip's
        QVERIFY(orvalis::testing::settle(&h.view));
        // Exactly the timeline cell of row 0: a wider rectangle would mean that the row's other
        // cells were painted too.
        QCOMPARE(spy.painted.boundingRect(),
                 h.view.visualRect(h.model.index(0, StatusTableModel::timeline)));
        QVERIFY(spy.painted.boundingRect().contains(h.strip()));
        // On the 128 second axis the failure moves to 32 / 128 * 1024 = 256. Its old column 512
        // now stands for second 64 and is empty; the marker is at 560.
        QCOMPARE(h.color_at(256), C_ERR);
        QCOMPARE(h.color_at(512), ROW_BG);
        QCOMPARE(h.color_at(int(70.0 / 128.0 * 1024)), QStringLiteral("#ecf0f1"));
    }

    void tooltip_tells_range_and_counts()
    {
        Host h(2048.0); // two seconds a column
        h.probe(100.2, false);
        h.probe(101.2, true);
        h.now(110);
        const int left = h.area().left();
        // Column 50 covers seconds 100 to 102, so both probes count, one of them failed.
        QCOMPARE(h.view.timeline_tooltip_at(0, left + 50),
                 QStringLiteral("09:31:40–09:31:42\n1 falliti su 2"));
        // Seconds 104 to 106 are already past at 110, so an empty column still has a tooltip, with
        // zero counts.
        QCOMPARE(h.view.timeline_tooltip_at(0, left + 52),
                 QStringLiteral("09:31:44–09:31:46\n0 falliti su 0"));
        // Column 60 begins at second 120, after now.
        QCOMPARE(h.view.timeline_tooltip_at(0, left + 60), QString()); // not reached yet
        QCOMPARE(h.view.timeline_tooltip_at(0, h.strip().left() + 1), QString()); // in the margin
        QCOMPARE(h.view.timeline_tooltip_at(1, left + 50), QString()); // no such row

        // Through the event the pointer makes.
        QWidget *vp = h.view.viewport();
        const QPoint pos(left + 50, h.strip().center().y());
        QHelpEvent help(QEvent::ToolTip, pos, vp->mapToGlobal(pos));
        QCoreApplication::sendEvent(vp, &help);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QStringLiteral("09:31:40–09:31:42\n1 falliti su 2"));
        // The tooltip is a window of its own and would otherwise stay visible after this test.
        QToolTip::hideText();
    }

    // The strip's cell: its text the gist of the outages, its description
    // what it is, through the table's accessibility too.
    void accessible_texts_give_the_gist()
    {
        Host h(600.0);
        const QModelIndex cell = h.model.index(0, StatusTableModel::timeline);
        QCOMPARE(cell.data(Qt::AccessibleDescriptionRole).toString(),
                 QStringLiteral("Andamento di 127.0.0.1"));
        QCOMPARE(cell.data().toString(), QStringLiteral("0 interruzioni"));
        // Two outages: from 1 to 2, and from 10 to 13.5. The three failures in a row are a single
        // outage, which lasts until the next success, hence 3.5 s and not 2.
        for (const Probe &p : std::vector<Probe>{{0, true},
                                                 {1, false},
                                                 {2, true},
                                                 {10, false},
                                                 {11, false},
                                                 {12, false},
                                                 {13.5, true}})
            h.probe(p.sec, p.ok);
        const QString gist = QStringLiteral("2 interruzioni, la più lunga di 3.5 s dalle 09:30:10");
        QCOMPARE(cell.data().toString(), gist);
        QAccessibleInterface *table = QAccessible::queryAccessibleInterface(&h.view);
        QVERIFY(table && table->tableInterface());
        // Assistive tools reach the cell this way, so the texts are checked here as well as in the
        // model.
        QAccessibleInterface *ai = table->tableInterface()->cellAt(0, StatusTableModel::timeline);
        QVERIFY(ai);
        QCOMPARE(ai->text(QAccessible::Name), gist);
        QCOMPARE(ai->text(QAccessible::Description), QStringLiteral("Andamento di 127.0.0.1"));
    }

    void table_rows_share_one_axis()
    {
        orvalis::test::Page w;
        SetupPage *app = w.app;
        const QStringList addresses{QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2"),
                                    QStringLiteral("127.0.0.3")};
        w.table.build(addresses);
        QVERIFY(w.table.timeline);
        // Read from the timeline because build() was given no duration; the moments below are
        // fractions of it.
        const double axis = w.table.timeline->axis_seconds();
        // The same moment fails on the first two rows, another on the third.
        w.table.add_to_timeline(addresses[0], axis / 2, false);
        w.table.add_to_timeline(addresses[1], axis / 2, false);
        w.table.add_to_timeline(addresses[2], axis / 4, false);
        w.table.add_to_timeline(QStringLiteral("10.9.9.9"), axis / 4,
                                false); // not in the table
        // The marker further on, out of the way.
        w.table.set_now(axis * 0.9);
        StatusTableView *v = setup_parts(app).status_view();
        QCoreApplication::processEvents();

        const QRect first = v->strip_rect(0);
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(v->strip_rect(row).x(), first.x());
            QCOMPARE(v->strip_rect(row).width(), first.width());
        }
        // The strip takes the row's free width, up to its padding.
        QVERIFY(first.width() > 200);
        // QRect::right() is the last pixel inside, hence the - 1; the 4 is the padding.
        QCOMPARE(first.right(), v->viewport()->width() - 1 - 4);

        const QRect area = v->strip_area(0);
        const int mid = area.left() + area.width() / 2;
        const int quarter = area.left() + area.width() / 4;
        QStringList shown;
        const QImage img = v->viewport()->grab().toImage();
        for (const QString &address : addresses) {
            // The row is looked up by address, so the check does not depend on the order of the
            // rows.
            const int y = v->strip_rect(orvalis::test::table_row(*app, address)).center().y();
            shown << img.pixelColor(mid, y).name() << img.pixelColor(quarter, y).name();
        }
        // Pairs of middle and quarter, one pair for each address.
        QCOMPARE(shown, (QStringList{C_ERR, ROW_BG, C_ERR, ROW_BG, ROW_BG, C_ERR}));
        // One probe only: those of the other addresses, the unknown one included, were not added
        // to row 0.
        QCOMPARE(w.table.timeline->counts(0, 0, RunTimeline::BUCKETS).probes, 1);

        // The next table replaces the strips and their timeline.
        const auto old = w.table.timeline;
        // `old` keeps the first timeline alive, so the new one cannot get the same address and
        // pass for it by chance.
        w.table.build(addresses, 600.0);
        QVERIFY(w.table.timeline != old);
        QCOMPARE(w.table.timeline->counts(0, 0, RunTimeline::BUCKETS).probes, 0);
        QCOMPARE(w.table.timeline->axis_seconds(), 600.0);
        // The view fetched before the rebuild is still the one in use, and its table now points to
        // the new timeline.
        QCOMPARE(v->table()->run_timeline(), w.table.timeline.get());
    }
};

// Supplies main() with the application object that widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestTimelineStrip)
#include "test_timeline_strip.moc"
