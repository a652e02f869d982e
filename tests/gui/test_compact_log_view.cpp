#include <QtTest>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QScrollBar>

#include "app_fixture.h"
#include "core/common/palette.h"
#include "core/common/text_format.h"
#include "core/log/log_store.h"
#include "core/log/log_tag.h"
#include "gui/widgets/compact_log_view.h"
#include "tag_letters.h"

using namespace orvalis;
using namespace orvalis::testing;
using Pos = CompactLogView::Pos;

namespace {

const QString LINE = QStringLiteral("[14:07:09] [192.168.1.11] Ping OK\n");

// A shown view holding `n` numbered lines, "line 0" .. "line n-1", tagged ok.
std::unique_ptr<CompactLogView> view_with(int n)
{
    auto view = std::make_unique<CompactLogView>();
    view->resize(400, 200);
    view->show();
    for (int i = 0; i < n; ++i)
        view->append_line(QStringLiteral("line %1\n").arg(i), LogTag::ok);
    view->setFocus();
    return view;
}

// One letter a byte of the store's text: the tag (o e i w h, "-" untagged),
// or the line feed itself.
QString tag_letters(const LogStore &s)
{
    const QByteArray text = s.text().toUtf8();
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i)
        out += text[i] == '\n' ? QLatin1Char('\n') : tag_letter(s.tag_at(i));
    return out;
}

// The same from the runs of each line.
QString run_letters(const LogStore &s)
{
    QString out;
    for (qsizetype l = 0; l < s.line_count(); ++l) {
        if (l > 0)
            out += QLatin1Char('\n');
        for (const LogStore::TagRun &r : s.line_runs(l))
            out += QString(r.to - r.from, tag_letter(r.tag));
    }
    return out;
}

} // namespace

class TestCompactLogView : public QObject {
    Q_OBJECT
private slots:
    // ---- the store ----

    void store_tags_each_line_it_appends()
    {
        LogStore s;
        s.append(QStringLiteral("[09:05:03] Ping OK\n"), LogTag::ok);
        s.append(QStringLiteral("[09:05:04] Timeout\n"), LogTag::error);
        s.append(QStringLiteral("two\nrows\n"), LogTag::header);
        QCOMPARE(s.line_count(), 5);
        QCOMPARE(s.line(0), QStringLiteral("[09:05:03] Ping OK"));
        QCOMPARE(s.line_tag(0), LogTag::ok);
        QCOMPARE(s.line_tag(1), LogTag::error);
        QCOMPARE(s.line_tag(2), LogTag::header);
        QCOMPARE(s.line_tag(3), LogTag::header);
        QCOMPARE(s.line(4), QString());
        QCOMPARE(s.line_tag(4), std::nullopt); // the empty line after the last "\n"
        QCOMPARE(s.text(), QStringLiteral("[09:05:03] Ping OK\n[09:05:04] Timeout\ntwo\nrows\n"));
    }

    void store_line_with_typed_text_keeps_its_tag()
    {
        LogStore s;
        s.append(QStringLiteral("uno\n"), LogTag::ok);
        s.replace(s.byte_size(), s.byte_size(), QStringLiteral("nota"));
        s.append(QStringLiteral("due\n"), LogTag::error);
        s.append(QStringLiteral("tre\n"), LogTag::error);
        QCOMPARE(s.text(), QStringLiteral("uno\nnotadue\ntre\n"));
        QCOMPARE(s.line_tag(1), std::nullopt);
        QCOMPARE(s.line_tag(2), LogTag::error);
        // The logged text keeps its tag on the typed line.
        QCOMPARE(tag_letters(s), QStringLiteral("ooo\n----eee\neee\n"));
        QCOMPARE(run_letters(s), QStringLiteral("ooo\n----eee\neee\n"));
    }

    void store_keeps_text_that_is_not_ascii()
    {
        LogStore s;
        s.append(QStringLiteral("✖  Errore: è già\n"), LogTag::error);
        s.replace(s.line_start(0) + QStringLiteral("✖").toUtf8().size(),
                  s.line_start(0) + QStringLiteral("✖").toUtf8().size(), QStringLiteral("✔"));
        QCOMPARE(s.text(), QStringLiteral("✖✔  Errore: è già\n"));
    }

    void store_edits_split_and_join_lines_data()
    {
        // The log "aa\nbb\ncc\n" tagged ok, error, info; bytes [from, to)
        // replaced by `text`.
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("tags"); // one letter a line: o e i -, "-" untagged
        QTest::addColumn<QString>("letters"); // one a byte, the line feeds as they are
        QTest::newRow("type inside a line") << 1 << 1 << "X"
                                            << "aXa\nbb\ncc\n"
                                            << "oei-"
                                            << "ooo\nee\nii\n";
        QTest::newRow("enter inside a line") << 4 << 4 << "\n"
                                             << "aa\nb\nb\ncc\n"
                                             << "oeei-"
                                             << "oo\ne\ne\nii\n";
        QTest::newRow("join two lines") << 2 << 3 << ""
                                        << "aabb\ncc\n"
                                        << "oi-"
                                        << "ooee\nii\n";
        QTest::newRow("delete across three lines") << 1 << 7 << ""
                                                   << "ac\n"
                                                   << "o-"
                                                   << "oi\n";
        QTest::newRow("delete whole lines from a line start") << 3 << 8 << ""
                                                              << "aa\n\n"
                                                              << "oi-"
                                                              << "oo\n\n";
        QTest::newRow("type on the last empty line") << 9 << 9 << "note"
                                                     << "aa\nbb\ncc\nnote"
                                                     << "oei-"
                                                     << "oo\nee\nii\n----";
        QTest::newRow("replace a span with lines") << 1 << 4 << "1\n2"
                                                   << "a1\n2b\ncc\n"
                                                   << "ooi-"
                                                   << "oo\noe\nii\n";
        QTest::newRow("delete everything") << 0 << 9 << ""
                                           << ""
                                           << "-"
                                           << "";
        QTest::newRow("type at a line start") << 3 << 3 << "X"
                                              << "aa\nXbb\ncc\n"
                                              << "oei-"
                                              << "oo\neee\nii\n";
        QTest::newRow("enter at a line end") << 2 << 2 << "\n"
                                             << "aa\n\nbb\ncc\n"
                                             << "ooei-"
                                             << "oo\n\nee\nii\n";
    }
    void store_edits_split_and_join_lines()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, text);
        QFETCH(QString, result);
        QFETCH(QString, tags);
        QFETCH(QString, letters);
        LogStore s;
        s.append(QStringLiteral("aa\n"), LogTag::ok);
        s.append(QStringLiteral("bb\n"), LogTag::error);
        s.append(QStringLiteral("cc\n"), LogTag::info);
        s.replace(from, to, text);
        QCOMPARE(s.text(), result);
        QString got;
        for (qsizetype i = 0; i < s.line_count(); ++i) {
            const auto t = s.line_tag(i);
            got += !t                    ? QLatin1Char('-')
                   : *t == LogTag::ok    ? QLatin1Char('o')
                   : *t == LogTag::error ? QLatin1Char('e')
                                         : QLatin1Char('i');
            QCOMPARE(s.line(i), result.split(QLatin1Char('\n')).at(i));
        }
        QCOMPARE(got, tags);
        QCOMPARE(tag_letters(s), letters);
        QCOMPARE(run_letters(s), letters);
        // Appending after an edit still goes to the end and keeps lines apart.
        s.append(QStringLiteral("zz\n"), LogTag::ok);
        QVERIFY(s.text().endsWith(QStringLiteral("zz\n")));
        QCOMPARE(s.line(s.line_count() - 2).endsWith(QStringLiteral("zz")), true);
    }

    // A line holding typed text and a logged line, "aa\nnnee\ncc\n" (n typed,
    // untagged), edited in and around it: every character keeps its tag.
    void store_keeps_tags_within_a_line_through_edits_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("letters");
        QTest::newRow("edit before it moves it") << 0 << 1 << "XYZ"
                                                 << "XYZa\nnnee\ncc\n"
                                                 << "oooo\n--ee\nii\n";
        QTest::newRow("line end before it deleted") << 2 << 3 << ""
                                                    << "aannee\ncc\n"
                                                    << "oo--ee\nii\n";
        QTest::newRow("typed where the tags meet") << 5 << 5 << "X"
                                                   << "aa\nnnXee\ncc\n"
                                                   << "oo\n---ee\nii\n";
        QTest::newRow("typed inside the logged text") << 6 << 6 << "X"
                                                      << "aa\nnneXe\ncc\n"
                                                      << "oo\n--eee\nii\n";
        QTest::newRow("enter where the tags meet") << 5 << 5 << "\n"
                                                   << "aa\nnn\nee\ncc\n"
                                                   << "oo\n--\nee\nii\n";
        QTest::newRow("typed text deleted") << 3 << 5 << ""
                                            << "aa\nee\ncc\n"
                                            << "oo\nee\nii\n";
        QTest::newRow("logged text deleted") << 5 << 7 << ""
                                             << "aa\nnn\ncc\n"
                                             << "oo\n--\nii\n";
        QTest::newRow("span across the meeting replaced") << 4 << 6 << "Y"
                                                          << "aa\nnYe\ncc\n"
                                                          << "oo\n--e\nii\n";
        QTest::newRow("line end after it deleted") << 7 << 8 << ""
                                                   << "aa\nnneecc\n"
                                                   << "oo\n--eeii\n";
    }
    void store_keeps_tags_within_a_line_through_edits()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, text);
        QFETCH(QString, result);
        QFETCH(QString, letters);
        LogStore s;
        s.append(QStringLiteral("aa\n"), LogTag::ok);
        s.replace(3, 3, QStringLiteral("nn"));
        s.append(QStringLiteral("ee\n"), LogTag::error);
        s.append(QStringLiteral("cc\n"), LogTag::info);
        QCOMPARE(tag_letters(s), QStringLiteral("oo\nnnee\nii\n").replace('n', '-'));
        s.replace(from, to, text);
        QCOMPARE(s.text(), result);
        QCOMPARE(tag_letters(s), letters);
        QCOMPARE(run_letters(s), letters);
        for (qsizetype l = 0; l < s.line_count(); ++l)
            QCOMPARE(s.line_tag(l), s.line_runs(l).front().tag);
    }

    void store_stays_within_the_memory_budget()
    {
        // A typical line is 34 bytes; the log may spend at most 100 a line.
        LogStore s;
        const int n = 1'000'000;
        for (int i = 0; i < n; ++i)
            s.append(LINE, LogTag::ok);
        QCOMPARE(s.line_count(), n + 1);
        const double per_line = double(s.memory_bytes()) / n;
        qInfo("log store: %.1f bytes per line", per_line);
        QVERIFY2(per_line <= 100, qPrintable(QString::number(per_line)));
        s.clear();
        QVERIFY(s.memory_bytes() < 16 * 1024);
    }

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
        QCOMPARE(view.log_font(LogTag(tag)).family(), QStringLiteral("Courier"));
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
        QCOMPARE(bar->maximum(), 201);
        QCOMPARE(bar->value(), bar->maximum());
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
            f.app->log(QString::fromLatin1(m), LogTag::ok);
        auto *view = qobject_cast<CompactLogView *>(f.app->log_text->widget());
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
        f.app->log(QStringLiteral("cinque"), LogTag::error);

        f.dialogs->save_path = f.path(QStringLiteral("log.txt"));
        f.app->_save_activity_log();
        QFile file(f.dialogs->save_path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), to_native_line_ends(QStringLiteral("[14:07:09] (nota) uno\n"
                                                                    "[14:07:09] \n"
                                                                    "[14:07:09] quattro\n"
                                                                    "fine[14:07:09] cinque"))
                                     .toUtf8());
        QCOMPARE(f.app->_act_save_lbl->text(), QStringLiteral("\u2714  Salvato: log.txt"));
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
