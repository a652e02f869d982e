// Every implementation of the activity log's interface behaves the same, so
// that one can stand in for the other without touching callers.
#include <QtTest>

#include <QWidget>
#include <functional>
#include <memory>

#include "gui/widgets/activity_log.h"
#include "gui/widgets/compact_log_view.h"
#include "gui/widgets/plain_edit_activity_log.h"

using namespace orvalis;

using Factory = std::function<std::unique_ptr<ActivityLog>(QWidget *)>;
Q_DECLARE_METATYPE(Factory)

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
