// SPDX-License-Identifier: GPL-3.0-or-later

// The window without a mouse and with a screen reader: the status panel's
// labels tell of every change of their text, the Tab order follows the
// screen on every tab, and a run goes from start-up to its verdict with the
// keyboard alone.
#include <QtTest>

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>

#include "accessibility_recorder.h"
#include "activity_parts.h"
#include "app_fixture.h"
#include "fast_run.h"
#include "gui/palette.h"
#include "setup_parts.h"
#include "status_parts.h"

using namespace orvalis;

namespace {

QString name_of(QObject *o)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(o);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// Whether `label` told of a change and now reads `text`.
bool announced(const AccessibilityRecorder &seen, QLabel *label, const QString &text)
{
    return !seen.of(label, QAccessible::NameChanged).empty() && name_of(label) == text
           && label->text() == text;
}

// Where a widget is on the screen.
QRect on_screen(const QWidget *w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

QString describe(const QWidget *w)
{
    return QStringLiteral("%1 \"%2\"")
        .arg(w->metaObject()->className(), name_of(const_cast<QWidget *>(w)));
}

// The widgets Tab visits inside `page`, from the first, in order.
QList<QWidget *> tab_walk(QWidget *page)
{
    QList<QWidget *> seen;
    for (int i = 0; i < 80; ++i) {
        QWidget *now = QApplication::focusWidget();
        if (now && page->isAncestorOf(now)) {
            if (!seen.isEmpty() && now == seen.first())
                break;
            if (!seen.isEmpty() && seen.last() == now) {
                qWarning("Tab does not leave %s", qPrintable(describe(now)));
                return {};
            }
            seen << now;
        } else if (!seen.isEmpty()) {
            break; // left the page
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    return seen;
}

// A window in fast motion, shown and active, for keys only.
struct KeyboardWindow : FastRunWindow {
    KeyboardWindow()
    {
        f->window.show();
        f->window.activateWindow();
    }
    static QWidget *focus() { return QApplication::focusWidget(); }
    static void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::keyClick(focus(), k, m);
    }
    static void type_over(const QString &text)
    {
        key(Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(focus(), text);
    }
};

} // namespace

class TestAppAccessibility : public QObject {
    Q_OBJECT
private slots:
    void status_labels_tell_of_their_changes_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("text");
        QTest::newRow("run status") << "test" << QStringLiteral("Test in corso\u2026");
        QTest::newRow("report file") << "log" << QStringLiteral("/tmp/esito <b>1</b>.txt");
        QTest::newRow("e-mail status") << "email" << QStringLiteral("Invio in corso\u2026");
        QTest::newRow("recipient") << "dest" << QStringLiteral("noc@example.com");
    }
    void status_labels_tell_of_their_changes()
    {
        QFETCH(QString, which);
        QFETCH(QString, text);
        AppFixture f;
        AccessibilityRecorder seen;
        QLabel *label = nullptr;
        if (which == QLatin1String("test") || which == QLatin1String("log")) {
            f.app->status_panel().show_run(
                which == QLatin1String("test") ? text : QStringLiteral("x"), Tone::waiting,
                which == QLatin1String("log") ? text : QString());
            label = which == QLatin1String("test") ? status_part(*f.app, status_panel::RUN_STATUS)
                                                   : status_part(*f.app, status_panel::REPORT_FILE);
        } else {
            f.app->status_panel().show_email(
                which == QLatin1String("email") ? text : QStringLiteral("x"), Tone::waiting,
                which == QLatin1String("dest") ? text : QString());
            label = which == QLatin1String("email")
                        ? status_part(*f.app, status_panel::EMAIL_STATUS)
                        : status_part(*f.app, status_panel::RECIPIENT);
        }
        QVERIFY2(announced(seen, label, text), qPrintable(name_of(label)));
        // The caption goes with the value.
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(label);
        QVERIFY(!iface->text(QAccessible::Description).isEmpty());
    }

    void tab_order_follows_the_screen_on_every_tab()
    {
        KeyboardWindow w;
        QVERIFY(QTest::qWaitForWindowActive(&w.f->window));
        setup_parts(w.app).count->setValue(5);
        refresh_fields(w.app->setup_page()); // entries made after start-up
        QTabWidget *tabs = tabs_of(w.app);
        for (int t = 0; t < tabs->count(); ++t) {
            tabs->setCurrentIndex(t);
            tabs->tabBar()->setFocus();
            QTest::keyClick(tabs->tabBar(), Qt::Key_Tab);
            const QList<QWidget *> walk = tab_walk(tabs->widget(t));
            QVERIFY2(walk.size() >= 3, qPrintable(QString::number(t)));
            for (int i = 1; i < walk.size(); ++i) {
                const QRect a = on_screen(walk[i - 1]), b = on_screen(walk[i]);
                const bool same_row = a.top() < b.bottom() && b.top() < a.bottom();
                const bool after = same_row ? b.left() > a.left() : b.center().y() > a.center().y();
                QVERIFY2(after, qPrintable(describe(walk[i - 1]) + " -> " + describe(walk[i])));
            }
        }
    }

    // From start-up to a verdict with keys only: Tab to the count, type it,
    // the entries, the report name and the duration, Space on the start
    // button, the arrows back to the first tab, Return on pause and again to
    // resume; the status panel and the verdict tell a screen reader of every
    // step.
    void a_run_with_the_keyboard_alone()
    {
        KeyboardWindow w;
        MainWindow *app = w.app;
        QVERIFY(QTest::qWaitForWindowActive(&w.f->window));
        AccessibilityRecorder seen;
        for (int i = 0; i < 40 && w.focus() != setup_parts(app).count; ++i)
            w.key(Qt::Key_Tab);
        QCOMPARE(w.focus(), setup_parts(app).count);
        w.type_over(QStringLiteral("2"));
        w.key(Qt::Key_Return);
        QCOMPARE(setup_parts(app).address_entries().size(), 2);

        w.key(Qt::Key_Tab);
        QCOMPARE(w.focus(), setup_parts(app).refresh);
        const QStringList addresses = {QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2")};
        for (int i = 0; i < addresses.size(); ++i) {
            w.key(Qt::Key_Tab);
            QCOMPARE(w.focus(), setup_parts(app).address_entries()[i]);
            w.type_over(addresses[i]);
        }
        w.key(Qt::Key_Tab);
        QCOMPARE(w.focus(), setup_parts(app).report_name);
        w.type_over(QStringLiteral("tastiera.txt"));
        w.key(Qt::Key_Tab);
        QCOMPARE(w.focus(), setup_parts(app).duration);
        w.type_over(QStringLiteral("0.05")); // three seconds, in fast motion
        w.key(Qt::Key_Tab);
        QCOMPARE(w.focus(), setup_parts(app).start);
        w.key(Qt::Key_Space);
        QVERIFY(w.f->dialogs->errors.isEmpty());
        QVERIFY(!setup_parts(app).start->isEnabled());
        QVERIFY(run_going(app));
        QVERIFY(announced(seen, status_part(*app, status_panel::RUN_STATUS),
                          status_part(*app, status_panel::RUN_STATUS)->text()));

        // The run shows its activity tab, with the focus on the tabs: back
        // to the first with the arrows, then Tab to pause, the form's
        // inputs locked on the way.
        QCOMPARE(tabs_of(app)->currentWidget(), &app->activity());
        QCOMPARE(w.focus(), tabs_of(app)->tabBar());
        w.key(Qt::Key_Left);
        w.key(Qt::Key_Left);
        QCOMPARE(tabs_of(app)->currentWidget(), (&app->setup_page()));
        w.key(Qt::Key_Tab);
        QCOMPARE(w.focus(), setup_parts(app).pause);
        w.key(Qt::Key_Return);
        QCOMPARE(app->controller().state(), RunState::paused);
        w.key(Qt::Key_Return);
        QCOMPARE(app->controller().state(), RunState::running);

        QVERIFY(w.wait_for_end(30000));
        QCOMPARE(setup_parts(app).address_entries()[1]->text(), addresses[1]);
        QVERIFY(!setup_parts(app).verdict->text().isEmpty());
        QVERIFY(announced(seen, setup_parts(app).verdict, setup_parts(app).verdict->text()));
        QVERIFY(announced(seen, activity_parts(app->activity()).result,
                          setup_parts(app).verdict->text()));
        QVERIFY(announced(seen, status_part(*app, status_panel::REPORT_FILE),
                          status_part(*app, status_panel::REPORT_FILE)->text()));
        QVERIFY(status_part(*app, status_panel::REPORT_FILE)
                    ->text()
                    .endsWith(QStringLiteral("tastiera.txt")));
    }
};

QTEST_MAIN(TestAppAccessibility)
#include "test_app_accessibility.moc"
