// SPDX-License-Identifier: GPL-3.0-or-later

#include "gui/activity_page.h"
#include "gui/email_settings_page.h"
#include "gui/main_app.h"
#include "gui/qt_dialogs.h"
#include "gui/status_panel.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMetaObject>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

#include "core/common/palette.h"
#include "core/common/text_format.h"
#include "core/monitor/timeline.h"
#include "gui/widgets/compact_log_accessible.h"
#include "gui/widgets/elided_label.h"
#include "gui/widgets/ui_kit.h"

namespace orvalis {

namespace {

const QString FOOTER_BG = QStringLiteral("#111a22");
const QString TAB_BG = QStringLiteral("#34495e");
const QString TAB_HOVER_BG = QStringLiteral("#3d5a75");

QWidget *make_page(QWidget *parent)
{
    auto *page = new QWidget(parent);
    set_colors(page, {}, BG);
    return page;
}

// The captions' height is that of one line of their font: the marks of a
// run in the activity caption come from fallback fonts of other heights,
// and the strip must keep its height when they come and go.
QString tab_bar_style(int text_height)
{
    return QStringLiteral("QTabBar { background: %1; border: none; }"
                          "QTabBar::tab { background: %2; color: white; border: none;"
                          " padding: 7px 16px; margin-right: 2px; height: %5px;"
                          " font-family: Helvetica; font-size: 10pt; font-weight: bold; }"
                          "QTabBar::tab:hover:!selected { background: %3; }"
                          "QTabBar::tab:selected { background: %4; color: #2c3e50; }")
        .arg(HDR_BG, TAB_BG, TAB_HOVER_BG, BG)
        .arg(text_height);
}

} // namespace

MainApp::MainApp(QMainWindow *root_window, AppSeams seams)
    : QObject(root_window), root(root_window), seams_(std::move(seams)),
      channel_(UiChannel::create(this))
{
    dialogs_ = seams_.dialogs ? seams_.dialogs : std::make_shared<QtDialogs>(root);
    controller_ = new RunController(RunSeams{seams_.probe, seams_.clock, seams_.now}, channel_,
                                    this);
    install_log_accessibility(); // before any widget is asked for its interface
    root->setWindowTitle(QStringLiteral("Orvalis \u2014 Multi-IP"));
    root->resize(980, 900);
    root->setMinimumSize(820, 660);
    set_colors(root, {}, HDR_BG);
    root->setStyleSheet(entry_focus_rules());
    // The run state starts idle with its gate open (RunSession's own
    // defaults); the address and e-mail widget lists start empty.
    _build_ui();
    email_->load_settings(); // last: every widget of every tab exists now
    _connect_run();
}

void MainApp::_connect_run()
{
    RunController *c = controller_;
    connect(c, &RunController::state_changed, this, &MainApp::_show_run_state);
    connect(c, &RunController::log_line, this, [this](const QString &m, LogTag t) { log(m, t); });
    connect(c, &RunController::probe_result, this, &MainApp::_show_probe);
    connect(c, &RunController::pause_counted, this, [this](const TimelinePause &p) {
        if (run_timeline)
            run_timeline->add_pause(p);
    });
    connect(c, &RunController::finished, this, &MainApp::_show_run_end);
    connect(c, &RunController::email_sending, this, [this](const QString &to) {
        _set_email_status(QStringLiteral("Invio in corso\u2026"), C_WARN, to);
    });
    connect(c, &RunController::email_sent, this, [this](const QString &to, const QDateTime &at) {
        _set_email_status(QStringLiteral("\u2714  Inviata alle ") + clock_time(at), C_OK, to);
    });
    connect(c, &RunController::email_failed, this, [this](const QString &why) {
        _set_email_status(QStringLiteral("\u2716  Errore invio: ") + why, C_ERR);
    });
}

MainApp::~MainApp()
{
    // Closures still on their way (a worker's line, a mail outcome) are
    // dropped from here on, never run on a destroyed app.
    channel_->close();
    _unbind_mw_tab1();
}

void MainApp::_build_ui()
{
    auto *central = new QWidget(root);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    root->setCentralWidget(central);

    header_band = make_band(HDR_BG, central);
    auto *header_row = new QVBoxLayout(header_band);
    header_row->setContentsMargins(0, 12, 0, 12);
    auto *title = make_label(QStringLiteral("ORVALIS \u2014 MULTI-IP"), helvetica(14, true), WHITE,
                             HDR_BG, header_band);
    title->setAlignment(Qt::AlignCenter);
    header_row->addWidget(title);

    footer = make_band(FOOTER_BG, central);
    auto *footer_row = new QVBoxLayout(footer);
    footer_row->setContentsMargins(0, 5, 0, 5);
    // The version comes from CMakeLists.txt's project().
    auto *credit = make_label(
        QStringLiteral("Orvalis Multi-IP " ORVALIS_VERSION
                       " \u00b7 monitoraggio continuo della connettivit\u00e0"),
        helvetica(8), CAPTION_FG, FOOTER_BG, footer);
    credit->setAlignment(Qt::AlignCenter);
    footer_row->addWidget(credit);

    status_panel_ = new StatusPanel(central);
    connect(status_panel_, &StatusPanel::save_report_requested, this, &MainApp::_save_report_as);

    notebook = new QTabWidget(central);
    notebook->setDocumentMode(true);
    notebook->tabBar()->setDrawBase(false);
    notebook->tabBar()->setFont(helvetica(10, true));
    notebook->tabBar()->setCursor(Qt::PointingHandCursor);
    notebook->tabBar()->setStyleSheet(
        tab_bar_style(QFontMetrics(notebook->tabBar()->font()).height()));
    notebook->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Only the tab control gives up height when the window shrinks.
    notebook->setMinimumSize(1, 1);

    column->addWidget(header_band);
    column->addWidget(notebook, 1);
    column->addWidget(status_panel_);
    column->addWidget(footer);

    tab1 = make_page(notebook);
    notebook->addTab(tab1, QStringLiteral("  Configurazione Test  "));
    _build_tab_test();
    // The settings path is fixed here, once: every later save, load and
    // delete uses the same file.
    email_ = new EmailSettingsPage(
        EmailPageSeams{dialogs_, channel_,
                       seams_.config_file.isEmpty() ? program_config_file()
                                                    : ConfigChoice{seams_.config_file, false},
                       seams_.now, seams_.smtp_trusted_cas, seams_.smtp_timeout_ms},
        notebook);
    notebook->addTab(email_, QStringLiteral("  Configurazione IMAP  "));
    activity_ = new ActivityPage(dialogs(), seams_.now, notebook);
    notebook->addTab(activity_, QStringLiteral("  Attivit\u00e0 in tempo reale  "));

    connect(notebook, &QTabWidget::currentChanged, this, &MainApp::_on_tab_change);
    _bind_mw_tab1();
}

void MainApp::_on_tab_change(int index)
{
    _unbind_mw_tab1();
    if (index == 0)
        _bind_mw_tab1();
}

void MainApp::_bind_mw_tab1()
{
    if (mw_bound_)
        return;
    qApp->installEventFilter(this);
    mw_bound_ = true;
}

void MainApp::_unbind_mw_tab1()
{
    if (!mw_bound_)
        return;
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
    mw_bound_ = false;
}

bool MainApp::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Wheel || !mw_bound_)
        return QObject::eventFilter(watched, event);
    // Only wheel events over the main window: a dialog on top keeps its own.
    const auto *widget = qobject_cast<const QWidget *>(watched);
    const auto *window = qobject_cast<const QWindow *>(watched);
    const bool in_main_window = (widget && widget->window() == root)
                                || (window && window == root->windowHandle());
    if (!in_main_window)
        return QObject::eventFilter(watched, event);
    // Every event stands alone: nothing below a whole step is carried over.
    _scroll_tab1_units(wheel_units(static_cast<QWheelEvent *>(event)->angleDelta().y()));
    event->accept();
    return true;
}

void MainApp::post(std::function<void()> f) { channel_->post(std::move(f)); }

void MainApp::log(const QString &message, LogTag tag) { activity_->append(message, tag); }

QDateTime MainApp::now() const { return seams_.now ? seams_.now() : QDateTime::currentDateTime(); }

void MainApp::_set_test_status(const QString &text, const QString &color, const QString &logfile,
                               const QString &logfile_color)
{
    status_panel_->show_test(text, color, logfile, logfile_color);
}

void MainApp::_set_email_status(const QString &text, const QString &color, const QString &dest)
{
    status_panel_->show_email(text, color, dest);
}

} // namespace orvalis
