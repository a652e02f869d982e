// SPDX-License-Identifier: GPL-3.0-or-later

#include <QtTest>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QScrollBar>

#include "activity_parts.h"
#include "app_fixture.h"
#include "core/common/text_format.h"
#include "core/log/log_store.h"
#include "core/log/log_tag.h"
#include "gui/palette.h"
#include "gui/widgets/compact_log_view.h"
#include "gui/widgets/ui_kit.h"
#include "settle.h"
#include "tag_letters.h"

using namespace orvalis;
using namespace orvalis::testing;
using Pos = CompactLogView::Pos;

namespace {

// Lines appended in a burst are shown together, at most once an interval.
constexpr qint64 SHOWING_INTERVAL_NS = 200'000'000;

// A shown view holding `n` numbered lines, "line 0" .. "line n-1", tagged ok.
std::unique_ptr<CompactLogView> view_with(int n)
{
    auto view = std::make_unique<CompactLogView>();
    view->resize(400, 200);
    view->show();
    for (int i = 0; i < n; ++i)
        view->append_line(QStringLiteral("line %1\n").arg(i), LogTag::ok);
    // Lines appended in a burst are shown together a moment later.
    QScrollBar *bar = view->verticalScrollBar();
    if (!QTest::qWaitFor([&] { return bar->maximum() == n && bar->value() == n; }, 2000))
        qWarning("the appended lines were not shown in time");
    view->setFocus();
    return view;
}

// Counts the events of one type an object gets.
class EventCounter : public QObject {
public:
    EventCounter(QObject *on, QEvent::Type type, int *count) : type_(type), count_(count)
    {
        on->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == type_)
            ++*count_;
        return false;
    }

private:
    QEvent::Type type_;
    int *count_;
};

} // namespace

class TestCompactLogView : public QObject {
    Q_OBJECT
private slots:
    // ---- the view ----

    void tags_set_colour_and_weight_data()
    {
        QTest::addColumn<int>("tag");
        QTest::addColumn<QString>("color");
        QTest::addColumn<bool>("bold");
        QTest::newRow("ok") << int(LogTag::ok) << C_OK << false;
        QTest::newRow("error") << int(LogTag::error) << C_ERR << false;
        QTest::newRow("info") << int(LogTag::info) << C_INFO << false;
        QTest::newRow("warning") << int(LogTag::warning) << C_WARN << false;
        QTest::newRow("header") << int(LogTag::header) << C_HEAD << true;
    }
    void tags_set_colour_and_weight()
    {
        QFETCH(int, tag);
        QFETCH(QString, color);
        QFETCH(bool, bold);
        CompactLogView view;
        QCOMPARE(view.text_color(LogTag(tag)), QColor(color));
        QCOMPARE(view.log_font(LogTag(tag)).bold(), bold);
        QCOMPARE(view.log_font(LogTag(tag)).pointSize(), 9);
        QCOMPARE(view.log_font(LogTag(tag)).families(), mono_families());
        QCOMPARE(view.text_color(std::nullopt), QColor(QStringLiteral("#ecf0f1")));
    }

    // Typed text, then a logged line joining it: both are drawn, each in its
    // own colour.
    void a_line_is_drawn_in_the_colour_of_each_of_its_tags()
    {
        auto view = view_with(0);
        view->resize(400, 60);
        view->append_line(QStringLiteral("ok\n"), LogTag::ok);
        QTest::keyClick(view.get(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(view.get(), QStringLiteral("NNNN"));
        view->append_line(QStringLiteral("EEEE\n"), LogTag::error);
        // Painted once the next showing of appended lines has shown it.
        QTRY_COMPARE(view->verticalScrollBar()->maximum(), 2);
        view->clearFocus(); // no caret in the picture
        const QImage img = view->viewport()->grab().toImage();
        // Glyph pixels, blends of the text colour and the dark background,
        // told apart by hue: red for the error tag, grey for untagged text.
        auto reddish = [](const QColor &c) { return c.red() - c.green() > 50; };
        auto greyish = [](const QColor &c) {
            return c.red() > 100 && std::abs(c.red() - c.green()) < 15
                   && std::abs(c.green() - c.blue()) < 15;
        };
        int plain_right = -1, err_left = img.width(), err_count = 0, plain_count = 0;
        int plain_top = img.height(), plain_bottom = -1, err_top = img.height(), err_bottom = -1;
        for (int y = 0; y < img.height(); ++y) {
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                if (reddish(c)) {
                    ++err_count;
                    err_left = std::min(err_left, x);
                    err_top = std::min(err_top, y);
                    err_bottom = std::max(err_bottom, y);
                } else if (greyish(c)) {
                    ++plain_count;
                    plain_right = std::max(plain_right, x);
                    plain_top = std::min(plain_top, y);
                    plain_bottom = std::max(plain_bottom, y);
                }
            }
        }
        QVERIFY2(err_count > 10, qPrintable(QString::number(err_count)));
        QVERIFY2(plain_count > 10, qPrintable(QString::number(plain_count)));
        QVERIFY2(plain_right < err_left,
                 qPrintable(QStringLiteral("%1 %2").arg(plain_right).arg(err_left)));
        QVERIFY(err_top <= plain_bottom && plain_top <= err_bottom); // on the same row
    }

    void appends_at_the_end_wherever_the_cursor_is()
    {
        auto view = view_with(3);
        view->set_cursor({1, 2});
        QTest::keyClicks(view.get(), QStringLiteral("AB"));
        view->append_line(QStringLiteral("line 3\n"), LogTag::warning);
        QCOMPARE(view->text(), QStringLiteral("line 0\nliABne 1\nline 2\nline 3\n"));
        QCOMPARE(view->store().line_tag(3), LogTag::warning);
        QCOMPARE(view->cursor(), (Pos{1, 4}));
    }

    void typing_at_the_end_stays_after_new_lines()
    {
        auto view = view_with(1);
        QTest::keyClick(view.get(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(view.get(), QStringLiteral("note"));
        QTest::keyClick(view.get(), Qt::Key_Return);
        view->append_line(QStringLiteral("line 1\n"), LogTag::ok);
        QTest::keyClicks(view.get(), QStringLiteral("more"));
        QCOMPARE(view->text(), QStringLiteral("line 0\nnote\nline 1\nmore"));
        QCOMPARE(view->store().line_tag(1), std::nullopt); // typed on an untagged line
        QCOMPARE(view->store().line_tag(3), std::nullopt);
    }

    void typing_in_the_middle_of_the_log()
    {
        auto view = view_with(5);
        view->set_cursor({2, 4});
        QTest::keyClicks(view.get(), QStringLiteral(" "));
        QTest::sendKeyEvent(QTest::Click, view.get(), Qt::Key_Egrave, QStringLiteral("è"),
                            Qt::NoModifier);
        QTest::keyClick(view.get(), Qt::Key_Return);
        QTest::keyClick(view.get(), Qt::Key_Backspace);
        QTest::keyClick(view.get(), Qt::Key_Backspace);
        QCOMPARE(view->text(), QStringLiteral("line 0\nline 1\nline  2\nline 3\nline 4\n"));
        QCOMPARE(view->store().line_tag(2), LogTag::ok);
    }

    void deleting_a_selection_across_lines_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("backspace") << int(Qt::Key_Backspace);
        QTest::newRow("delete") << int(Qt::Key_Delete);
    }
    void deleting_a_selection_across_lines()
    {
        QFETCH(int, key);
        auto view = view_with(5);
        view->set_cursor({1, 2});
        QTest::keyClick(view.get(), Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(view.get(), Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(view.get(), Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(view->selected_text(), QStringLiteral("ne 1\nline 2\nlin"));
        QTest::keyClick(view.get(), Qt::Key(key));
        QCOMPARE(view->text(), QStringLiteral("line 0\nlie 3\nline 4\n"));
        QCOMPARE(view->store().line_count(), 4);
        QCOMPARE(view->cursor(), (Pos{1, 2}));
    }

    void deleting_a_line_end_joins_lines()
    {
        auto view = view_with(2);
        view->set_cursor({0, 6});
        QTest::keyClick(view.get(), Qt::Key_Delete);
        QCOMPARE(view->text(), QStringLiteral("line 0line 1\n"));
        view->set_cursor({1, 0});
        QTest::keyClick(view.get(), Qt::Key_Backspace);
        QCOMPARE(view->text(), QStringLiteral("line 0line 1"));
        QCOMPARE(view->store().line_count(), 1);
    }

    void selection_is_copied_to_the_clipboard()
    {
        auto view = view_with(3);
        view->set_cursor({0, 5});
        QTest::keyClick(view.get(), Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(view.get(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("0\nline "));
        QTest::keyClick(view.get(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(view.get(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), view->text());
        // Select all, then type: the whole log is replaced.
        QTest::keyClicks(view.get(), QStringLiteral("x"));
        QCOMPARE(view->text(), QStringLiteral("x"));
    }

    void mouse_places_the_cursor_and_drags_a_selection()
    {
        auto view = view_with(2);
        QWidget *vp = view->viewport();
        // Two short lines are shown from the top of the area.
        const QFontMetrics fm(view->log_font(LogTag::ok));
        const int y0 = 4 + fm.height() / 2;
        const int y1 = y0 + fm.lineSpacing();
        QTest::mouseClick(vp, Qt::LeftButton, {},
                          QPoint(5 + fm.horizontalAdvance(QStringLiteral("li")), y0));
        QCOMPARE(view->cursor(), (Pos{0, 2}));
        QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(4, y0));
        QMouseEvent move(
            QEvent::MouseMove, QPointF(4 + fm.horizontalAdvance(QStringLiteral("line")), y1),
            vp->mapToGlobal(QPointF(0, 0)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &move);
        QTest::mouseRelease(vp, Qt::LeftButton, {},
                            QPoint(4 + fm.horizontalAdvance(QStringLiteral("line")), y1));
        QCOMPARE(view->selected_text(), QStringLiteral("line 0\nline"));
    }

    void clear_empties_the_log_and_it_stays_editable()
    {
        auto view = view_with(50);
        view->clear();
        QCOMPARE(view->text(), QString());
        QCOMPARE(view->store().line_count(), 1);
        QTest::keyClicks(view.get(), QStringLiteral("ok"));
        view->append_line(QStringLiteral("line\n"), LogTag::info);
        QCOMPARE(view->text(), QStringLiteral("okline\n"));
    }

    void each_new_line_scrolls_to_the_end()
    {
        auto view = view_with(200);
        QScrollBar *bar = view->verticalScrollBar();
        QCOMPARE(bar->value(), bar->maximum());
        QCOMPARE(bar->maximum(), 200); // the empty line after the last line feed
        bar->setValue(bar->minimum());
        QVERIFY(bar->value() < bar->maximum());
        view->append_line(QStringLiteral("line 200\n"), LogTag::ok);
        QTRY_COMPARE(bar->maximum(), 201);
        QCOMPARE(bar->value(), bar->maximum());
    }

    // A line after a quiet spell is shown at once; lines that follow it
    // closely are shown together, at most five times a second, however many.
    // Time is the behaviour here, so it is measured: a showing may come late
    // (a busy machine), never early.
    void lines_in_a_burst_are_shown_together()
    {
        // A screenful and more before: the scroll bar is there already, and
        // no paint is for its coming.
        const int before = 50;
        auto view = view_with(before);
        view->clearFocus(); // no caret blinking: the showings alone paint
        QTRY_VERIFY(view->shows_appends_at_once()); // a quiet spell
        QVERIFY(settle(view.get()));
        int paints = 0;
        EventCounter counter(view->viewport(), QEvent::Paint, &paints);
        QScrollBar *bar = view->verticalScrollBar();
        // When each showing was first seen, counted from before the first
        // line: a showing changes the scroll bar's range.
        QList<qint64> seen;
        int shown_max = 0;
        QElapsedTimer t;
        const auto look = [&] {
            if (bar->maximum() != shown_max) {
                shown_max = bar->maximum();
                seen << t.nsecsElapsed();
            }
        };
        t.start();
        view->append_line(QStringLiteral("first\n"), LogTag::ok);
        QCOMPARE(bar->maximum(), before + 1);
        look();
        int appended = 1;
        // A line every few milliseconds (the pause paces the burst; nothing is
        // waited for), for 600 ms and 100 lines at least.
        while (appended < 100 || t.elapsed() < 600) {
            view->append_line(QStringLiteral("line %1\n").arg(appended++), LogTag::ok);
            QTest::qWait(5);
            look();
        }
        QTRY_COMPARE(bar->maximum(), before + appended);
        look();
        const qint64 took_ms = t.elapsed();
        QCOMPARE(bar->value(), bar->maximum());
        // The k-th showing after the first comes k intervals after it or later.
        // (Seen late, two showings may be taken for one: never one for two.)
        for (int k = 1; k < seen.size(); ++k)
            QVERIFY2(
                seen[k] >= k * SHOWING_INTERVAL_NS,
                qPrintable(QStringLiteral("showing %1 at %2 ms").arg(k).arg(seen[k] / 1000000)));
        // Painted with the showings, not with each of the lines: one paint a
        // showing, and one to spare.
        QVERIFY2(paints >= 1 && paints <= took_ms / 200 + 2,
                 qPrintable(QStringLiteral("%1 paints for %2 lines in %3 ms")
                                .arg(paints)
                                .arg(appended)
                                .arg(took_ms)));
        // What is in sight is the end of the log: the empty line after the
        // last line feed at the bottom, the last line above it.
        const int bottom = view->viewport()->height() - 8;
        QCOMPARE(view->pos_at(QPoint(6, bottom)).line, before + appended);
        QCOMPARE(view->pos_at(QPoint(6, bottom - view->fontMetrics().lineSpacing())).line,
                 before + appended - 1);
    }

    // Lines arriving one per turn of the event loop, as the workers post
    // them, are painted with the showings, not at every turn.
    void a_steady_trickle_is_painted_a_few_times_a_second()
    {
        auto view = view_with(100);
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        view->clearFocus(); // no caret blinking
        QTRY_VERIFY(view->shows_appends_at_once());
        QVERIFY(settle(view.get()));
        int paints = 0;
        EventCounter counter(view->viewport(), QEvent::Paint, &paints);
        QElapsedTimer t;
        t.start();
        int n = 0;
        while (n < 200 || t.elapsed() < 600) {
            view->append_line(QStringLiteral("trickle %1\n").arg(n++), LogTag::ok);
            QApplication::processEvents();
        }
        QTRY_COMPARE(view->verticalScrollBar()->maximum(), 100 + n);
        const qint64 took_ms = t.elapsed();
        // At most one showing an interval, each one paint, from the first line
        // on (shown at once).
        QVERIFY2(
            paints >= 1 && paints <= took_ms / 200 + 2,
            qPrintable(
                QStringLiteral("%1 paints for %2 lines in %3 ms").arg(paints).arg(n).arg(took_ms)));
    }

    // On a long log a new line does not move the scroll bar's handle by a
    // pixel: the bar is not repainted for it. A jump that moves the handle is.
    void scroll_bar_repaints_only_when_its_look_changes()
    {
        auto view = view_with(3000);
        QScrollBar *bar = view->verticalScrollBar();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        QVERIFY(settle(view.get()));
        int paints = 0;
        EventCounter counter(bar, QEvent::Paint, &paints);
        for (int i = 0; i < 5; ++i) {
            view->append_line(QStringLiteral("more %1\n").arg(i), LogTag::ok);
            QTRY_COMPARE(bar->maximum(), 3001 + i); // each line shown on its own
            QVERIFY(settle(view.get())); // and the bar's look compared
        }
        QCOMPARE(bar->maximum(), 3005);
        QCOMPARE(bar->value(), bar->maximum());
        QCOMPARE(paints, 0);
        QTest::keyClick(view.get(), Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(bar->value(), bar->minimum());
        QTRY_VERIFY(paints > 0);
        // On a short log each line moves the handle, and the bar follows.
        auto short_view = view_with(10);
        QScrollBar *short_bar = short_view->verticalScrollBar();
        QVERIFY(settle(short_view.get()));
        int short_paints = 0;
        EventCounter short_counter(short_bar, QEvent::Paint, &short_paints);
        for (int i = 0; i < 20 && short_paints == 0; ++i) {
            short_view->append_line(QStringLiteral("more %1\n").arg(i), LogTag::ok);
            QTRY_COMPARE(short_bar->maximum(), 11 + i);
            QVERIFY(settle(short_view.get()));
        }
        QVERIFY(short_paints > 0);
    }

    void top_of_a_long_log_is_reachable()
    {
        auto view = view_with(200);
        QScrollBar *bar = view->verticalScrollBar();
        QVERIFY(bar->minimum() > 0 && bar->minimum() < 200);
        QTest::keyClick(view.get(), Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(view->cursor(), (Pos{0, 0}));
        QCOMPARE(bar->value(), bar->minimum());
        // The first line is in view: a click near the top lands on it.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(6, 6));
        QCOMPARE(view->cursor().line, 0);
        // A short log fits: no scrolling.
        auto short_view = view_with(3);
        QCOMPARE(short_view->verticalScrollBar()->minimum(),
                 short_view->verticalScrollBar()->maximum());
    }

    void long_lines_wrap_and_widen_nothing()
    {
        auto view = view_with(0);
        view->append_line(QString(QStringLiteral("word ")).repeated(200) + QLatin1Char('\n'),
                          LogTag::info);
        view->append_line(QString(500, QLatin1Char('x')) + QLatin1Char('\n'), LogTag::info);
        QTest::keyClick(view.get(), Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(view->horizontalScrollBar()->maximum(), 0);
        QCOMPARE(view->store().line_count(), 3);
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        view->viewport()->repaint(); // lays out and paints without a fault
    }

    void export_holds_the_user_edits()
    {
        AppFixture f;
        for (const char *m : {"uno", "due", "tre", "quattro"})
            f.app->activity().append(QString::fromLatin1(m), LogTag::ok);
        CompactLogView *view = activity_parts(f.app->activity()).log_view;
        QVERIFY(view);
        // Typed in the middle of a line, then "due" .. "tre" deleted across
        // a line end, then a note typed on a line of its own at the end.
        view->set_cursor({0, 10});
        QTest::keyClicks(view, QStringLiteral(" (nota)"));
        view->set_cursor({1, 11});
        view->set_cursor({2, 14}, true);
        QTest::keyClick(view, Qt::Key_Delete);
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(view, QStringLiteral("fine"));
        f.app->activity().append(QStringLiteral("cinque"), LogTag::error);

        f.dialogs->save_path = f.path(QStringLiteral("log.txt"));
        f.app->activity().save_log();
        QFile file(f.dialogs->save_path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), to_native_line_ends(QStringLiteral("[14:07:09] (nota) uno\n"
                                                                    "[14:07:09] \n"
                                                                    "[14:07:09] quattro\n"
                                                                    "fine[14:07:09] cinque"))
                                     .toUtf8());
        QCOMPARE(activity_parts(f.app->activity()).save_note->text(),
                 QStringLiteral("\u2714  Salvato: log.txt"));
    }

    void a_view_without_room_still_takes_keys_and_clicks()
    {
        auto view = view_with(5);
        view->resize(40, 2);
        QTest::keyClick(view.get(), Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClicks(view.get(), QStringLiteral("x"));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(1, 1));
        view->viewport()->repaint();
        QVERIFY(view->text().startsWith(QStringLiteral("xline 0")));
    }

    void activity_log_interface()
    {
        QWidget parent;
        auto log = std::make_unique<CompactActivityLog>(&parent);
        QCOMPARE(log->widget()->parent(), &parent);
        QCOMPARE(log->widget()->accessibleName(), QStringLiteral("Log attività"));
        log->append_line(QStringLiteral("[09:05:03] Ping OK\n"), LogTag::ok);
        log->append_line(QStringLiteral("[09:05:04] === Test ===\n"), LogTag::header);
        QCOMPARE(log->line_count(), 2); // the empty line after the last line feed does not count
        QCOMPARE(log->line_tag(0), LogTag::ok);
        QCOMPARE(log->line_tag(1), LogTag::header);
        QCOMPARE(log->line_tag(2), std::nullopt);
        QCOMPARE(log->line_tag(7), std::nullopt);
        QCOMPARE(log->text(), QStringLiteral("[09:05:03] Ping OK\n[09:05:04] === Test ===\n"));
        log->clear();
        QCOMPARE(log->text(), QString());
    }
};

QTEST_MAIN(TestCompactLogView)
#include "test_compact_log_view.moc"
