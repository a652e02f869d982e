// SPDX-License-Identifier: GPL-3.0-or-later

// The window's measures, each a figure with a tolerance against the one
// the window has on Linux (Liberation fonts, 96 DPI): run on Linux, and on
// Windows' own platform under Wine at 96 and 144 DPI (tests/windows), where
// the program meets the system's fonts and scaling. Sizes are in logical
// pixels; every figure is printed.
#include <QtTest>

#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>

#include "activity_parts.h"
#include "app_fixture.h"
#include "core/run/status_table_model.h"
#include "email_widgets.h"
#include "gui/activity_page.h"
#include "gui/email_settings_page.h"
#include "gui/status_panel.h"
#include "gui/widgets/elided_label.h"
#include "gui/widgets/status_table_view.h"
#include "gui/widgets/ui_kit.h"
#include "setup_parts.h"
#include "status_parts.h"
#include "table_feed.h"

using namespace orvalis;

namespace {

// The Linux figures (offscreen, fonts-liberation2, 96 DPI).
constexpr int RUN_BUTTON_HEIGHT = 39;
constexpr int SMALL_BUTTON_HEIGHT = 30; // the e-mail tab's, 9 points, padding 6
constexpr int ACTIVITY_BUTTON_HEIGHT = 28; // 9 points, padding 5
constexpr int HEADER_HEIGHT = 46;
constexpr int TAB_BAR_HEIGHT = 29;
constexpr int STATUS_PANEL_HEIGHT = 61;
constexpr int TABLE_ROW_HEIGHT = 24;
constexpr int SETUP_FORM_HEIGHT = 370; // the first tab's page, one address, no run
constexpr int EMAIL_PAGE_WIDTH = 698; // the e-mail tab's content at its least
// How far the same figure may lie from it elsewhere: a font's line, rounded
// at another scale, or another hinting.
constexpr int TOLERANCE = 3;

// "name: value (Linux: figure)"; fails beyond the tolerance.
bool near_linux(const char *name, int value, int linux_figure, int tolerance = TOLERANCE)
{
    qInfo("%s: %d (Linux: %d)", name, value, linux_figure);
    return std::abs(value - linux_figure) <= tolerance;
}

#define COMPARE_LINUX(name, value, figure)                                                         \
    QVERIFY2(near_linux(name, value, figure),                                                      \
             qPrintable(QStringLiteral("%1 is %2, Linux %3").arg(name).arg(value).arg(figure)))

// The status table's texts, widest first where it matters.
const QStringList STATUS_TEXTS{QStringLiteral("PROBLEMI"), QStringLiteral("DOWN"),
                               QStringLiteral("OK")};

} // namespace

class TestWindowLook : public QObject {
    Q_OBJECT

    std::unique_ptr<AppFixture> f_;

    void show_at(QSize size)
    {
        f_->window.resize(size);
        f_->window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f_->window));
        QTRY_COMPARE(f_->window.size(), size);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QScreen *s = QGuiApplication::primaryScreen();
        qInfo("platform %s, screen %dx%d logical, %.0f DPI, device pixel ratio %.2f",
              qPrintable(QGuiApplication::platformName()), s->geometry().width(),
              s->geometry().height(), s->logicalDotsPerInch() * s->devicePixelRatio(),
              s->devicePixelRatio());
        qInfo("Helvetica resolves to %s, Courier to %s",
              qPrintable(QFontInfo(helvetica(10)).family()),
              qPrintable(QFontInfo(courier(9)).family()));
    }
    void init() { f_ = std::make_unique<AppFixture>(); }
    void cleanup() { f_.reset(); }

    // The families a Windows user has: Arial and Courier New first, and Qt
    // draws in them.
    void the_fonts_are_the_systems_own()
    {
        const QString sans = QFontInfo(helvetica(10)).family();
        const QString mono = QFontInfo(courier(9)).family();
        QCOMPARE(sans, sans_families().first());
        QCOMPARE(mono, mono_families().first());
#ifdef Q_OS_WIN
        QCOMPARE(sans, QStringLiteral("Arial"));
        QCOMPARE(mono, QStringLiteral("Courier New"));
#else
        QCOMPARE(sans, QStringLiteral("Liberation Sans"));
        QCOMPARE(mono, QStringLiteral("Liberation Mono"));
#endif
    }

    // The run buttons as high as on Linux, whatever draws their symbols;
    // so are the other buttons.
    void buttons_are_as_high_as_on_linux()
    {
        show_at({980, 900});
        const SetupParts setup = setup_parts(f_->app);
        for (QPushButton *b : {setup.start, setup.pause, setup.stop}) {
            COMPARE_LINUX(qPrintable(b->accessibleName()), b->height(), RUN_BUTTON_HEIGHT);
            QVERIFY(b->width() < 250);
        }
        EmailWidgets email(f_->app->email());
        for (QPushButton *b : {email.save, email.load, email.remove, email.test, email.sign_in})
            COMPARE_LINUX(qPrintable(b->accessibleName()), b->sizeHint().height(),
                          SMALL_BUTTON_HEIGHT);
        const ActivityParts activity = activity_parts(f_->app->activity());
        for (QPushButton *b : {activity.save_button, activity.clear_button}) {
            COMPARE_LINUX(qPrintable(b->accessibleName()), b->sizeHint().height(),
                          ACTIVITY_BUTTON_HEIGHT);
            QVERIFY(b->sizeHint().width() < 400);
        }
    }

    // At 980x900 the first tab's form is in view whole, nothing cut at its
    // right; the e-mail tab needs no sideways scrolling.
    void the_pages_fit_the_window()
    {
        show_at({980, 900});
        const SetupParts setup = setup_parts(f_->app);
        COMPARE_LINUX("setup page height", setup.body->sizeHint().height(), SETUP_FORM_HEIGHT);
        QVERIFY(setup.body->height() <= setup.canvas->viewport()->height());
        QVERIFY(setup.body->minimumSizeHint().width() <= setup.canvas->viewport()->width());
        for (QWidget *w : setup.body->findChildren<QWidget *>()) {
            if (!w->isVisible())
                continue;
            const QRect r(w->mapTo(setup.body, QPoint(0, 0)), w->size());
            QVERIFY2(r.right() < setup.canvas->viewport()->width(),
                     qPrintable(w->objectName() + QLatin1Char(' ')
                                + QString::fromLatin1(w->metaObject()->className())));
        }
        f_->window.findChild<QTabWidget *>()->setCurrentIndex(1);
        auto *scroller = f_->app->email().findChild<QScrollArea *>();
        QVERIFY(scroller);
        COMPARE_LINUX("e-mail page least width", scroller->widget()->minimumSizeHint().width(),
                      EMAIL_PAGE_WIDTH);
        QTRY_COMPARE(scroller->horizontalScrollBar()->maximum(), 0);
    }

    // The fixed bands keep the Linux heights; the tabs' captions are whole.
    void bands_and_tabs()
    {
        show_at({980, 900});
        COMPARE_LINUX("header height", window_part(f_->app, main_window::HEADER)->height(),
                      HEADER_HEIGHT);
        COMPARE_LINUX("status panel height", status_panel_of(*f_->app)->height(),
                      STATUS_PANEL_HEIGHT);
        QTabBar *bar = f_->window.findChild<QTabWidget *>()->tabBar();
        COMPARE_LINUX("tab bar height", bar->height(), TAB_BAR_HEIGHT);
        const QFontMetrics fm(bar->font());
        int right = 0;
        for (int i = 0; i < bar->count(); ++i) {
            const int text = fm.horizontalAdvance(bar->tabText(i));
            QVERIFY2(bar->tabRect(i).width() >= text + 32,
                     qPrintable(QStringLiteral("%1: %2 for %3")
                                    .arg(bar->tabText(i))
                                    .arg(bar->tabRect(i).width())
                                    .arg(text)));
            right = std::max(right, bar->tabRect(i).right());
        }
        QVERIFY(right < f_->window.width());
    }

    // Captions whole, values whole where they fit the window: a finished
    // run, a sent e-mail, an address 30 characters long.
    void the_status_panel_cuts_nothing_that_fits()
    {
        show_at({980, 900});
        StatusPanel &panel = f_->app->status_panel();
        panel.show_run(
            QStringLiteral("Test completato alle 07:29:42 \u2014 Problema di connessione"),
            Tone::failed, QStringLiteral("C:\\Users\\operatore\\network_log.txt"));
        panel.show_email(QStringLiteral("\u2714  Inviata alle 17:38:06"), Tone::ok,
                         QStringLiteral("helpdesk.rete@azienda-esempio.it"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        for (QLabel *cap : panel.findChildren<QLabel *>()) {
            if (dynamic_cast<ElidedLabel *>(cap))
                continue;
            QVERIFY2(cap->fontMetrics().horizontalAdvance(cap->text()) <= cap->width(),
                     qPrintable(cap->text()));
        }
        for (const QString &name : {status_panel::RUN_STATUS, status_panel::REPORT_FILE,
                                    status_panel::EMAIL_STATUS, status_panel::RECIPIENT}) {
            auto *value = dynamic_cast<ElidedLabel *>(status_part(*f_->app, name));
            QVERIFY(value);
            QTRY_VERIFY2(!value->elided(), qPrintable(value->text()));
        }
    }

    // The live table: every caption and value whole in its column.
    void the_table_columns_fit()
    {
        show_at({980, 900});
        TableFeed{f_->app->controller()}.build(
            {QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2")}, 300);
        StatusTableView *table = setup_parts(f_->app).status_view();
        QVERIFY(table);
        using M = StatusTableModel;
        QHeaderView *header = table->horizontalHeader();
        const QFontMetrics bold(courier(9, true));
        const QFontMetrics plain(courier(9));
        COMPARE_LINUX("table row height", table->rowHeight(0), TABLE_ROW_HEIGHT);
        for (int c = 0; c < M::timeline; ++c) {
            QStringList texts{M::caption(c)};
            if (c == M::status)
                texts << STATUS_TEXTS;
            if (c == M::address)
                texts << QStringLiteral("255.255.255.255") << QStringLiteral("server-01.example");
            if (c == M::remaining)
                texts << QStringLiteral("04:59") << QStringLiteral("FINE");
            const int room = header->sectionSize(c) - 10 - (c == 0 ? 4 : 0);
            for (const QString &t : texts) {
                const int w =
                    (c == M::status || texts.first() == t ? bold : plain).horizontalAdvance(t);
                QVERIFY2(w <= room,
                         qPrintable(QStringLiteral("%1: %2 in %3").arg(t).arg(w).arg(room)));
            }
        }
        QVERIFY(table->strip_rect(0).width() > 200);
    }
};

QTEST_MAIN(TestWindowLook)
#include "test_window_look.moc"
