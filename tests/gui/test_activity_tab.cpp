// SPDX-License-Identifier: GPL-3.0-or-later

#include <QtTest>

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>

#include "activity_parts.h"
#include "core/common/text_format.h"
#include "core/run/run_looks.h"
#include "fake_dialogs.h"
#include "gui/activity_page.h"
#include "gui/palette.h"
#include "gui/widgets/activity_log.h"
#include "gui/widgets/compact_log_view.h"
#include "gui/widgets/ui_kit.h"
#include "permissions.h"

using namespace orvalis;

Q_DECLARE_METATYPE(orvalis::LogTag)
Q_DECLARE_METATYPE(orvalis::BarLook)

namespace {

// The activity page alone, with fake dialogs, a settable clock and a
// temporary folder to save into.
struct PageFixture {
    QTemporaryDir dir;
    FakeDialogs dialogs;
    // What the page's clock says; tests move it as they like.
    QDateTime clock{QDate(2025, 3, 5), QTime(14, 7, 9)};
    ActivityPage page{dialogs, [this] { return clock; }};

    QString path(const QString &name) const { return dir.filePath(name); }
    const ActivityLog &log() const { return page.log(); }
    QLabel *bar() const { return activity_parts(page).bar; }
    QLabel *result() const { return activity_parts(page).result; }
    QLabel *note() const { return activity_parts(page).save_note; }
    QPushButton *save_button() const { return activity_parts(page).save_button; }
    QPushButton *clear_button() const { return activity_parts(page).clear_button; }
};

CompactLogView *edit_of(const PageFixture &f) { return activity_parts(f.page).log_view; }

QByteArray read_file(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return file.readAll();
}

QByteArray native(const char *text)
{
    return to_native_line_ends(QString::fromUtf8(text)).toUtf8();
}

// The page's clock at hh:mm:ss on the fixture's day.
void set_clock(PageFixture &f, int h, int m, int s)
{
    f.clock = QDateTime(f.clock.date(), QTime(h, m, s));
}

void type_at_end(CompactLogView *edit, const QString &text)
{
    QTest::keyClick(edit, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
}

} // namespace

class TestActivityTab : public QObject {
    Q_OBJECT
private slots:
    void starts_idle_with_an_empty_editable_log()
    {
        PageFixture f;
        QCOMPARE(f.bar()->text(),
                 QStringLiteral(
                     "  Nessun test in corso. Avvia il test dalla scheda 'Configurazione Test'."));
        QCOMPARE(text_color(f.bar()), QStringLiteral("#bdc3c7"));
        QCOMPARE(background_color(f.bar()), QStringLiteral("#34495e"));
        QCOMPARE(f.result()->text(), QString());
        QCOMPARE(f.note()->text(), QString());
        QCOMPARE(text_color(f.note()), C_MUTED);
        QCOMPARE(f.save_button()->text(),
                 QStringLiteral("\U0001F4BE  Salva attivit\u00e0 in file di testo"));
        QCOMPARE(f.clear_button()->text(), QStringLiteral("\U0001F5D1  Pulisci log"));
        QCOMPARE(f.save_button()->accessibleName(),
                 QStringLiteral("Salva attivit\u00e0 in file di testo"));
        QCOMPARE(f.clear_button()->accessibleName(), QStringLiteral("Pulisci log"));
        QCOMPARE(f.save_button()->cursor().shape(), Qt::PointingHandCursor);

        CompactLogView *edit = edit_of(f);
        QVERIFY(edit);
        QVERIFY(f.page.isAncestorOf(edit));
        QCOMPARE(edit->font().families(), mono_families());
        QCOMPARE(edit->font().pointSize(), 9);
        QCOMPARE(edit->palette().color(QPalette::Base).name(), DARK_BG);
        QCOMPARE(edit->palette().color(QPalette::Text).name(), QStringLiteral("#ffffff")); // cursor
        QCOMPARE(edit->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff); // lines wrap
        QCOMPARE(edit->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(f.log().text(), QString());
        QCOMPARE(f.log().line_count(), 0);
        // Editable: what is typed is in the log, and can be deleted again.
        QTest::keyClicks(edit, QStringLiteral("x"));
        QCOMPARE(f.log().text(), QStringLiteral("x"));
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(f.log().text(), QString());
    }

    void fonts_of_the_activity_tab()
    {
        PageFixture f;
        auto check = [](QWidget *w, int points, bool bold, bool italic) {
            QCOMPARE(w->font().families(), sans_families());
            QCOMPARE(w->font().pointSize(), points);
            QCOMPARE(w->font().bold(), bold);
            QCOMPARE(w->font().italic(), italic);
        };
        check(f.bar(), 10, false, false);
        check(f.result(), 13, true, false);
        check(f.note(), 9, false, true);
        check(f.save_button(), 9, true, false);
        check(f.clear_button(), 9, true, false);
        QCOMPARE(background_color(f.result()), BG);
        QCOMPARE(background_color(f.note()), QStringLiteral("#e8ecef"));
        QCOMPARE(f.result()->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    }

    void log_line_has_time_stamp_colour_and_weight_data()
    {
        QTest::addColumn<LogTag>("tag");
        QTest::addColumn<QString>("color");
        QTest::addColumn<bool>("bold");
        QTest::newRow("ok") << LogTag::ok << C_OK << false;
        QTest::newRow("error") << LogTag::error << C_ERR << false;
        QTest::newRow("info") << LogTag::info << C_INFO << false;
        QTest::newRow("warning") << LogTag::warning << C_WARN << false;
        QTest::newRow("header") << LogTag::header << C_HEAD << true;
    }
    void log_line_has_time_stamp_colour_and_weight()
    {
        QFETCH(LogTag, tag);
        QFETCH(QString, color);
        QFETCH(bool, bold);
        PageFixture f;
        set_clock(f, 9, 5, 3);
        f.page.append(QStringLiteral("Ping OK"), tag);
        QCOMPARE(f.log().text(), QStringLiteral("[09:05:03] Ping OK\n"));
        QCOMPARE(f.log().line_count(), 1);
        QCOMPARE(f.log().line_tag(0), std::optional<LogTag>(tag));

        // What is drawn: the whole line in the tag's colour, bold for
        // headers only.
        CompactLogView *edit = edit_of(f);
        const std::optional<LogTag> drawn = edit->store().line_tag(0);
        QCOMPARE(edit->text_color(drawn).name(), color);
        QCOMPARE(edit->log_font(drawn).bold(), bold);
        QCOMPARE(edit->log_font(drawn).pointSize(), 9);
    }

    void log_without_tag_is_info()
    {
        PageFixture f;
        f.page.append(QStringLiteral("Avvio"));
        QCOMPARE(f.log().line_tag(0), std::optional<LogTag>(LogTag::info));
    }

    void lines_go_to_the_end_whatever_the_user_does()
    {
        PageFixture f;
        f.page.resize(800, 500);
        f.page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.page));
        CompactLogView *edit = edit_of(f);
        for (int i = 0; i < 200; ++i)
            f.page.append(QStringLiteral("riga %1").arg(i), i % 2 ? LogTag::ok : LogTag::error);
        QScrollBar *bar = edit->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QTRY_COMPARE(bar->value(), bar->maximum());

        // The user scrolls up and puts the cursor at the top: the next line
        // still goes to the end, the view follows, the cursor stays.
        QTest::keyClick(edit, Qt::Key_Home, Qt::ControlModifier);
        bar->setValue(0);
        f.page.append(QStringLiteral("ultima"), LogTag::warning);
        QCOMPARE(edit->cursor(), (CompactLogView::Pos{0, 0}));
        QTRY_COMPARE(bar->value(), bar->maximum());
        QVERIFY(f.log().text().endsWith(QStringLiteral("] ultima\n")));
        QCOMPARE(f.log().line_count(), 201);
        QCOMPARE(f.log().line_tag(200), std::optional<LogTag>(LogTag::warning));
        QCOMPARE(f.log().line_tag(0), std::optional<LogTag>(LogTag::error));
    }

    void a_line_logged_just_before_the_page_goes_is_harmless()
    {
        {
            PageFixture f;
            f.page.append(QStringLiteral("ultima riga"));
        }
        QCoreApplication::processEvents(); // the pending scroll must not run
    }

    void typed_text_is_untagged_and_exported()
    {
        PageFixture f;
        f.page.append(QStringLiteral("prima"), LogTag::ok);
        type_at_end(edit_of(f), QStringLiteral("nota a mano"));
        f.page.append(QStringLiteral("dopo"), LogTag::error);
        QCOMPARE(f.log().text(), QStringLiteral("[14:07:09] prima\nnota a mano[14:07:09] dopo\n"));
        QCOMPARE(f.log().line_tag(1), std::nullopt);

        f.dialogs.save_path = f.path(QStringLiteral("log.txt"));
        f.page.save_log();
        QCOMPARE(read_file(f.dialogs.save_path),
                 native("[14:07:09] prima\nnota a mano[14:07:09] dopo"));
    }

    void export_writes_the_trimmed_text_with_native_line_ends()
    {
        PageFixture f;
        CompactLogView *edit = edit_of(f);
        type_at_end(edit, QStringLiteral("   "));
        QTest::keyClick(edit, Qt::Key_Return);
        f.page.append(QStringLiteral("uno"), LogTag::header);
        f.page.append(QStringLiteral("due"), LogTag::ok);
        f.page.append(QStringLiteral("tre \u2714 \u00e8"), LogTag::error);
        QTest::keyClick(edit, Qt::Key_Return);
        type_at_end(edit, QStringLiteral("\t "));

        const QString target = f.path(QStringLiteral("esportato.txt"));
        f.dialogs.save_path = target;
        f.clock = QDateTime(QDate(2025, 3, 5), QTime(14, 7, 9));
        f.page.save_log();

        QCOMPARE(f.dialogs.save_requests.size(), 1);
        const FakeDialogs::SaveRequest &req = f.dialogs.save_requests.first();
        QCOMPARE(req.title, QStringLiteral("Salva attivit\u00e0 in tempo reale"));
        QCOMPARE(req.initial_name, QStringLiteral("attivita_20250305_140709.txt"));
        QCOMPARE(req.default_ext, QStringLiteral(".txt"));
        QCOMPARE(req.filters.size(), 2);
        QCOMPARE(req.filters[0].name, QStringLiteral("File di testo"));
        QCOMPARE(req.filters[0].pattern, QStringLiteral("*.txt"));
        QCOMPARE(req.filters[1].name, QStringLiteral("Tutti i file"));
        QCOMPARE(req.filters[1].pattern, QStringLiteral("*.*"));

        const QByteArray bytes = read_file(target);
        QCOMPARE(bytes, native("[14:07:09] uno\n[14:07:09] due\n[14:07:09] tre \u2714 \u00e8"));
        QVERIFY(bytes.endsWith("\u00e8"));
        QCOMPARE(f.note()->text(), QStringLiteral("\u2714  Salvato: esportato.txt"));
        QCOMPARE(text_color(f.note()), C_OK);
    }

    void export_replaces_an_existing_file()
    {
        PageFixture f;
        const QString target = f.path(QStringLiteral("vecchio.txt"));
        {
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(QByteArray(5000, 'x'));
        }
        f.page.append(QStringLiteral("nuovo"));
        f.dialogs.save_path = target;
        f.page.save_log();
        QCOMPARE(read_file(target), QByteArray("[14:07:09] nuovo"));
    }

    void blank_log_says_empty_and_opens_no_dialog_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("nothing") << QString();
        QTest::newRow("spaces and empty lines") << QStringLiteral("   \n\n  \t \n");
    }
    void blank_log_says_empty_and_opens_no_dialog()
    {
        QFETCH(QString, typed);
        PageFixture f;
        edit_of(f)->insert_text(typed);
        f.dialogs.save_path = f.path(QStringLiteral("vuoto.txt"));
        f.page.save_log();
        QCOMPARE(f.note()->text(), QStringLiteral("Il log \u00e8 vuoto."));
        QCOMPARE(text_color(f.note()), C_WARN);
        QVERIFY(f.dialogs.save_requests.isEmpty());
        QVERIFY(!QFile::exists(f.dialogs.save_path));
    }

    void cancelled_dialog_changes_nothing()
    {
        PageFixture f;
        f.page.clear_log_asked();
        f.page.append(QStringLiteral("qualcosa"));
        f.dialogs.save_path.clear();
        f.page.save_log();
        QCOMPARE(f.dialogs.save_requests.size(), 1);
        QCOMPARE(f.note()->text(), QStringLiteral("Log pulito."));
        QCOMPARE(text_color(f.note()), C_MUTED);
        QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files), QStringList());
    }

    void lines_added_while_the_dialog_is_open_are_not_exported()
    {
        PageFixture f;
        f.page.append(QStringLiteral("prima"));
        f.dialogs.save_path = f.path(QStringLiteral("a.txt"));
        f.dialogs.while_save_dialog_open = [&f] { f.page.append(QStringLiteral("durante")); };
        f.page.save_log();
        QCOMPARE(read_file(f.dialogs.save_path), QByteArray("[14:07:09] prima"));
        QCOMPARE(f.log().line_count(), 2);
    }

    void write_failure_is_shown_and_a_later_export_succeeds_data()
    {
        QTest::addColumn<QString>("bad_path");
        QTest::newRow("missing folder") << QStringLiteral("manca/log.txt");
        QTest::newRow("a folder") << QStringLiteral(".");
        QTest::newRow("below a file") << QStringLiteral("file.txt/log.txt");
    }
    void write_failure_is_shown_and_a_later_export_succeeds()
    {
        QFETCH(QString, bad_path);
        PageFixture f;
        {
            QFile plain(f.path(QStringLiteral("file.txt")));
            QVERIFY(plain.open(QIODevice::WriteOnly));
        }
        f.page.append(QStringLiteral("uno"), LogTag::ok);
        f.page.append(QStringLiteral("due"), LogTag::error);
        const QString before = f.log().text();

        f.dialogs.save_path = f.path(bad_path);
        f.page.save_log();
        const QString shown = f.note()->text();
        QVERIFY2(shown.startsWith(QStringLiteral("\u2716  Errore: ")), qPrintable(shown));
        QVERIFY2(shown.size() > QStringLiteral("\u2716  Errore: ").size() + 3, qPrintable(shown));
        QCOMPARE(text_color(f.note()), C_ERR);
        QCOMPARE(f.log().text(), before);
        QCOMPARE(f.log().line_tag(1), std::optional<LogTag>(LogTag::error));

        f.dialogs.save_path = f.path(QStringLiteral("buono.txt"));
        f.page.save_log();
        QCOMPARE(f.note()->text(), QStringLiteral("\u2714  Salvato: buono.txt"));
        QCOMPARE(read_file(f.dialogs.save_path), native("[14:07:09] uno\n[14:07:09] due"));
    }

    // A folder the user may not write to: neither a new file nor one already
    // there (the export writes beside it and moves the result over it).
    void export_into_a_read_only_folder_changes_nothing()
    {
        ORVALIS_SKIP_AS_ROOT();
        PageFixture f;
        QVERIFY(QDir(f.dir.path()).mkdir(QStringLiteral("ro")));
        {
            QFile old(f.path(QStringLiteral("ro/old.txt")));
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old export");
        }
        f.page.append(QStringLiteral("uno"), LogTag::ok);
        const QString before = f.log().text();
        TemporaryMode read_only(f.path(QStringLiteral("ro")), 0555);
        QVERIFY(read_only.ok());
        for (const QString &name : {QStringLiteral("ro/new.txt"), QStringLiteral("ro/old.txt")}) {
            f.dialogs.save_path = f.path(name);
            f.page.save_log();
            const QString shown = f.note()->text();
            QVERIFY2(shown.startsWith(QStringLiteral("\u2716  Errore: ")), qPrintable(shown));
            QVERIFY2(shown.size() > QStringLiteral("\u2716  Errore: ").size() + 3,
                     qPrintable(shown));
            QCOMPARE(text_color(f.note()), C_ERR);
            QCOMPARE(f.log().text(), before);
        }
        read_only.restore();
        QCOMPARE(QDir(f.path(QStringLiteral("ro"))).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("old.txt")});
        QCOMPARE(read_file(f.path(QStringLiteral("ro/old.txt"))), QByteArray("old export"));
    }

    void clear_twice_says_log_cleaned_and_logging_goes_on()
    {
        PageFixture f;
        f.page.append(QStringLiteral("uno"), LogTag::header);
        for (int i = 0; i < 2; ++i) {
            f.note()->setText(QStringLiteral("altro"));
            f.page.clear_log_asked();
            QCOMPARE(f.note()->text(), QStringLiteral("Log pulito."));
            QCOMPARE(text_color(f.note()), C_MUTED);
            QCOMPARE(f.log().text(), QString());
            QCOMPARE(f.log().line_count(), 0);
        }
        QTest::keyClicks(edit_of(f), QStringLiteral("x")); // still editable
        QCOMPARE(f.log().text(), QStringLiteral("x"));
        QTest::keyClick(edit_of(f), Qt::Key_Backspace);
        f.page.append(QStringLiteral("due"), LogTag::ok);
        QCOMPARE(f.log().text(), QStringLiteral("[14:07:09] due\n"));
        QCOMPARE(f.log().line_tag(0), std::optional<LogTag>(LogTag::ok));
    }

    void buttons_run_their_actions()
    {
        PageFixture f;
        f.page.append(QStringLiteral("uno"));
        f.dialogs.save_path = f.path(QStringLiteral("da_bottone.txt"));
        f.save_button()->click();
        QVERIFY(QFile::exists(f.dialogs.save_path));
        f.clear_button()->click();
        QCOMPARE(f.log().text(), QString());
        QCOMPARE(f.note()->text(), QStringLiteral("Log pulito."));
    }

    void bar_shows_each_state_of_a_run_data()
    {
        const QDateTime at(QDate(2025, 3, 5), QTime(14, 7, 9));
        QTest::addColumn<BarLook>("look");
        QTest::addColumn<QString>("background");
        QTest::newRow("running") << running_bar(3, at) << QStringLiteral("#c0392b");
        QTest::newRow("paused") << paused_bar() << QStringLiteral("#e67e22");
        QTest::newRow("finished, no issues")
            << finished_bar(at, Verdict{verdict_text(false), Tone::ok})
            << QStringLiteral("#27ae60");
        QTest::newRow("finished with issues")
            << finished_bar(at, Verdict{verdict_text(true), Tone::failed})
            << QStringLiteral("#c0392b");
    }
    void bar_shows_each_state_of_a_run()
    {
        QFETCH(BarLook, look);
        QFETCH(QString, background);
        PageFixture f;
        f.page.show_bar(look);
        QCOMPARE(f.bar()->text(), look.text);
        QCOMPARE(text_color(f.bar()), WHITE);
        QCOMPARE(background_color(f.bar()), background);
        QCOMPARE(f.bar()->textFormat(), Qt::PlainText);
    }

    void verdict_shows_in_its_colour_and_clears_keeping_its_height_data()
    {
        QTest::addColumn<bool>("issues");
        QTest::newRow("no issues") << false;
        QTest::newRow("issues") << true;
    }
    void verdict_shows_in_its_colour_and_clears_keeping_its_height()
    {
        QFETCH(bool, issues);
        PageFixture f;
        const Verdict verdict{verdict_text(issues), issues ? Tone::failed : Tone::ok};
        const int empty_height = f.result()->sizeHint().height();
        f.page.show_verdict(verdict);
        QCOMPARE(f.result()->text(), verdict.text);
        QCOMPARE(text_color(f.result()), issues ? C_ERR : C_OK);
        QCOMPARE(background_color(f.result()), BG);
        QCOMPARE(f.result()->sizeHint().height(), empty_height);
        f.page.clear_verdict();
        QCOMPARE(f.result()->text(), QString());
        QCOMPARE(f.result()->minimumHeight(), QFontMetrics(f.result()->font()).height() + 10);
    }

    // A run starting empties the log; the toolbar's note stays as it was.
    void clear_log_empties_the_log_only()
    {
        PageFixture f;
        f.page.append(QStringLiteral("uno"), LogTag::ok);
        f.dialogs.save_path = f.path(QStringLiteral("prima.txt"));
        f.page.save_log();
        f.page.clear_log();
        QCOMPARE(f.log().text(), QString());
        QCOMPARE(f.log().line_count(), 0);
        QCOMPARE(f.note()->text(), QStringLiteral("\u2714  Salvato: prima.txt"));
        QCOMPARE(text_color(f.note()), C_OK);
    }

    void without_a_clock_lines_carry_the_real_time()
    {
        FakeDialogs dialogs;
        ActivityPage page(dialogs, {});
        const QTime before = QTime::currentTime();
        page.append(QStringLiteral("ora"), LogTag::ok);
        const QTime after = QTime::currentTime();
        const QString text = page.log().text();
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^\\[(\\d\\d:\\d\\d:\\d\\d)\\] ora\\n$")).match(text);
        QVERIFY2(m.hasMatch(), qPrintable(text));
        const QTime stamped = QTime::fromString(m.captured(1), QStringLiteral("HH:mm:ss"));
        const QTime low(before.hour(), before.minute(), before.second());
        QVERIFY2(before > after || (low <= stamped && stamped <= after), qPrintable(text));
        QCOMPARE(page.log().line_tag(0), std::optional<LogTag>(LogTag::ok));
    }
};

QTEST_MAIN(TestActivityTab)
#include "test_activity_tab.moc"
