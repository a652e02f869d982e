// SPDX-License-Identifier: GPL-3.0-or-later

#include "gui/activity_page.h"
#include "gui/main_app.h"
#include "gui/qt_dialogs.h"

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

const QString CAPTION_FG = QStringLiteral("#4a6278");
const QString FOOTER_BG = QStringLiteral("#111a22");
const QString TAB_BG = QStringLiteral("#34495e");
const QString TAB_HOVER_BG = QStringLiteral("#3d5a75");
const QString DIVIDER = HDR_BG;
const QString EM_DASH = QStringLiteral("\u2014");
// The e-mail column's values: "✔  Inviata alle 17:38:06" and a recipient's
// address fit; longer ones are cut.
constexpr int EMAIL_VALUE_CHARS = 30;

// A full-width band that keeps its natural height when the window is resized.
QFrame *make_band(const QString &bg, QWidget *parent)
{
    auto *band = new QFrame(parent);
    set_colors(band, {}, bg);
    band->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return band;
}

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
    _load_config(); // last: every widget of every tab exists now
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

    _build_status_panel();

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
    column->addWidget(status_panel);
    column->addWidget(footer);

    tab1 = make_page(notebook);
    notebook->addTab(tab1, QStringLiteral("  Configurazione Test  "));
    _build_tab_test();
    tab2 = make_page(notebook);
    notebook->addTab(tab2, QStringLiteral("  Configurazione IMAP  "));
    _build_tab_email();
    activity_ = new ActivityPage(dialogs(), seams_.now, notebook);
    notebook->addTab(activity_, QStringLiteral("  Attivit\u00e0 in tempo reale  "));

    connect(notebook, &QTabWidget::currentChanged, this, &MainApp::_on_tab_change);
    _bind_mw_tab1();
}

namespace {

// Texts of every symbol the values show, for the height the rows keep.
const QStringList STATUS_SAMPLES{QStringLiteral("\u2714  \u2716  \u2014 \u2026 Ag")};

// One row of the status panel: caption, optional dot, value label. A value
// too long for its place is cut with "…", whole in its tooltip and its
// accessible name; with `hint_chars` its place is that many characters wide
// whatever it shows.
ElidedLabel *status_row(QVBoxLayout *column, const QString &caption, int caption_chars,
                        QLabel **dot, const QFont &value_font, const QString &initial,
                        int hint_chars = 0, QWidget *trailing = nullptr)
{
    QWidget *parent = column->parentWidget();
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 1, 0, 1);
    row->setSpacing(0);

    const QFont caption_font = courier(8, true);
    auto *cap = make_label(caption, caption_font, CAPTION_FG, PANEL_BG, parent);
    cap->setFixedWidth(char_width(caption_font, caption_chars));
    cap->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    row->addWidget(cap);

    if (dot) {
        *dot = make_label(QStringLiteral("\u25cf"), helvetica(12), C_MUTED, PANEL_BG, parent);
        row->addWidget(*dot);
        row->addSpacing(4);
    }
    auto *value = new ElidedLabel(parent);
    value->setText(initial);
    value->setFont(value_font);
    set_colors(value, C_MUTED, PANEL_BG);
    value->set_hint_chars(hint_chars);
    hold_size(
        value, [value](const QString &t) { value->setText(t); }, STATUS_SAMPLES, initial, false);
    // Read out with the value, which is its name and follows its text.
    value->setAccessibleDescription(QString(caption).remove(QLatin1Char(':')).simplified());
    row->addWidget(value, 1);
    if (trailing) {
        row->addSpacing(8);
        row->addWidget(trailing);
    }
    column->addLayout(row);
    return value;
}

QVBoxLayout *status_column(QWidget *panel, QHBoxLayout *panel_row, int stretch)
{
    auto *col_widget = new QWidget(panel);
    set_colors(col_widget, {}, PANEL_BG);
    auto *col = new QVBoxLayout(col_widget);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->setAlignment(Qt::AlignVCenter);
    panel_row->addWidget(col_widget, stretch);
    return col;
}

} // namespace

void MainApp::_build_status_panel()
{
    auto *panel = make_band(PANEL_BG, root->centralWidget());
    status_panel = panel;
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(0);

    QVBoxLayout *test_col = status_column(panel, row, 1);
    _st_test_lbl = status_row(test_col, QStringLiteral("STATO TEST :"), 14, &_st_test_dot,
                              helvetica(10), QStringLiteral("In attesa di avvio"));
    // Writes elsewhere a report that could not be written; enabled only then,
    // until the next run starts.
    _save_report_btn = new QPushButton(QStringLiteral("Salva report\u2026"), panel);
    style_button(_save_report_btn, C_INFO, 8, 8, 1);
    _save_report_btn->setEnabled(false);
    _save_report_btn->setAccessibleDescription(
        QStringLiteral("Scrive altrove il report che non \u00e8 stato possibile salvare"));
    connect(_save_report_btn, &QPushButton::clicked, this, &MainApp::_save_report_as);
    auto *log_lbl = status_row(test_col, QStringLiteral("FILE LOG    :"), 14, nullptr, helvetica(9),
                               EM_DASH, 0, _save_report_btn);
    log_lbl->set_elide_mode(Qt::ElideMiddle); // the file's name stays in view
    _st_log_lbl = log_lbl;

    row->addSpacing(18);
    auto *divider = new QFrame(panel);
    divider->setFixedWidth(2);
    set_colors(divider, {}, DIVIDER);
    row->addWidget(divider);
    row->addSpacing(18);

    QVBoxLayout *email_col = status_column(panel, row, 0);
    // The e-mail column keeps one width, whatever its values say: a long
    // failure never squeezes the test column.
    _st_email_lbl = status_row(email_col, QStringLiteral("STATO EMAIL :"), 15, &_st_email_dot,
                               helvetica(10), EM_DASH, EMAIL_VALUE_CHARS);
    _st_dest_lbl = status_row(email_col, QStringLiteral("DESTINATARIO:"), 15, nullptr, helvetica(9),
                              EM_DASH, EMAIL_VALUE_CHARS);
}

void MainApp::_set_test_status(const QString &text, const QString &color, const QString &logfile,
                               const QString &logfile_color)
{
    set_colors(_st_test_dot, color);
    _st_test_lbl->setText(text);
    set_plain_tooltip(_st_test_lbl, text);
    set_colors(_st_test_lbl, color);
    _st_log_lbl->setText(logfile.isEmpty() ? EM_DASH : logfile);
    set_plain_tooltip(_st_log_lbl, logfile);
    set_colors(_st_log_lbl, logfile_color.isEmpty() ? C_MUTED : logfile_color);
}

void MainApp::_set_email_status(const QString &text, const QString &color, const QString &dest)
{
    set_colors(_st_email_dot, color);
    _st_email_lbl->setText(text);
    set_plain_tooltip(_st_email_lbl, text);
    set_colors(_st_email_lbl, color);
    if (!dest.isEmpty()) {
        _st_dest_lbl->setText(dest);
        set_plain_tooltip(_st_dest_lbl, dest);
        set_colors(_st_dest_lbl, C_MUTED);
    }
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

} // namespace orvalis
