// SPDX-License-Identifier: GPL-3.0-or-later

#include <QtTest>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRawFont>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTextLayout>
#include <QWheelEvent>

#include "activity_parts.h"
#include "app_fixture.h"
#include "core/common/contrast.h"
#include "email_widgets.h"
#include "gui/activity_page.h"
#include "gui/palette.h"
#include "gui/widgets/ui_kit.h"
#include "settle.h"
#include "setup_parts.h"
#include "status_parts.h"
#include "table_feed.h"

using namespace orvalis;

namespace {

QLabel *label_with_text(QWidget *root, const QString &text)
{
    for (QLabel *l : root->findChildren<QLabel *>())
        if (l->text() == text)
            return l;
    return nullptr;
}

// Sends a wheel event with vertical delta `delta` to `target`, as the
// window system would deliver it; true when something took it.
bool send_wheel(QWidget *target, int delta)
{
    const QPointF pos(5, 5);
    QWheelEvent ev(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &ev);
    return ev.isAccepted();
}

// The window takes wheel events over any part of itself (the header here)
// for the first tab's page only while that tab is in front.
bool wheel_rule_armed(const MainWindow *w)
{
    return send_wheel(window_part(w, main_window::HEADER), 0);
}

// Shows the window 980 by 660 with 20 address fields and a full live
// table, so that the first tab's page is taller than its view.
bool show_tall_first_tab(AppFixture &f)
{
    f.window.show();
    if (!QTest::qWaitForWindowExposed(&f.window))
        return false;
    f.window.resize(980, 660);
    setup_parts(f.app).count->setValue(20);
    refresh_fields(f.app->setup_page());
    TableFeed{f.app->controller()}.build(setup_parts(f.app).address_texts());
    QScrollBar *bar = setup_parts(f.app).canvas->verticalScrollBar();
    return QTest::qWaitFor(
        [&] { return bar->maximum() > setup_parts(f.app).canvas->viewport()->height(); }, 2000);
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void opens_with_title_size_and_captions()
    {
        AppFixture f;
        QCOMPARE(f.window.windowTitle(), QStringLiteral("Orvalis \u2014 Multi-IP"));
        QCOMPARE(f.window.size(), QSize(980, 900));
        QCOMPARE(f.window.minimumSize(), QSize(820, 660));
        QCOMPARE(background_color(&f.window), HDR_BG);
        QVERIFY(label_with_text(&f.window, QStringLiteral("ORVALIS \u2014 MULTI-IP")));

        QTabWidget *nb = tabs_of(f.app);
        QCOMPARE(nb->count(), 3);
        QCOMPARE(nb->tabText(0), QStringLiteral("  Configurazione Test  "));
        QCOMPARE(nb->tabText(1), QStringLiteral("  Configurazione IMAP  "));
        QCOMPARE(nb->tabText(2), QStringLiteral("  Attivit\u00e0 in tempo reale  "));
        QCOMPARE(nb->widget(0), (&f.app->setup_page()));
        QCOMPARE(nb->widget(1), static_cast<QWidget *>(&f.app->email()));
        QCOMPARE(nb->widget(2), &f.app->activity());
        QCOMPARE(nb->currentIndex(), 0);
        for (QWidget *page :
             {static_cast<QWidget *>(&f.app->setup_page()), static_cast<QWidget *>(&f.app->email()),
              static_cast<QWidget *>(&f.app->activity())})
            QCOMPARE(background_color(page), BG);
        // The caption of a tab can change at any time.
        nb->setTabText(2, QStringLiteral("  Attivit\u00e0 in tempo reale  \u25cf  "));
        QCOMPARE(nb->tabText(2), QStringLiteral("  Attivit\u00e0 in tempo reale  \u25cf  "));
    }

    // The e-mail tab uses the settings file the window was given. The tab is
    // built, and the file read, when it is first opened or the window needs
    // its settings; showing the window builds neither.
    void the_settings_file_is_loaded_at_start_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("the window shown, then the settings asked for") << "painted";
        QTest::newRow("the tab opened first") << "opened";
        QTest::newRow("the settings asked for") << "asked";
        QTest::newRow("the page locked by a run") << "locked";
    }
    void the_settings_file_is_loaded_at_start()
    {
        QFETCH(QString, how);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("orvalis_config.json"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("{\"smtp_server\": \"smtp.local\", \"email_enabled\": true, "
                "\"saved_at\": \"2025-01-02 03:04:05\"}");
        f.close();
        AppSeams seams;
        seams.config_file = file;
        AppFixture app(seams);
        auto *page = app.window.findChild<EmailSettingsPage *>();
        QVERIFY(page);
        QVERIFY(!page->built()); // nothing of it made before the window shows
        if (how == "painted") {
            app.window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&app.window));
            QVERIFY(orvalis::testing::settle(&app.window)); // painted and laid out
            QVERIFY(!page->built());
        } else if (how == "opened") {
            app.window.findChild<QTabWidget *>(main_window::TABS)->setCurrentIndex(EMAIL_TAB);
            QVERIFY(page->built());
        } else if (how == "locked") {
            page->set_locked(true);
            QVERIFY(page->built());
            QVERIFY(!EmailWidgets(*page).server->isEnabled());
        }
        QCOMPARE(&app.app->email(), page);
        QCOMPARE(page->config_file(), file);
        QVERIFY(page->email_enabled());
        QCOMPARE(page->settings().server, QString("smtp.local"));
        QCOMPARE(EmailWidgets(*page).file_status->text(),
                 QString("\u2714  Configurazione caricata (salvata il 2025-01-02 03:04:05)"));
    }

    // Lines logged before the activity tab is built are in its log, in
    // view at the end, once it is shown.
    void the_log_takes_lines_before_its_tab_is_built()
    {
        AppFixture f;
        auto *page = f.window.findChild<ActivityPage *>();
        QVERIFY(page && !page->built());
        for (int i = 0; i < 200; ++i)
            page->append(QStringLiteral("riga %1").arg(i));
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QVERIFY(!page->built());
        tabs_of(f.app)->setCurrentIndex(ACTIVITY_TAB);
        QVERIFY(page->built());
        QCOMPARE(page->log().line_count(), 200);
        QVERIFY(page->log().text().endsWith(QStringLiteral("riga 199\n")));
        QScrollBar *bar = activity_parts(*page).log_view->verticalScrollBar();
        QVERIFY(bar && bar->maximum() > 0);
        QTRY_COMPARE(bar->value(), bar->maximum());
    }

    // The tabs not in view are built when first opened: the window keeps
    // its size, and the tab bar its place, when they are.
    void building_a_tab_leaves_the_window_as_it_was()
    {
        AppFixture f;
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QTabWidget *tabs = tabs_of(f.app);
        const QSize size = f.window.size();
        const QRect bar = tabs->tabBar()->geometry();
        for (int tab : {EMAIL_TAB, ACTIVITY_TAB, 0}) {
            tabs->setCurrentIndex(tab);
            QCoreApplication::processEvents();
            QCOMPARE(f.window.size(), size);
            QCOMPARE(tabs->tabBar()->geometry(), bar);
            QVERIFY(f.window.minimumSizeHint().height() <= size.height());
            QVERIFY(f.window.minimumSizeHint().width() <= size.width());
        }
    }

    // The first tab's scrolling view is BG all over, below a page shorter
    // than the view too.
    void the_first_tab_is_bg_down_to_its_bottom()
    {
        AppFixture f;
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QWidget *view = setup_parts(f.app).canvas->viewport();
        QVERIFY(setup_parts(f.app).body->height() < view->height() - 20);
        const QImage shot = view->grab().toImage();
        for (const QPoint p :
             {QPoint(5, shot.height() - 5), QPoint(shot.width() / 2, shot.height() - 5)})
            QCOMPARE(shot.pixelColor(p).name(), BG);
    }

    void footer_credit_names_the_program_and_its_version()
    {
        // ORVALIS_PROJECT_VERSION is CMake's PROJECT_VERSION, handed to this test.
        AppFixture f;
        const QList<QLabel *> labels =
            window_part(f.app, main_window::FOOTER)->findChildren<QLabel *>();
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.front()->text(),
                 QStringLiteral("Orvalis Multi-IP " ORVALIS_PROJECT_VERSION
                                " \u00b7 monitoraggio continuo della connettivit\u00e0"));
        QVERIFY(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$"))
                    .match(QStringLiteral(ORVALIS_PROJECT_VERSION))
                    .hasMatch());
    }

    // Each font names the families systems really have, narrowed to those
    // installed here and in the same order; Qt draws the text in the first
    // of them, and a symbol the text's family lacks in the first listed
    // family that has it, never in one the system would substitute.
    void fonts_resolve_to_the_first_family_installed_data()
    {
        QTest::addColumn<QFont>("font");
        QTest::addColumn<QStringList>("candidates");
        const QStringList symbols{"Segoe UI Symbol",   "Segoe UI Emoji",     "Apple Symbols",
                                  "Apple Color Emoji", "Noto Sans Symbols2", "Noto Color Emoji"};
        QTest::newRow("Helvetica")
            << helvetica(10)
            << QStringList{"Arial", "Liberation Sans", "Nimbus Sans", "DejaVu Sans"} + symbols;
        QTest::newRow("Helvetica bold")
            << helvetica(9, true)
            << QStringList{"Arial", "Liberation Sans", "Nimbus Sans", "DejaVu Sans"} + symbols;
        QTest::newRow("Courier") << courier(9)
                                 << QStringList{"Courier New", "Liberation Mono", "Nimbus Mono PS",
                                                "DejaVu Sans Mono"}
                                        + symbols;
    }
    void fonts_resolve_to_the_first_family_installed()
    {
        QFETCH(QFont, font);
        QFETCH(QStringList, candidates);
        QStringList installed;
        for (const QString &f : QFontDatabase::families())
            installed << f.section(QStringLiteral(" ["), 0, 0);
        QStringList expected;
        for (const QString &c : candidates)
            if (installed.contains(c, Qt::CaseInsensitive))
                expected << c;
        QCOMPARE(font.families(), expected);
        QCOMPARE(QFontInfo(font).family().section(QStringLiteral(" ["), 0, 0), expected.first());
#ifdef Q_OS_LINUX
        // Debian's fonts-liberation2, which scripts/install-deps installs.
        QVERIFY(expected.first().startsWith(QStringLiteral("Liberation ")));
#endif
        // Every character comes from the first family that has it.
        const QString text = QStringLiteral("Pausa \u23f8 \u2714 \u25cf \u2014 \U0001F4BE");
        QTextLayout layout(text, font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        for (qsizetype i = 0; i < text.size(); ++i) {
            const bool pair = text.at(i).isHighSurrogate();
            const char32_t ch = pair ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1))
                                     : char32_t(text.at(i).unicode());
            const int length = pair ? 2 : 1;
            if (QChar::isSpace(ch)) {
                continue;
            }
            QString first;
            for (const QString &family : expected) {
                QFont single(family);
                single.setStyleStrategy(QFont::NoFontMerging);
                if (QRawFont::fromFont(single).supportsCharacter(ch)) {
                    first = family;
                    break;
                }
            }
            const QList<QGlyphRun> runs = layout.glyphRuns(int(i), length);
            QVERIFY(!runs.isEmpty());
            if (!first.isEmpty()) // else the system's own fallback draws it
                QCOMPARE(runs.first().rawFont().familyName(), first);
            i += length - 1;
        }
    }

    // The spaces of a caption with an emoji are the text family's own: an
    // emoji family first in line would widen them ("Salva   attività").
    void the_words_of_a_caption_keep_their_spacing()
    {
        const QFont button = helvetica(9, true);
        QFont single(sans_families().first());
        single.setPointSize(9);
        single.setBold(true);
        const QString words = QStringLiteral("Salva attivit\u00e0 in file di testo");
        QCOMPARE(QFontMetrics(button).horizontalAdvance(words),
                 QFontMetrics(single).horizontalAdvance(words));
        QCOMPARE(QFontMetrics(button).horizontalAdvance(QLatin1Char(' ')),
                 QFontMetrics(single).horizontalAdvance(QLatin1Char(' ')));
    }

    void fonts_and_widths_of_the_fixed_areas()
    {
        AppFixture f;
        auto check = [](QWidget *w, const char *family, int points, bool bold) {
            QVERIFY2(w, family);
            QCOMPARE(w->font().families(), sans_families());
            QCOMPARE(w->font().pointSize(), points);
            QCOMPARE(w->font().bold(), bold);
        };
        check(label_with_text(window_part(f.app, main_window::HEADER),
                              QStringLiteral("ORVALIS \u2014 MULTI-IP")),
              "Helvetica", 14, true);
        check(tabs_of(f.app)->tabBar(), "Helvetica", 10, true);
        QCOMPARE(background_color(window_part(f.app, main_window::HEADER)), HDR_BG);
        QCOMPARE(background_color(window_part(f.app, main_window::FOOTER)),
                 QStringLiteral("#111a22"));
    }

    void shrinking_takes_height_from_the_tabs_only_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("start size") << QSize(980, 900);
        QTest::newRow("minimum size") << QSize(820, 660);
        QTest::newRow("below the minimum") << QSize(300, 200);
    }
    void shrinking_takes_height_from_the_tabs_only()
    {
        QFETCH(QSize, size);
        AppFixture f;
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        f.window.resize(size);
        QTRY_COMPARE(f.window.size(), size.expandedTo(QSize(820, 660)));
        QTRY_COMPARE(window_part(f.app, main_window::FOOTER)->geometry().bottom(),
                     f.window.centralWidget()->height() - 1);
        for (QWidget *band : {window_part(f.app, main_window::HEADER), status_panel_of(*f.app),
                              window_part(f.app, main_window::FOOTER)})
            QCOMPARE(band->height(), band->sizeHint().height());
        QCOMPARE(window_part(f.app, main_window::HEADER)->y(), 0);
        QCOMPARE(tabs_of(f.app)->y(),
                 window_part(f.app, main_window::HEADER)->geometry().bottom() + 1);
        QCOMPARE(status_panel_of(*f.app)->y(), tabs_of(f.app)->geometry().bottom() + 1);
        QCOMPARE(window_part(f.app, main_window::FOOTER)->y(),
                 status_panel_of(*f.app)->geometry().bottom() + 1);
    }

    void a_long_report_path_does_not_widen_the_window()
    {
        AppFixture f;
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        f.window.resize(820, 660);
        f.app->status_panel().show_run(QStringLiteral("Test completato"), Tone::ok,
                                       QStringLiteral("/very/long/folder/name").repeated(20));
        QVERIFY(orvalis::testing::settle(&f.window)); // laid out again, if at all
        QCOMPARE(f.window.size(), QSize(820, 660));
        QVERIFY(f.window.centralWidget()->minimumSizeHint().width() <= 820);
    }

    void wheel_rule_follows_the_selected_tab()
    {
        AppFixture f;
        QVERIFY(wheel_rule_armed(f.app));
        tabs_of(f.app)->setCurrentIndex(2);
        QVERIFY(!wheel_rule_armed(f.app));
        tabs_of(f.app)->setCurrentIndex(1);
        QVERIFY(!wheel_rule_armed(f.app));
        tabs_of(f.app)->setCurrentIndex(0);
        QVERIFY(wheel_rule_armed(f.app));
        // Re-selecting keeps one handler only: a later disarm removes it.
        Q_EMIT tabs_of(f.app)->currentChanged(0);
        Q_EMIT tabs_of(f.app)->currentChanged(0);
        tabs_of(f.app)->setCurrentIndex(2);
        QVERIFY(!wheel_rule_armed(f.app));
        QVERIFY(!send_wheel(window_part(f.app, main_window::HEADER), -120));
    }

    void armed_wheel_rule_takes_every_wheel_event_of_the_window()
    {
        AppFixture f;
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        // Over widgets that ignore the wheel and over the log, which would
        // scroll itself: the rule takes the event first.
        QWidget *log = activity_parts(f.app->activity()).log_view;
        for (QWidget *w : {window_part(f.app, main_window::HEADER), status_panel_of(*f.app),
                           window_part(f.app, main_window::FOOTER), log})
            QVERIFY(send_wheel(w, 120));
        tabs_of(f.app)->setCurrentIndex(2);
        QVERIFY(!send_wheel(window_part(f.app, main_window::HEADER), 120));
        tabs_of(f.app)->setCurrentIndex(0);
        QVERIFY(send_wheel(status_panel_of(*f.app), -240));
    }

    void wheel_scrolls_the_first_tab_by_whole_units_data()
    {
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("units"); // positive is down
        QTest::newRow("120 up one") << 120 << -1;
        QTest::newRow("-240 down two") << -240 << 2;
        QTest::newRow("200 up one, truncated") << 200 << -1;
        QTest::newRow("-119 nothing") << -119 << 0;
        QTest::newRow("119 nothing") << 119 << 0;
        QTest::newRow("-1 nothing") << -1 << 0;
    }
    void wheel_scrolls_the_first_tab_by_whole_units()
    {
        QFETCH(int, delta);
        QFETCH(int, units);
        AppFixture f;
        QVERIFY(show_tall_first_tab(f));
        QScrollBar *bar = setup_parts(f.app).canvas->verticalScrollBar();
        const int unit = setup_parts(f.app).canvas->viewport()->height() / 10;
        bar->setValue(bar->maximum() / 2);
        const int before = bar->value();
        QVERIFY(send_wheel(window_part(f.app, main_window::HEADER), delta));
        QCOMPARE(bar->value(), before + units * unit);
    }

    void wheel_over_the_form_scrolls_the_page()
    {
        AppFixture f;
        QVERIFY(show_tall_first_tab(f));
        const SetupParts parts = setup_parts(f.app);
        QScrollBar *bar = parts.canvas->verticalScrollBar();
        const int unit = parts.canvas->viewport()->height() / 10;
        // Over the count spin box the wheel moves the page, never the count.
        QVERIFY(send_wheel(parts.count, -240));
        QCOMPARE(bar->value(), 2 * unit);
        QCOMPARE(parts.count->text(), QStringLiteral("20"));
        QCOMPARE(parts.address_entries().size(), 20);
        // Over an address field and over a table row as well.
        QVERIFY(send_wheel(parts.address_entries().at(4), 120));
        QCOMPARE(bar->value(), unit);
        QVERIFY(send_wheel(parts.status_view()->viewport(), -119));
        QCOMPARE(bar->value(), unit);
        QVERIFY(send_wheel(parts.verdict, -120 * 1000));
        QCOMPARE(bar->value(), bar->maximum());
    }

    void wheel_over_the_log_scrolls_the_log_only_while_its_tab_is_shown()
    {
        AppFixture f;
        QVERIFY(show_tall_first_tab(f));
        QScrollBar *page_bar = setup_parts(f.app).canvas->verticalScrollBar();
        for (int i = 0; i < 300; ++i)
            f.app->activity().append(QStringLiteral("riga %1").arg(i));
        tabs_of(f.app)->setCurrentIndex(2);
        QAbstractScrollArea *edit = activity_parts(f.app->activity()).log_view;
        QScrollBar *log_bar = edit->verticalScrollBar();
        QTRY_VERIFY(log_bar->maximum() > 0);
        QTRY_COMPARE(log_bar->value(), log_bar->maximum());
        page_bar->setValue(0);

        send_wheel(edit->viewport(), 120);
        QVERIFY(log_bar->value() < log_bar->maximum());
        QCOMPARE(page_bar->value(), 0);

        // Back on the first tab the wheel scrolls its page from anywhere.
        tabs_of(f.app)->setCurrentIndex(0);
        QVERIFY(send_wheel(status_panel_of(*f.app), -120));
        QCOMPARE(page_bar->value(), setup_parts(f.app).canvas->viewport()->height() / 10);
        QVERIFY(send_wheel(window_part(f.app, main_window::HEADER), -120));
        QCOMPARE(page_bar->value(), 2 * (setup_parts(f.app).canvas->viewport()->height() / 10));
    }

    void a_dialog_keeps_its_own_wheel()
    {
        AppFixture f;
        QWidget dialog; // another top-level window of the application
        QVERIFY(wheel_rule_armed(f.app));
        QVERIFY(!send_wheel(&dialog, 120));
    }

    void every_input_and_button_has_an_accessible_name()
    {
        AppFixture f;
        f.app->email(); // the tabs built, as once the window is shown
        f.app->activity();
        QStringList missing;
        for (QWidget *w : f.window.findChildren<QWidget *>()) {
            const bool input = qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w)
                               || qobject_cast<QAbstractSpinBox *>(w)
                               || qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QTextEdit *>(w)
                               || w == activity_parts(f.app->activity()).log_view;
            // Spin boxes own a line edit of their own, and tab bars their
            // scroll buttons: those are named by their owner.
            if (!input || qobject_cast<QAbstractSpinBox *>(w->parentWidget())
                || w->parentWidget()->inherits("QTabBar"))
                continue;
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
            if (!iface || iface->text(QAccessible::Name).trimmed().isEmpty())
                missing << QStringLiteral("%1 \"%2\"")
                               .arg(w->metaObject()->className(), w->objectName());
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
    }

    void focus_is_clearly_shown_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("ring");
        QTest::addColumn<QString>("inner");
        // The buttons' ring: dark along the edge against the page, then the
        // tone that stands out from the button's own colour.
        QTest::newRow("run button")
            << "start" << focus_ring(BG, BTN_GREEN).outer << focus_ring(BG, BTN_GREEN).inner;
        QTest::newRow("small button")
            << "refresh" << focus_ring(BG, C_INFO).outer << focus_ring(BG, C_INFO).inner;
        QTest::newRow("entry") << "report_name" << C_INFO << QString();
        QTest::newRow("spin box") << "spin" << C_INFO << QString();
    }
    void focus_is_clearly_shown()
    {
        // With the focus, a ring of `ring` 2 pixels wide around the widget
        // (and for a button one of `inner` just inside it); without it,
        // none; the widget keeps its size.
        QFETCH(QString, which);
        QFETCH(QString, ring);
        QFETCH(QString, inner);
        AppFixture f;
        f.window.show();
        f.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        QWidget *w = which == "start"     ? static_cast<QWidget *>(setup_parts(f.app).start)
                     : which == "refresh" ? static_cast<QWidget *>(setup_parts(f.app).refresh)
                     : which == "report_name"
                         ? static_cast<QWidget *>(setup_parts(f.app).report_name)
                         : static_cast<QWidget *>(setup_parts(f.app).count);
        // Pixels of `color` in the band from `from` to `to` pixels in from
        // the widget's edge.
        const auto band_pixels = [&](const QString &color, int from, int to) {
            const QImage img = w->grab().toImage();
            int n = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x) {
                    const int in = std::min({x, y, img.width() - 1 - x, img.height() - 1 - y});
                    if (in >= from && in < to && img.pixelColor(x, y).name() == color)
                        ++n;
                }
            return n;
        };
        w->clearFocus();
        QTRY_VERIFY(!w->hasFocus());
        const QSize size = w->size();
        const int without = band_pixels(ring, 0, 2);
        w->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(w->hasFocus());
        const int perimeter = 2 * (w->width() + w->height());
        const int with = band_pixels(ring, 0, 2);
        QVERIFY2(with >= perimeter,
                 qPrintable(QStringLiteral("%1 of %2").arg(with).arg(perimeter)));
        QVERIFY2(without < perimeter / 4, qPrintable(QString::number(without)));
        if (!inner.isEmpty()) {
            const int inside = 2 * (w->width() + w->height() - 8);
            const int with_inner = band_pixels(inner, 2, 4);
            QVERIFY2(with_inner >= inside,
                     qPrintable(QStringLiteral("%1 of %2").arg(with_inner).arg(inside)));
        }
        QCOMPARE(w->size(), size);
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
