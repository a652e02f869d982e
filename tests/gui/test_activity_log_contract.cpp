// SPDX-License-Identifier: GPL-3.0-or-later

// Every implementation of the activity log's interface behaves the same, so
// that one can stand in for the other without touching callers.
#include <QtTest>

#include <QWidget>
#include <functional>
#include <memory>

#include "core/common/text_format.h"
#include "core/log/activity_export.h"
#include "gui/widgets/activity_log.h"
#include "gui/widgets/compact_log_view.h"
#include "plain_edit_activity_log.h"
#include "tag_letters.h"

using namespace orvalis;
using namespace orvalis::testing;

using Factory = std::function<std::unique_ptr<ActivityLog>(QWidget *)>;
Q_DECLARE_METATYPE(Factory)

namespace {

// Runs a small script on the log and its widget, one step a word:
//   o:text e:text ...  a log line "text\n" with that tag
//   type:text          typed at the cursor ("_" stands for a blank)
//   end home down right backspace   keys; end and home go to the ends of the log
//   clear              the log's own clear
void play(ActivityLog &log, const QString &script)
{
    QWidget *w = log.widget();
    for (const QString &step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString arg = step.section(QLatin1Char(':'), 1);
        const std::optional<LogTag> tag = tag_of_letter(step[0]);
        if (tag && step.size() > 1 && step[1] == QLatin1Char(':'))
            log.append_line(arg + QLatin1Char('\n'), *tag);
        else if (step.startsWith(QLatin1String("type:")))
            QTest::keyClicks(w, QString(arg).replace(QLatin1Char('_'), QLatin1Char(' ')));
        else if (step == QLatin1String("end"))
            QTest::keyClick(w, Qt::Key_End, Qt::ControlModifier);
        else if (step == QLatin1String("home"))
            QTest::keyClick(w, Qt::Key_Home, Qt::ControlModifier);
        else if (step == QLatin1String("down"))
            QTest::keyClick(w, Qt::Key_Down);
        else if (step == QLatin1String("right"))
            QTest::keyClick(w, Qt::Key_Right);
        else if (step == QLatin1String("backspace"))
            QTest::keyClick(w, Qt::Key_Backspace);
        else if (step == QLatin1String("clear"))
            log.clear();
        else
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
    }
}

} // namespace

class TestActivityLogContract : public QObject {
    Q_OBJECT

    static void add_implementations()
    {
        QTest::addColumn<Factory>("make");
        QTest::newRow("compact") << Factory(
            [](QWidget *p) { return std::unique_ptr<ActivityLog>(new CompactActivityLog(p)); });
        QTest::newRow("plain") << Factory(
            [](QWidget *p) { return std::unique_ptr<ActivityLog>(new PlainEditActivityLog(p)); });
    }

private slots:
    void lines_keep_text_and_tag_data() { add_implementations(); }
    void lines_keep_text_and_tag()
    {
        QFETCH(Factory, make);
        QWidget host;
        auto log = make(&host);
        QVERIFY(log->widget());
        QCOMPARE(log->text(), QString());
        QCOMPARE(log->line_count(), 0);

        const LogTag tags[] = {LogTag::ok, LogTag::error, LogTag::info, LogTag::warning,
                               LogTag::header};
        QString expected;
        for (int i = 0; i < 5; ++i) {
            const QString line = QStringLiteral("[10:00:0%1] riga %1 \u2714\n").arg(i);
            log->append_line(line, tags[i]);
            expected += line;
        }
        QCOMPARE(log->text(), expected);
        QCOMPARE(log->line_count(), 5);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(log->line_tag(i), std::optional<LogTag>(tags[i]));
        QCOMPARE(log->line_tag(5), std::nullopt);
        QCOMPARE(log->line_tag(-1), std::nullopt);
    }

    void clear_empties_and_logging_goes_on_data() { add_implementations(); }
    void clear_empties_and_logging_goes_on()
    {
        QFETCH(Factory, make);
        QWidget host;
        auto log = make(&host);
        log->append_line(QStringLiteral("uno\n"), LogTag::header);
        log->clear();
        log->clear();
        QCOMPARE(log->text(), QString());
        QCOMPARE(log->line_count(), 0);
        log->append_line(QStringLiteral("due\n"), LogTag::ok);
        QCOMPARE(log->text(), QStringLiteral("due\n"));
        QCOMPARE(log->line_count(), 1);
        QCOMPARE(log->line_tag(0), std::optional<LogTag>(LogTag::ok));
    }

    // Each logged line keeps its own tag over exactly its own text, whatever
    // the user typed or deleted before it; the text itself is only the
    // concatenation of what was logged and typed.
    void logged_text_keeps_its_tag_after_user_edits_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tags"); // one letter a character of the text
        QTest::newRow("typed at the end without a line end") << "o:uno end type:nota e:due w:tre"
                                                             << "uno\nnotadue\ntre\n"
                                                             << "ooo\n----eee\nwww\n";
        QTest::newRow("final line end deleted") << "o:uno end backspace e:due i:tre"
                                                << "unodue\ntre\n"
                                                << "oooeee\niii\n";
        QTest::newRow("final line end deleted, then typed") << "h:uno end backspace type:X e:due"
                                                            << "unoXdue\n"
                                                            << "hhhheee\n";
        QTest::newRow("typed in the middle") << "o:uno e:due home down right type:XY i:tre"
                                             << "uno\ndXYue\ntre\n"
                                             << "ooo\neeeee\niii\n";
        QTest::newRow("typed at a line start") << "o:uno e:due home down type:Z_ i:tre"
                                               << "uno\nZ due\ntre\n"
                                               << "ooo\neeeee\niii\n";
        QTest::newRow("typed text cleared, then logged") << "o:uno end type:nota clear e:due"
                                                         << "due\n"
                                                         << "eee\n";
        QTest::newRow("typed after a clear") << "o:uno clear type:nota e:due"
                                             << "notadue\n"
                                             << "----eee\n";
    }
    void logged_text_keeps_its_tag_after_user_edits()
    {
        QFETCH(QString, script);
        QFETCH(QString, text);
        QFETCH(QString, tags);
        QCOMPARE(tags.size(), text.size());
        const Factory implementations[] = {
            [](QWidget *p) { return std::unique_ptr<ActivityLog>(new CompactActivityLog(p)); },
            [](QWidget *p) { return std::unique_ptr<ActivityLog>(new PlainEditActivityLog(p)); }};
        for (const Factory &make : implementations) {
            QWidget host;
            auto log = make(&host);
            log->widget()->resize(400, 200);
            play(*log, script);
            QCOMPARE(log->text(), text);
            QString got;
            for (int i = 0; i < text.size(); ++i)
                got += text[i] == QLatin1Char('\n') ? QLatin1Char('\n')
                                                    : tag_letter(log->tag_at(i));
            QCOMPARE(got, tags);
            QCOMPARE(log->tag_at(-1), std::nullopt);
            QCOMPARE(log->tag_at(int(text.size())), std::nullopt);
            // Written with this system's line ends (CR LF on Windows).
            QCOMPARE(activity_export_bytes(log->text()),
                     to_native_line_ends(text.trimmed()).toUtf8());
        }
    }

    void a_message_over_several_lines_keeps_its_tag_data() { add_implementations(); }
    void a_message_over_several_lines_keeps_its_tag()
    {
        QFETCH(Factory, make);
        QWidget host;
        auto log = make(&host);
        log->append_line(QStringLiteral("[10:00:00] Errore invio email: riga uno\nriga due\n"),
                         LogTag::error);
        QCOMPARE(log->text(),
                 QStringLiteral("[10:00:00] Errore invio email: riga uno\nriga due\n"));
        QCOMPARE(log->line_count(), 2);
        QCOMPARE(log->line_tag(0), std::optional<LogTag>(LogTag::error));
        QCOMPARE(log->line_tag(1), std::optional<LogTag>(LogTag::error));
    }
};

QTEST_MAIN(TestActivityLogContract)
#include "test_activity_log_contract.moc"
