// SPDX-License-Identifier: GPL-3.0-or-later

// The live status table's model: its rows and cells before the first probe,
// after probes and at the end, the colours in its roles, the captions, the
// changes it announces (one per changed row, none for a repeat), the
// timeline's summary, and Qt's own checks of a table model.
#include <QtTest>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <memory>

#include "core/run/status_table_model.h"
#include "core/run/timeline.h"

using namespace orvalis;
using M = StatusTableModel;

namespace {

// Drives StatusTableModel without a view and checks what it answers by role and what it signals. A
// test resets the model with addresses, usually adds row looks through set_row, and reads back
// whole rows as lists of strings, so that one comparison covers seven cells. For the timeline the
// test and the model share one RunTimeline: the test changes it first, then hands the change it
// returns to the model, which reads its summary from the same object. Signals are recorded by
// spies set up before the calls they count. The fixed start time makes each expected clock text a
// constant, such as 09:30:04 for four seconds in.
QDateTime t0() { return QDateTime(QDate(2025, 3, 5), QTime(9, 30, 0)); }

// The order matters: the tests take an address's position here as its row in the table, so
// ADDRESSES[1] is row 1, the one with a neighbour on both sides.
const QStringList ADDRESSES{QStringLiteral("127.0.0.1"), QStringLiteral("localhost"),
                            QStringLiteral("::1")};

// The name of a tone in a role's value; empty where the role gives none.
QString tone_name(const QVariant &v)
{
    // value<Tone>() on an invalid variant would give a default-constructed Tone, which could pass
    // for a real one. The empty string keeps "no tone" apart.
    if (!v.isValid())
        return {};
    // There is no default case, so a compiler that checks enum switches can point out a tone
    // missing here.
    switch (v.value<Tone>()) {
    case Tone::plain:
        return QStringLiteral("plain");
    case Tone::muted:
        return QStringLiteral("muted");
    case Tone::waiting:
        return QStringLiteral("waiting");
    case Tone::running:
        return QStringLiteral("running");
    case Tone::paused:
        return QStringLiteral("paused");
    case Tone::ok:
        return QStringLiteral("ok");
    case Tone::failed:
        return QStringLiteral("failed");
    }
    // Reached only by a value outside the cases above; no expected list holds "?", so such a tone
    // fails the comparison.
    return QStringLiteral("?");
}

// The tones of a row's cells in `role` (ToneRole or RowToneRole), by name.
QStringList row_tones(const M &m, int row, int role)
{
    QStringList out;
    for (int c = 0; c < M::column_count; ++c)
        out << tone_name(m.data(m.index(row, c), role));
    return out;
}

// Goes through QVariant::toString(), so a bool role reads as "true" or "false" and a role without
// a value as an empty string. That lets the same helper check texts and BoldRole.
QStringList row_texts(const M &m, int row, int role = Qt::DisplayRole)
{
    QStringList out;
    for (int c = 0; c < M::column_count; ++c)
        out << m.data(m.index(row, c), role).toString();
    return out;
}

// A change the model announced: row, first and last column.
struct Change {
    int row;
    int first;
    int last;
    bool operator==(const Change &o) const
    {
        return row == o.row && first == o.first && last == o.last;
    }
};

// QtTest finds this overload through the argument's namespace and prints it when a comparison
// fails. The returned array is allocated by QTest::toString and is QtTest's to delete.
char *toString(const Change &c)
{
    return QTest::toString(
        QStringLiteral("(row %1, columns %2-%3)").arg(c.row).arg(c.first).arg(c.last));
}

// Reads the two corner indexes of each recorded dataChanged signal, in the order they were sent.
// The signal's list of roles is not looked at.
QList<Change> changes(const QSignalSpy &spy)
{
    QList<Change> out;
    for (const QList<QVariant> &args : spy) {
        const auto tl = args.at(0).value<QModelIndex>();
        const auto br = args.at(1).value<QModelIndex>();
        out << Change{tl.row(), tl.column(), br.column()};
        // The extra entry matches no expected change, so a signal spanning rows fails even when
        // its first row and its columns are right.
        if (tl.row() != br.row())
            out << Change{-1, -1, -1}; // never more than one row at once
    }
    return out;
}

StatusRowLook look(const QString &status, Tone tone, qint64 total, qint64 failed,
                   const QString &last, const QString &remaining)
{
    return StatusRowLook{status, tone, total, failed, last, remaining};
}

} // namespace

// The data tables below store these types through Qt's meta-type system. The macro specialises a
// Qt template, so it has to stand outside the namespaces.
Q_DECLARE_METATYPE(StatusRowLook)
Q_DECLARE_METATYPE(QList<Change>)

class TestStatusTableModel : public QObject {
    Q_OBJECT
private slots:
    void passes_qt_model_checks()
    {
        M m;
        // The tester hooks onto the model's signals and repeats its checks as they arrive, so it
        // must exist before the first reset. In this mode a broken rule counts as a test failure,
        // which makes each later call a check in itself.
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // One timeline row for each address: the model and the timeline use the same row numbers.
        auto timeline = std::make_shared<RunTimeline>(3, 600.0, t0());
        m.reset(ADDRESSES, timeline);
        m.set_row(ADDRESSES[1], look("DOWN", Tone::failed, 1, 1, "09:30:01", "09:59"));
        m.set_row(ADDRESSES[0],
                  probe_row(ProbeResult{ADDRESSES[0], true, 1, 0, t0().addSecs(1), 0.5, 599}));
        m.show_timeline_change(2, timeline->add_probe(2, 1, false));
        // The timeline is ended before the model is told, since show_timeline_end() takes no
        // argument and the new state is in the shared timeline.
        timeline->finish(2);
        m.show_timeline_end();
        AddressStats stats;
        stats.total = 1;
        m.set_row(ADDRESSES[2], final_row(stats, t0().addSecs(2)));
        // Shrinking from three rows to one and then to none, with the tester still attached,
        // covers resets that take rows away.
        m.reset({QStringLiteral("127.0.0.9")});
        m.reset({});
        QCOMPARE(m.rowCount(), 0);
    }

    void a_new_table_waits_for_its_first_probes()
    {
        M m;
        QSignalSpy reset(&m, &QAbstractItemModel::modelReset);
        // Four addresses go in and three rows come out, which is also the number of rows the
        // timeline was made for.
        m.reset(ADDRESSES + QStringList{ADDRESSES[0]}, // a repeat is not a second row
                std::make_shared<RunTimeline>(3, 600.0, t0()));
        QCOMPARE(reset.size(), 1);
        QCOMPARE(m.rowCount(), 3);
        QCOMPARE(m.columnCount(), 7);
        QStringList captions;
        for (int c = 0; c < M::column_count; ++c) {
            captions << m.headerData(c, Qt::Horizontal).toString();
            // The captions' colours are the view's own.
            QVERIFY(!m.headerData(c, Qt::Horizontal, M::ToneRole).isValid());
            QVERIFY(m.headerData(c, Qt::Horizontal, M::BoldRole).toBool());
        }
        QCOMPARE(captions, (QStringList{"IP", "Stato", "Ping", "Falliti", "Ultimo ping",
                                        "Tempo rimanente", "Andamento"}));
        for (int row = 0; row < 3; ++row) {
            const QString &address = ADDRESSES[row];
            QCOMPARE(m.row_of(address), row); // entry order
            QCOMPARE(m.data(m.index(row, M::address)).toString(), address);
            QCOMPARE(row_texts(m, row),
                     (QStringList{address, "Attesa…", "0", "0", "--", "--:--", "0 interruzioni"}));
            // The failure counter has the failed tone even at 0: the tone belongs to the column,
            // not to the count. The timeline cell gives no tone at all, hence the empty last
            // entry.
            QCOMPARE(row_tones(m, row, M::ToneRole),
                     (QStringList{"plain", "waiting", "plain", "failed", "muted", "waiting", ""}));
            // Unlike ToneRole, RowToneRole gives the same value in all seven cells, the timeline's
            // included, and it follows the status.
            QCOMPARE(row_tones(m, row, M::RowToneRole), QStringList(7, "waiting"));
            // Only the status is bold. "false" also shows that the other cells return a real bool,
            // as a missing value would read as an empty string.
            QCOMPARE(row_texts(m, row, M::BoldRole),
                     (QStringList{"false", "true", "false", "false", "false", "false", "false"}));
            QCOMPARE(row_texts(m, row, Qt::AccessibleTextRole), row_texts(m, row));
        }
        QCOMPARE(m.row_of(QStringLiteral("10.9.9.9")), -1);
        // Without a timeline the last column says nothing.
        m.reset({ADDRESSES[0]});
        QCOMPARE(row_texts(m, 0).last(), QString());
        // The reset without a timeline also let go of the one from the reset before; it does not
        // carry over.
        QVERIFY(!m.run_timeline());
    }

    void tones_follow_the_status_tone_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<Tone>("tone");
        QTest::addColumn<QString>("name");
        QTest::newRow("success") << "OK" << Tone::ok << "ok";
        QTest::newRow("failure") << "DOWN" << Tone::failed << "failed";
        QTest::newRow("waiting") << "Attesa…" << Tone::waiting << "waiting";
        // A status text that belongs to no known state, with the plain tone: the tone comes from
        // the look and is not worked out from the text.
        QTest::newRow("plain") << "X" << Tone::plain << "plain";
    }
    void tones_follow_the_status_tone()
    {
        QFETCH(QString, status);
        QFETCH(Tone, tone);
        QFETCH(QString, name);
        M m;
        m.reset(ADDRESSES);
        // From a failed row too, so that the way back to neutral is covered.
        m.set_row(ADDRESSES[1], look("DOWN", Tone::failed, 1, 1, "10:00:00", "04:59"));
        m.set_row(ADDRESSES[1], look(status, tone, 2, 1, "10:00:01", "04:58"));
        QCOMPARE(m.data(m.index(1, M::status)).toString(), status);
        // The row tone is replaced by the second call: no trace of the earlier failure is left,
        // although the failure count is still 1.
        QCOMPARE(row_tones(m, 1, M::RowToneRole), QStringList(7, name));
        // Status takes the call's tone, the other cells keep theirs.
        QCOMPARE(row_tones(m, 1, M::ToneRole),
                 (QStringList{"plain", name, "plain", "failed", "muted", "waiting", ""}));
        // The neighbours are untouched.
        QCOMPARE(row_tones(m, 0, M::RowToneRole), QStringList(7, "waiting"));
        QCOMPARE(row_tones(m, 2, M::RowToneRole), QStringList(7, "waiting"));
    }

    void probe_and_end_fill_the_row()
    {
        // German groups digits, so a number formatted with the default locale would come out as
        // 1.234.567 and fail the comparison below.
        QLocale::setDefault(QLocale(QLocale::German)); // numbers never follow it
        M m;
        m.reset(ADDRESSES);
        // The 135.2 s left become "02:15": two full minutes and 15 s, with the fraction not shown.
        m.set_row(ADDRESSES[2], probe_row(ProbeResult{ADDRESSES[2], false, 1234567, 3,
                                                      t0().addSecs(4), 3.0, 135.2}));
        QCOMPARE(row_texts(m, 2).mid(0, 6),
                 (QStringList{"::1", "DOWN", "1234567", "3", "09:30:04", "02:15"}));
        QCOMPARE(tone_name(m.data(m.index(2, M::status), M::ToneRole)), QString("failed"));
        AddressStats clean;
        clean.total = 1234568;
        // The final look replaces the probe's whole: the failure count goes from 3 back to 0
        // because these statistics hold no failures, and the remaining time gives way to "FINE".
        m.set_row(ADDRESSES[2], final_row(clean, t0().addSecs(5)));
        QCOMPARE(row_texts(m, 2).mid(0, 6),
                 (QStringList{"::1", "OK", "1234568", "0", "09:30:05", "FINE"}));
        QCOMPARE(tone_name(m.data(m.index(2, M::status), M::RowToneRole)), QString("ok"));
        // The default locale is shared by the whole process, so it is set to C for the tests that
        // follow.
        QLocale::setDefault(QLocale::c());
    }

    // One dataChanged per changed row, over the cells that changed; the
    // whole row when its tone changed; nothing for a repeat or an address
    // not in the table.
    void changes_are_announced_once_per_row_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<StatusRowLook>("look");
        QTest::addColumn<QList<Change>>("expected");
        const StatusRowLook first = look("OK", Tone::ok, 1, 0, "10:00:00", "04:59");
        // Going from waiting to ok changes RowToneRole in all cells, so the range is 0 to 6
        // although the address text stays the same.
        QTest::newRow("first probe: new tone, the whole row")
            << ADDRESSES[1] << first << QList<Change>{{1, 0, 6}};
        // This is exactly the look a row has after a reset, so even the first call finds nothing
        // to change.
        QTest::newRow("repeat") << ADDRESSES[1]
                                << look("Attesa…", Tone::waiting, 0, 0, "--", "--:--")
                                << QList<Change>{};
        // Only the last ping (column 4) and the remaining time (column 5) differ from a fresh row,
        // which gives the range 4 to 5.
        QTest::newRow("text only: from the first changed cell to the last")
            << ADDRESSES[0] << look("Attesa…", Tone::waiting, 0, 0, "10:00:00", "04:59")
            << QList<Change>{{0, 4, 5}};
        QTest::newRow("one counter")
            << ADDRESSES[2] << look("Attesa…", Tone::waiting, 1, 0, "--", "--:--")
            << QList<Change>{{2, 2, 2}};
        // No text differs here, yet the whole row is announced, because each cell's row tone does.
        QTest::newRow("tone alone")
            << ADDRESSES[2] << look("Attesa…", Tone::plain, 0, 0, "--", "--:--")
            << QList<Change>{{2, 0, 6}};
        QTest::newRow("unknown address") << QStringLiteral("10.9.9.9") << first << QList<Change>{};
    }
    void changes_are_announced_once_per_row()
    {
        QFETCH(QString, address);
        // This local variable hides the look() helper for the rest of the function.
        QFETCH(StatusRowLook, look);
        QFETCH(QList<Change>, expected);
        M m;
        m.reset(ADDRESSES);
        // Texts and both kinds of tone, 21 strings a row, are kept to compare with after the call.
        QList<QStringList> before;
        for (int row = 0; row < 3; ++row)
            before << row_texts(m, row) + row_tones(m, row, M::ToneRole)
                          + row_tones(m, row, M::RowToneRole);
        // Set up after the reset, so only what set_row() announces is counted.
        QSignalSpy spy(&m, &QAbstractItemModel::dataChanged);
        m.set_row(address, look);
        QCOMPARE(changes(spy), expected);
        // The same look again changes nothing.
        m.set_row(address, look);
        QCOMPARE(spy.size(), expected.size());
        for (int row = 0; row < 3; ++row) {
            // A row must differ from its snapshot exactly when it was announced. This catches a
            // silent change as well as a signal with nothing behind it.
            const bool touched = !expected.isEmpty() && expected[0].row == row;
            QCOMPARE(row_texts(m, row) + row_tones(m, row, M::ToneRole)
                             + row_tones(m, row, M::RowToneRole)
                         != before[row],
                     touched);
        }
    }

    void timeline_summary_follows_its_outages()
    {
        M m;
        auto timeline = std::make_shared<RunTimeline>(2, 600.0, t0());
        m.reset(ADDRESSES.mid(0, 2), timeline);
        QSignalSpy spy(&m, &QAbstractItemModel::dataChanged);
        // add_probe() changes the timeline and returns what changed; the model hears of it only
        // through show_timeline_change().
        const auto probe = [&](int row, double sec, bool ok) {
            m.show_timeline_change(row, timeline->add_probe(row, sec, ok));
        };
        probe(0, 0, true);
        probe(1, 0.2, true);
        QCOMPARE(spy.size(), 0); // still no outage: the summary stands
        // Two outages on row 0: from 1 s to the fine probe at 2 s, 1 s long, and from 10 s to the
        // one at 13.5 s, 3.5 s long. The second is the longest and starts at 09:30:10.
        probe(0, 1, false);
        probe(0, 2, true);
        probe(0, 10, false);
        probe(0, 11, false);
        probe(0, 12, false);
        probe(0, 13.5, true);
        const QString gist = QStringLiteral("2 interruzioni, la più lunga di 3.5 s dalle 09:30:10");
        const QModelIndex cell = m.index(0, M::timeline);
        QCOMPARE(m.data(cell).toString(), gist);
        QCOMPARE(m.data(cell, Qt::ToolTipRole).toString(), gist);
        QCOMPARE(m.data(cell, Qt::AccessibleDescriptionRole).toString(),
                 QStringLiteral("Andamento di 127.0.0.1"));
        // The six probes since the last check went to row 0, so each signal must name its timeline
        // cell alone. Two outages need at least two signals, six probes allow at most six.
        for (const Change &c : changes(spy))
            QCOMPARE(c, (Change{0, M::timeline, M::timeline}));
        // Once per probe at most, and only when the outages changed.
        QVERIFY2(spy.size() >= 2 && spy.size() <= 6, qPrintable(QString::number(spy.size())));
        QCOMPARE(m.data(m.index(1, M::timeline)).toString(), QStringLiteral("0 interruzioni"));
        // The table has two rows, so 7 and -1 lie on either side of the valid range.
        m.show_timeline_change(7, TimelineChange{}); // out of range: nothing
        m.show_timeline_change(-1, TimelineChange{});
    }

    // What changed on the timeline goes on to the strips: a probe's buckets
    // on its row, the whole axis when it changed its scale, the marker when
    // the time moved on, every strip at the end.
    void timeline_changes_reach_the_strips()
    {
        M m;
        // Not to scale: the axis doubles as the run goes on.
        auto timeline = std::make_shared<RunTimeline>(2, 0.0, t0());
        m.reset(ADDRESSES.mid(0, 2), timeline);
        QSignalSpy strips(&m, &M::strips_changed);
        QSignalSpy now(&m, &M::now_moved);
        // Flattens a recorded signal to row, first bucket, last bucket and the all flag as 0 or 1,
        // so one list comparison checks them together.
        const auto strip_change = [&](int i) {
            const auto change = strips.at(i).at(1).value<TimelineChange>();
            return QList<int>{strips.at(i).at(0).toInt(), change.first, change.last,
                              int(change.all)};
        };

        m.show_timeline_change(1, timeline->add_probe(1, 1.0, false));
        QCOMPARE(strips.size(), 1);
        // The open axis starts at 64 s over 1024 buckets, 16 to a second, so this is bucket 16.
        // The last bucket is left out of the comparison, since a result stands for a second and
        // reaches past the bucket it was sent in.
        const int b = timeline->bucket_of(1.0);
        QCOMPARE(strip_change(0).mid(0, 2), (QList<int>{1, b}));
        QCOMPARE(strip_change(0).last(), 0);

        m.show_timeline_now(timeline->set_now(2.0));
        QCOMPARE(now.size(), 1);
        // Moving the time within the axis moves only the marker; the strips are not announced
        // again.
        QCOMPARE(strips.size(), 1);
        // Past the first axis: the buckets fold, every strip changes.
        m.show_timeline_now(timeline->set_now(RunTimeline::FIRST_OPEN_AXIS_SEC + 1));
        // The count stays at 1: when the axis folds, strips_changed goes out in place of
        // now_moved.
        QCOMPARE(now.size(), 1);
        QCOMPARE(strips.size(), 2);
        // Row -1 stands for all rows, and the range runs over the whole axis with the all flag
        // set.
        QCOMPARE(strip_change(1), (QList<int>{-1, 0, RunTimeline::BUCKETS - 1, 1}));

        timeline->finish(70.0);
        m.show_timeline_end();
        QCOMPARE(strips.size(), 3);
        QCOMPARE(strip_change(2), (QList<int>{-1, 0, RunTimeline::BUCKETS - 1, 1}));
        // Thirteen characters stop just before the ending that tells singular from plural, so this
        // checks the count of one and leaves the outage's length and start open.
        QCOMPARE(m.data(m.index(1, M::timeline)).toString().left(13), QString("1 interruzion"));
    }

    void accessible_texts_and_tooltips_name_the_cell()
    {
        M m;
        // The address contains markup and must come back unchanged in the tooltip and the
        // descriptions.
        m.reset({QStringLiteral("<b>x</b>")});
        QCOMPARE(m.data(m.index(0, M::address), Qt::ToolTipRole).toString(),
                 QStringLiteral("<b>x</b>"));
        // The address cell is described by its caption alone; the others add "di" and the address,
        // so that a cell read out by itself still tells its row.
        QCOMPARE(m.data(m.index(0, M::address), Qt::AccessibleDescriptionRole).toString(),
                 QStringLiteral("IP"));
        QCOMPARE(m.data(m.index(0, M::status), Qt::AccessibleDescriptionRole).toString(),
                 QStringLiteral("Stato di <b>x</b>"));
        QCOMPARE(m.data(m.index(0, M::remaining), Qt::AccessibleDescriptionRole).toString(),
                 QStringLiteral("Tempo rimanente di <b>x</b>"));
        QVERIFY(!m.data(m.index(0, M::status), Qt::ToolTipRole).isValid());
        // Row 1 is past the only row, and the answer is an invalid variant, as it is for a role
        // the model does not serve.
        QVERIFY(!m.data(m.index(1, 0)).isValid());
        QVERIFY(!m.data(m.index(0, 0), Qt::DecorationRole).isValid());
    }
};

// Runs with a core application and no GUI, which is enough because the model gives tones and not
// colours. The .moc file is included below because the Q_OBJECT class is defined in this source
// file.
QTEST_GUILESS_MAIN(TestStatusTableModel)
#include "test_status_table_model.moc"
