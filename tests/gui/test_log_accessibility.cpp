// SPDX-License-Identifier: GPL-3.0-or-later

// The activity log's view as assistive technology sees it: UTF-16 offsets
// over lines with characters of two, three and four UTF-8 bytes, pieces of
// text by character, word and line, the caret and the selection, edits
// through the text interface, and the events that tell a screen reader
// about appended lines, a clear, caret moves and selections.
#include <QtTest>

#include <QAccessible>
#include <QAccessibleInterface>

#include "accessibility_recorder.h"
#include "core/log/log_utf16_index.h"
#include "gui/widgets/compact_log_accessible.h"
#include "gui/widgets/compact_log_view.h"

using namespace orvalis;

namespace {

// Checks the accessible text interface of a log view against a plain QString copy of the view's
// text, in which offsets count UTF-16 units. Each test builds its own view from the three lines
// below, reaches it through Qt's accessibility query, and works out the expected offsets by
// searching that copy. Tests of events also put a recorder in place before they act, then compare
// what it saw. The lines are 40, 14 and 12 units long, so they start at 0, 40 and 54 and the text
// ends at 66.
const QString SAMPLE[] = {
    QStringLiteral("[14:07:09] 127.0.0.1 \u2014 risposta in 3 ms\n"),
    QStringLiteral("attesa\u2026 \U0001F600 ok\n"),
    QStringLiteral("plain ascii\n"),
};

// The caller owns the view, and an interface taken from it must not be used once the view is gone.
// The fixed height of 200 pixels matters to the scrolling test, which needs its first lines out of
// sight after 200 more.
std::unique_ptr<CompactLogView> sample_view()
{
    auto view = std::make_unique<CompactLogView>();
    view->resize(500, 200);
    view->show();
    for (const QString &line : SAMPLE)
        view->append_line(line, LogTag::ok);
    return view;
}

// Qt keeps the interface it returns, so callers must not delete it. Null means that the widget has
// no accessible interface, or one without text.
QAccessibleTextInterface *text_of(QWidget *w)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->textInterface() : nullptr;
}

// Line i of a log of mixed lines: ASCII, two-byte, three-byte and four-byte
// characters in turn, some lines long.
QString mixed_line(int i)
{
    static const QString extras[] = {QString(), QStringLiteral("\u00e8"),
                                     QStringLiteral("\u2014\u2026"), QStringLiteral("\U0001F4BE")};
    return QStringLiteral("riga %1 %2%3\n")
        .arg(i)
        .arg(extras[i % 4])
        .arg(QString(i % 7 == 0 ? 90 : 3, QLatin1Char('x')));
}

} // namespace

// Qt Test runs the private slots as tests; a slot whose name ends in _data fills the rows for the
// slot of the same name without that ending, which then runs once a row.
class TestLogAccessibility : public QObject {
    Q_OBJECT
private slots:
    void the_view_is_named_editable_text()
    {
        auto view = sample_view();
        view->setAccessibleName(QStringLiteral("Attivit\u00e0 in tempo reale"));
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(view.get());
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::EditableText);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Attivit\u00e0 in tempo reale"));
        QVERIFY(iface->state().editable && iface->state().multiLine && iface->state().focusable);
        QVERIFY(iface->textInterface());
        QVERIFY(iface->editableTextInterface());
    }

    // A row gives its offset as a string to search for plus a distance, so no row holds a bare
    // number. The strings must be in the sample, and the first match is the one that counts.
    void pieces_of_text_line_up_data()
    {
        QTest::addColumn<int>("boundary");
        QTest::addColumn<QString>("find"); // the offset: where this is in the text
        QTest::addColumn<int>("plus"); // ... plus this
        QTest::addColumn<QString>("piece");
        QTest::addColumn<QString>("starts_at"); // where the piece starts in the text
        const int ch = QAccessible::CharBoundary, word = QAccessible::WordBoundary,
                  line = QAccessible::LineBoundary;
        const QString dash = QStringLiteral("\u2014"), dots = QStringLiteral("\u2026"),
                      smile = QStringLiteral("\U0001F600");
        QTest::newRow("char: em dash") << ch << dash << 0 << dash << dash;
        // The start is searched for as " risposta" because a lone space would be found at 10,
        // after the time, and not at 22, after the dash.
        QTest::newRow("char: after em dash") << ch << dash << 1 << " "
                                             << " risposta";
        QTest::newRow("char: surrogate pair") << ch << smile << 0 << smile << smile;
        // The pair fills units 48 and 49. Offset 49 is its second half and must still give the
        // whole character, from 48 to 50.
        QTest::newRow("char: inside the pair") << ch << smile << 1 << smile << smile;
        QTest::newRow("char: after the pair") << ch << smile << 2 << " "
                                              << " ok";
        // "ms" starts at 37, so 2 more is 39, the line end, which counts as a character of its
        // own.
        QTest::newRow("char: line end") << ch << "ms" << 2 << "\n"
                                        << "\nattesa";
        QTest::newRow("word: after em dash") << word << "risposta" << 3 << "risposta"
                                             << "risposta";
        QTest::newRow("word: before ellipsis") << word << "attesa" << 0 << "attesa"
                                               << "attesa";
        QTest::newRow("word: after the pair") << word << "ok" << 1 << "ok"
                                              << "ok\n";
        // The dots between digits do not split a word: offset 12 gives the whole address, from 11
        // to 20.
        QTest::newRow("word: in the address") << word << "127" << 1 << "127.0.0.1"
                                              << "127";
        QTest::newRow("line: first") << line << "risposta" << 0 << SAMPLE[0] << "[14:07:09]";
        QTest::newRow("line: with the pair") << line << smile << 1 << SAMPLE[1] << "attesa";
        // The line runs from 54 to 66, the end of the text, so this is the row that has no piece
        // after it.
        QTest::newRow("line: ascii after both") << line << "ascii" << 2 << SAMPLE[2] << "plain";
    }
    void pieces_of_text_line_up()
    {
        QFETCH(int, boundary);
        QFETCH(QString, find);
        QFETCH(int, plus);
        QFETCH(QString, piece);
        QFETCH(QString, starts_at);
        auto view = sample_view();
        QAccessibleTextInterface *t = text_of(view.get());
        QVERIFY(t);
        const QString whole = view->text();
        const auto type = QAccessible::TextBoundaryType(boundary);
        const int offset = int(whole.indexOf(find)) + plus;
        const int expected_start = int(whole.indexOf(starts_at));
        // No offset is -1, so an output that the call leaves unwritten cannot pass for a right
        // answer.
        int start = -1, end = -1;
        QCOMPARE(t->textAtOffset(offset, type, &start, &end), piece);
        QCOMPARE(start, expected_start);
        QCOMPARE(end, expected_start + int(piece.size()));
        // Reading the reported range back must give the same piece, which ties the end to one past
        // the last unit.
        QCOMPARE(t->text(start, end), piece);
        // The pieces before and after are the neighbours of this one.
        int b_start = -1, b_end = -1, a_start = -1, a_end = -1;
        const QString before = t->textBeforeOffset(offset, type, &b_start, &b_end);
        const QString after = t->textAfterOffset(offset, type, &a_start, &a_end);
        // The row for the first line gets here, as its piece starts at 0.
        if (start == 0) { // nothing before the first piece
            QCOMPARE(b_start, -1);
            QVERIFY(before.isEmpty());
        } else {
            // Pieces touch without a gap, in word mode too: the one before "risposta", which
            // starts at 23, has to take in the space at 22.
            QCOMPARE(b_end, start);
            QCOMPARE(before, whole.mid(b_start, b_end - b_start));
        }
        if (end == whole.size()) { // nor after the last
            QCOMPARE(a_start, -1);
            QVERIFY(after.isEmpty());
        } else {
            QCOMPARE(a_start, end);
            QCOMPARE(after, whole.mid(a_start, a_end - a_start));
        }
    }

    // Every offset of the sample, and lines across many index blocks: the
    // interface agrees with the UTF-16 text everywhere.
    void every_offset_agrees_with_the_text()
    {
        auto view = sample_view();
        // The 17 lines beyond three times BLOCK keep the count from being a whole multiple of it.
        // The tags change from line to line, so neighbouring lines differ in tag as well as in
        // length.
        for (int i = 0; i < 3 * int(LogUtf16Index::BLOCK) + 17; ++i)
            view->append_line(mixed_line(i), LogTag(i % 5));
        QAccessibleTextInterface *t = text_of(view.get());
        const QString whole = view->text();
        QCOMPARE(t->characterCount(), int(whole.size()));
        for (int offset = 0; offset < whole.size(); ++offset) {
            int start = -1, end = -1;
            const QString c = t->textAtOffset(offset, QAccessible::CharBoundary, &start, &end);
            // A range and not an equal start is asked for, since the second half of a surrogate
            // pair belongs to a character that starts one unit earlier.
            QVERIFY2(start <= offset && offset < end, qPrintable(QString::number(offset)));
            QCOMPARE(c, whole.mid(start, end - start));
        }
        const QStringList lines = whole.split(QLatin1Char('\n'));
        int at = 0;
        // The text ends in "\n", so split leaves an empty string after the last line; it is no
        // line of the log and is dropped.
        for (const QString &line : lines.mid(0, lines.size() - 1)) {
            for (int probe : {at, at + int(line.size())}) { // a line's start and its "\n"
                int start = -1, end = -1;
                QCOMPARE(t->textAtOffset(probe, QAccessible::LineBoundary, &start, &end),
                         line + QLatin1Char('\n'));
                QCOMPARE(start, at);
            }
            // The 1 is for the "\n" that split took away. Without it the starts would drift by one
            // unit a line.
            at += int(line.size()) + 1;
        }
        QCOMPARE(at, t->characterCount());
        // The three sample lines come first, so line BLOCK + 3, counted from 0, is
        // mixed_line(BLOCK). The caret must then be 8 units past the start of that line.
        view->set_cursor({LogUtf16Index::BLOCK + 3, 8});
        QCOMPARE(t->cursorPosition(), int(whole.indexOf(mixed_line(LogUtf16Index::BLOCK))) + 8);
        QCOMPARE(t->text(0, t->characterCount()), whole);
    }

    void caret_and_selection_data()
    {
        QTest::addColumn<QString>("from"); // selection start: where this is
        QTest::addColumn<QString>("to"); // selection end: where this is
        QTest::newRow("across the em dash") << "127"
                                            << "risposta";
        // The selection runs from 48 to 54: both halves of the pair, " ok" and the line end, 6
        // units in one piece.
        QTest::newRow("the pair and its line end") << "\U0001F600"
                                                   << "plain";
        // The selection starts at 60 and ends at 40, so the caret lands before the text it
        // selects.
        QTest::newRow("backwards") << "ascii"
                                   << "attesa";
    }
    void caret_and_selection()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        auto view = sample_view();
        QAccessibleTextInterface *t = text_of(view.get());
        const QString whole = view->text();
        const int a = int(whole.indexOf(from)), b = int(whole.indexOf(to));
        // The first argument is the number of the selection; 0 is the only one used here.
        t->setSelection(0, a, b);
        QCOMPARE(t->selectionCount(), 1);
        int start = -1, end = -1;
        t->selection(0, &start, &end);
        // The range is reported in text order whichever way it was made, while the caret stays at
        // the end given last. For the backwards row that is 40 to 60 with the caret at 40.
        QCOMPARE(start, std::min(a, b));
        QCOMPARE(end, std::max(a, b));
        QCOMPARE(t->cursorPosition(), b);
        QCOMPARE(view->selected_text(), whole.mid(start, end - start));
        t->removeSelection(0);
        QCOMPARE(t->selectionCount(), 0);
        t->setCursorPosition(a);
        QCOMPARE(t->cursorPosition(), a);
        // The caret's column is its distance from the last "\n" before it. For the pair, 48 - 39 -
        // 1 = 8; on the first line the search gives -1, so the column is the offset itself.
        QCOMPARE(view->cursor().col, a - int(whole.lastIndexOf(QLatin1Char('\n'), a - 1)) - 1);
    }

    // Lengths count UTF-16 units, so deleting the one visible character of the pair takes 2. An
    // insertion has length 0.
    void edits_go_through_the_view_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("find");
        QTest::addColumn<int>("length"); // of the text replaced or deleted
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("event");
        const int ins = QAccessible::TextInserted, rem = QAccessible::TextRemoved,
                  upd = QAccessible::TextUpdated;
        QTest::newRow("insert after the em dash") << "insert"
                                                  << "risposta" << 0 << "X\u00e8" << ins;
        QTest::newRow("delete the pair") << "delete"
                                         << "\U0001F600" << 2 << QString() << rem;
        // Only the "\n" at 53 goes, which joins the second and third lines.
        QTest::newRow("delete a line end") << "delete"
                                           << "\nplain" << 1 << QString() << rem;
        QTest::newRow("replace a word") << "replace"
                                        << "ascii" << 5 << "\u03b4\u03ad\u03bb" << upd;
        // The 5 units from 51 are "ok\npl", so the edit takes a line end with it and leaves "ain
        // ascii" behind the new character.
        QTest::newRow("replace across lines") << "replace"
                                              << "ok\n"
                                              << 5 << "\U0001F4BE" << upd;
    }
    // The same edit is made on the view, through the interface, and on a plain string; text,
    // length and caret must then agree with the string.
    void edits_go_through_the_view()
    {
        QFETCH(QString, op);
        QFETCH(QString, find);
        QFETCH(int, length);
        QFETCH(QString, text);
        QFETCH(int, event);
        auto view = sample_view();
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(view.get());
        QAccessibleEditableTextInterface *edit = iface->editableTextInterface();
        QString whole = view->text();
        const int at = int(whole.indexOf(find));
        // Copied before the edit, as the event has to carry text that the view no longer holds.
        const QString removed = whole.mid(at, length);
        AccessibilityRecorder seen;
        if (op == QLatin1String("insert"))
            edit->insertText(at, text);
        else if (op == QLatin1String("delete"))
            edit->deleteText(at, at + length);
        else
            edit->replaceText(at, at + length, text);
        whole.replace(at, length, text);
        QCOMPARE(view->text(), whole);
        QCOMPARE(iface->textInterface()->characterCount(), int(whole.size()));
        // The caret was at the end and stays there.
        QCOMPARE(iface->textInterface()->cursorPosition(), int(whole.size()));
        // The changed text keeps the line's tag.
        const LogStore &store = view->store();
        for (qsizetype i = 0; i + 1 < store.line_count(); ++i)
            QCOMPARE(store.tag_at(store.line_start(i)), LogTag::ok);
        const auto changes = seen.of(view.get(), QAccessible::Event(event));
        // One edit is one event of its kind: a replacement comes as a single update with both the
        // old and the new text.
        QCOMPARE(changes.size(), size_t(1));
        QCOMPARE(changes[0].position, at);
        QCOMPARE(changes[0].inserted, text);
        QCOMPARE(changes[0].removed, removed);
    }

    // The steps build on each other: the offsets expected later add up the lines appended before,
    // and the recorder is emptied between steps so that counts start from 0.
    void events_tell_of_appends_clear_caret_and_selection()
    {
        auto view = sample_view();
        const QString whole = view->text();
        AccessibilityRecorder seen;
        QVERIFY(QAccessible::isActive());
        const QString line = QStringLiteral("[14:07:10] nuovo \u2014 \U0001F600\n");
        view->append_line(line, LogTag::warning);
        // The event may come only after the event loop has run, so the test waits for it.
        QTRY_COMPARE(seen.of(view.get(), QAccessible::TextInserted).size(), size_t(1));
        auto inserted = seen.of(view.get(), QAccessible::TextInserted);
        QCOMPARE(inserted[0].position, int(whole.size()));
        QCOMPARE(inserted[0].inserted, line);
        // The caret was at the end and follows it.
        auto moved = seen.of(view.get(), QAccessible::TextCaretMoved);
        QCOMPARE(moved.size(), size_t(1));
        // The new line is 22 units long, with 2 for the pair, so the caret goes from 66 to 88.
        QCOMPARE(moved[0].position, int(whole.size() + line.size()));

        // Lines that come close together are told as one insertion, shown
        // with them; the caret is told where it ended.
        // A quiet spell: the next line is told at once.
        QTRY_VERIFY(view->shows_appends_at_once());
        seen.events.clear();
        const QString more[] = {QStringLiteral("[14:07:11] a\n"), QStringLiteral("[14:07:11] b\n"),
                                QStringLiteral("[14:07:11] c\n")};
        for (const QString &l : more)
            view->append_line(l, LogTag::ok);
        // Read before the event loop can run again: at this point only the first of the three
        // lines has been told. Waiting here would let the other two in.
        inserted = seen.of(view.get(), QAccessible::TextInserted);
        QCOMPARE(inserted.size(), size_t(1));
        QCOMPARE(inserted[0].inserted, more[0]);
        QTRY_COMPARE(seen.of(view.get(), QAccessible::TextInserted).size(), size_t(2));
        inserted = seen.of(view.get(), QAccessible::TextInserted);
        // The second insertion starts behind the first of the short lines, at 66 + 22 + 13 = 101,
        // and holds the other two lines.
        QCOMPARE(inserted[1].position, int(whole.size() + line.size() + more[0].size()));
        QCOMPARE(inserted[1].inserted, more[1] + more[2]);
        moved = seen.of(view.get(), QAccessible::TextCaretMoved);
        // Three lines give two caret events, one for each insertion told.
        QCOMPARE(moved.size(), size_t(2));
        QCOMPARE(moved[1].position, int(view->text().size()));

        view->setFocus();
        seen.events.clear();
        // Ctrl+Home takes the caret to 0, Right to 1, and Shift+Right to 2 with the unit between 1
        // and 2 selected.
        QTest::keyClick(view.get(), Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(view.get(), Qt::Key_Right);
        QTest::keyClick(view.get(), Qt::Key_Right, Qt::ShiftModifier);
        moved = seen.of(view.get(), QAccessible::TextCaretMoved);
        QCOMPARE(moved.size(), size_t(3));
        QCOMPARE(moved[0].position, 0);
        QCOMPARE(moved[1].position, 1);
        QCOMPARE(moved[2].position, 2);
        auto selected = seen.of(view.get(), QAccessible::TextSelectionChanged);
        QCOMPARE(selected.size(), size_t(1)); // only the move that selects
        QCOMPARE(selected[0].start, 1);
        QCOMPARE(selected[0].end, 2);

        seen.events.clear();
        view->clear();
        const auto removed = seen.of(view.get(), QAccessible::TextRemoved);
        QCOMPARE(removed.size(), size_t(1));
        QCOMPARE(removed[0].position, 0);
        // A clear is told as one removal that carries the whole text, including the lines appended
        // during this test.
        QCOMPARE(removed[0].removed, whole + line + more[0] + more[1] + more[2]);
        moved = seen.of(view.get(), QAccessible::TextCaretMoved);
        QCOMPARE(moved.size(), size_t(1));
        // The key presses left the caret at 2, so the clear does move it.
        QCOMPARE(moved[0].position, 0);
        QCOMPARE(text_of(view.get())->characterCount(), 0);
    }

    // An empty rectangle stands for a character out of sight, which is how the test tells whether
    // scrolling worked.
    void geometry_and_scrolling()
    {
        auto view = sample_view();
        for (int i = 0; i < 200; ++i)
            view->append_line(mixed_line(i), LogTag::info);
        QAccessibleTextInterface *t = text_of(view.get());
        const QString whole = view->text();
        // The last line in sight: its first character has a box, and the
        // point in that box is its offset.
        const int last_line = int(whole.lastIndexOf(mixed_line(199)));
        const QRect box = t->characterRect(last_line);
        QVERIFY(!box.isEmpty());
        // A quarter of the width left of the centre is well inside the left half of the character,
        // so the nearest gap between characters is the one before it too.
        QCOMPARE(t->offsetAtPoint(box.center() - QPoint(box.width() / 4, 0)), last_line);
        // The first lines are out of sight until scrolled to.
        QVERIFY(t->characterRect(0).isEmpty());
        t->scrollToSubstring(0, 3);
        QVERIFY(!t->characterRect(0).isEmpty());
        QCOMPARE(t->cursorPosition(), int(whole.size())); // scrolling leaves the caret
    }
};

QTEST_MAIN(TestLogAccessibility)
#include "test_log_accessibility.moc"
