// SPDX-License-Identifier: GPL-3.0-or-later

// The test configuration tab: a vertically scrolling page with the address
// count, the address grid, the run parameters, the run buttons, the live
// preview group and the verdict label.
#include "gui/main_app.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

#include "core/common/palette.h"
#include "core/monitor/run_looks.h"
#include "core/setup/ip_fields.h"
#include "gui/widgets/count_spin.h"
#include "gui/widgets/ui_kit.h"

namespace orvalis {

namespace {

constexpr int PAGE_MARGIN_X = 15; // left and right of every section

// The page's style: background, group boxes and their titles.
QString page_style_sheet()
{
    return QStringLiteral("QFrame#body { background-color: %1; }").arg(BG)
           + group_box_rules(QStringLiteral("QGroupBox"));
}

QLabel *text_label(const QString &text, QWidget *parent, int point_size, bool bold = false,
                   const QString &color = {})
{
    return make_label(text, helvetica(point_size, bold), color, {}, parent);
}

// Group boxes have a layout whose margins are the inner padding.
QGridLayout *grid_in(QGroupBox *box)
{
    auto *g = new QGridLayout(box);
    g->setContentsMargins(12, 8, 12, 8);
    g->setSpacing(0);
    return g;
}

QVBoxLayout *page_layout(QWidget *body) { return static_cast<QVBoxLayout *>(body->layout()); }

// Adds a section to the page with `above` and `below` pixels of margin.
void place_section(QWidget *body, QWidget *w, int above, int below, Qt::Alignment align = {})
{
    auto *lay = page_layout(body);
    if (above > 0)
        lay->addSpacing(above);
    lay->addWidget(w, 0, align);
    if (below > 0)
        lay->addSpacing(below);
}

// The inner page of the first tab: always as wide as the viewport, as tall
// as its content, whatever changes first.
class ScrollPage : public QFrame {
public:
    explicit ScrollPage(QScrollArea *area) : area_(area)
    {
        setObjectName(QStringLiteral("body"));
        area_->viewport()->installEventFilter(this);
    }

    void fit()
    {
        const int w = area_->viewport()->width();
        int h = height();
        if (QLayout *l = layout()) {
            h = l->hasHeightForWidth() ? l->totalHeightForWidth(w) : l->totalSizeHint().height();
            h = std::max(h, l->totalMinimumSize().height());
        }
        if (size() != QSize(w, h))
            resize(w, h);
    }

protected:
    bool event(QEvent *e) override
    {
        const bool done = QFrame::event(e);
        if (e->type() == QEvent::LayoutRequest)
            fit();
        return done;
    }
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (watched == area_->viewport() && e->type() == QEvent::Resize)
            fit();
        return false;
    }

private:
    QScrollArea *area_;
};

} // namespace

void MainApp::_build_tab_test()
{
    auto *tab_lay = tab1->layout() ? tab1->layout() : new QVBoxLayout(tab1);
    tab_lay->setContentsMargins(0, 0, 0, 0);

    _tab1_canvas = new QScrollArea(tab1);
    _tab1_canvas->setObjectName(QStringLiteral("tab1_canvas"));
    _tab1_canvas->setFrameShape(QFrame::NoFrame);
    _tab1_canvas->setFocusPolicy(Qt::NoFocus);
    _tab1_canvas->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _tab1_canvas->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    set_colors(_tab1_canvas->viewport(), {}, BG);
    tab_lay->addWidget(_tab1_canvas);

    auto *page = new ScrollPage(_tab1_canvas);
    page->setStyleSheet(page_style_sheet());
    auto *lay = new QVBoxLayout(page);
    lay->setContentsMargins(PAGE_MARGIN_X, 0, PAGE_MARGIN_X, 0);
    lay->setSpacing(0);
    body = page;

    _sec_count();
    _sec_ip_fields();
    _sec_params();
    _sec_buttons();
    _sec_cards();
    _sec_result();

    _tab1_canvas->setWidget(page);
    _refresh_ip_fields();
}

QGroupBox *MainApp::_lf(const QString &title)
{
    auto *box = new QGroupBox(title, body);
    box->setFont(helvetica(10, true));
    return box;
}

void MainApp::_sec_count()
{
    auto *box = _lf(QStringLiteral(" Numero di IP da monitorare "));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(0);

    const QString question = QStringLiteral("Quanti IP vuoi monitorare contemporaneamente?");
    auto *label = text_label(question, box, 10);
    row->addWidget(label);
    row->addSpacing(10);

    auto *spin = new CountSpin(box);
    spin->setFont(helvetica(11));
    spin->setValue(1);
    spin->setAccessibleName(question);
    spin->setFixedWidth(char_width(spin->font(), 5) + 34);
    label->setBuddy(spin);
    _spin = spin;
    row->addWidget(spin);
    row->addSpacing(10);

    _refresh_btn = new QPushButton(QStringLiteral("Aggiorna campi"), box);
    style_button(_refresh_btn, C_INFO, 9, 10, 4);
    row->addWidget(_refresh_btn);
    row->addStretch(1);

    connect(spin, &CountSpin::stepped, this, &MainApp::_refresh_ip_fields);
    // Return and the loss of focus both end an edit.
    connect(spin, &QSpinBox::editingFinished, this, &MainApp::_refresh_ip_fields);
    connect(_refresh_btn, &QPushButton::clicked, this, &MainApp::_refresh_ip_fields);

    place_section(body, box, 12, 4);
}

void MainApp::_sec_ip_fields()
{
    ip_outer = _lf(QStringLiteral(" Indirizzi IP da monitorare "));
    place_section(body, ip_outer, 0, 4);
}

namespace {

// One row of the parameter grid: the label in column 0 and its entry in
// column 1, with `right` pixels of margin after the entry.
QLineEdit *param_row(QGroupBox *box, int row, const QString &caption, const QString &text,
                     int chars, int right)
{
    auto *g = static_cast<QGridLayout *>(box->layout());
    auto *label = text_label(caption, box, 10);
    label->setContentsMargins(0, 4, 0, 4);
    auto *entry = text_entry(text, chars, caption, box);
    label->setBuddy(entry);
    auto *cell = new QWidget(box);
    auto *cell_lay = new QHBoxLayout(cell);
    cell_lay->setContentsMargins(8, 4, right, 4);
    cell_lay->addWidget(entry);
    g->addWidget(label, row, 0, Qt::AlignLeft);
    g->addWidget(cell, row, 1, Qt::AlignLeft);
    return entry;
}

} // namespace

void MainApp::_sec_params()
{
    auto *box = _lf(QStringLiteral(" Parametri generali "));
    auto *g = grid_in(box);
    logfile_entry = param_row(box, 0, QStringLiteral("Nome file log:"),
                              QStringLiteral("network_log.txt"), 30, 4);
    auto *hint = text_label(QStringLiteral("(es. log.txt)"), box, 9, false, NOTE_GREY);
    g->addWidget(hint, 0, 2, Qt::AlignLeft);
    duration_entry = param_row(box, 1, QStringLiteral("Durata test (minuti):"), QStringLiteral("5"),
                               10, 0);
    g->setColumnStretch(3, 1);
    place_section(body, box, 0, 4);
}

void MainApp::_sec_buttons()
{
    auto *frame = new QWidget(body);
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto add = [&](const QString &text, const QString &bg, const QString &active) {
        auto *b = new QPushButton(text, frame);
        style_button(b, bg, 11, 22, 9, active);
        row->addSpacing(12);
        row->addWidget(b);
        row->addSpacing(12);
        return b;
    };
    start_btn = add(QStringLiteral("▶   Avvia Test"), BTN_GREEN, BTN_GREEN_ACTIVE);
    pause_btn = add(QStringLiteral("⏸   Pausa"), BTN_ORANGE, BTN_ORANGE_ACTIVE);
    stop_btn = add(QStringLiteral("■   Termina Test"), C_ERR, BTN_RED_ACTIVE);
    // "Riprendi" is longer than "Pausa": the row keeps its place when it
    // changes.
    hold_size(
        pause_btn, [this](const QString &t) { pause_btn->setText(t); },
        {pause_button_look().caption, resume_button_look().caption}, pause_btn->text(), true);
    equal_heights({start_btn, pause_btn, stop_btn});
    pause_btn->setEnabled(false);
    stop_btn->setEnabled(false);

    // The run's keys work from every tab: a run brings the activity tab,
    // which has no run buttons, to the front.
    add_window_key(root, start_btn, QKeySequence(Qt::Key_F5), QStringLiteral("Avvia il test"));
    add_window_key(root, pause_btn, QKeySequence(Qt::Key_F6),
                   QStringLiteral("Mette in pausa o riprende il test"));
    add_window_key(root, stop_btn, QKeySequence(Qt::Key_F7), QStringLiteral("Termina il test"));

    connect(start_btn, &QPushButton::clicked, this, &MainApp::start_test);
    connect(pause_btn, &QPushButton::clicked, this, &MainApp::toggle_pause);
    connect(stop_btn, &QPushButton::clicked, this, &MainApp::stop_test);

    place_section(body, frame, 10, 10, Qt::AlignHCenter);
}

void MainApp::_sec_cards()
{
    cards_outer = _lf(QStringLiteral(" Anteprima in tempo reale "));
    auto *lay = new QVBoxLayout(cards_outer);
    lay->setContentsMargins(12, 8, 12, 8);
    lay->setSpacing(0);
    auto *placeholder = new QLabel(
        QStringLiteral("Avvia il test per vedere l'anteprima in tempo reale."), cards_outer);
    placeholder->setObjectName(QStringLiteral("cards_placeholder"));
    placeholder->setTextFormat(Qt::PlainText);
    placeholder->setFont(helvetica(9, false, true));
    set_colors(placeholder, NOTE_GREY);
    placeholder->setAlignment(Qt::AlignCenter);
    placeholder->setContentsMargins(0, 6, 0, 6);
    lay->addWidget(placeholder);
    place_section(body, cards_outer, 0, 4);
}

void MainApp::_sec_result()
{
    result_label = new QLabel(body);
    result_label->setTextFormat(Qt::PlainText);
    result_label->setFont(helvetica(15, true));
    result_label->setAlignment(Qt::AlignCenter);
    result_label->setContentsMargins(0, 4, 0, 4);
    place_section(body, result_label, 0, 0, Qt::AlignHCenter);
}

namespace {

// One cell of the address grid: "IP #n:" and its entry.
QLineEdit *make_ip_cell(QWidget *parent, int i, const QString &text)
{
    auto *cell = new QWidget(parent);
    auto *cell_lay = new QHBoxLayout(cell);
    cell_lay->setContentsMargins(0, 4, 24, 4);
    cell_lay->setSpacing(4);

    const QString caption = QStringLiteral("IP #%1:").arg(i + 1);
    auto *label = text_label(caption, cell, 10, true, HDR_BG);
    label->setFixedWidth(char_width(label->font(), 6));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *entry = text_entry(text, 22, caption, cell);
    label->setBuddy(entry);
    cell_lay->addWidget(label);
    cell_lay->addWidget(entry);
    return entry;
}

} // namespace

void MainApp::_refresh_ip_fields()
{
    if (session().testing)
        return;
    const int count = parse_ip_count(_spin->text());

    // The fields up to the new count keep their texts (and their widgets, so
    // that a click into one of them is not lost); the ones beyond it go with
    // their texts, and new positions start from their defaults.
    while (ip_entries_w.size() > count) {
        QWidget *cell = ip_entries_w.takeLast()->parentWidget();
        cell->hide();
        cell->deleteLater();
    }
    for (int i = int(ip_entries_w.size()); i < count; ++i)
        ip_entries_w.append(make_ip_cell(ip_outer, i, default_ip(i)));

    delete ip_outer->layout();
    auto *g = grid_in(ip_outer);
    const int cols = grid_columns(count);
    for (int i = 0; i < count; ++i) {
        QWidget *cell = ip_entries_w.at(i)->parentWidget();
        g->addWidget(cell, i / cols, i % cols, Qt::AlignLeft);
        cell->show();
    }
    g->setColumnStretch(cols, 1);
    // Entries made now would come last in the Tab order: they go between
    // the count's button and the parameters, in reading order.
    QWidget *before = _refresh_btn;
    for (QLineEdit *e : std::as_const(ip_entries_w)) {
        QWidget::setTabOrder(before, e);
        before = e;
    }
    QWidget::setTabOrder(before, logfile_entry);
    _sync_scroll();
}

void MainApp::_sync_scroll()
{
    if (!_tab1_canvas || !body)
        return;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (body->layout())
        body->layout()->activate();
    static_cast<ScrollPage *>(body)->fit();
    // Let the scroll area fit the page to its new size and reset the range.
    QEvent relayout(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(_tab1_canvas, &relayout);
}

void MainApp::_scroll_tab1_units(int units)
{
    if (!_tab1_canvas || units == 0)
        return;
    QScrollBar *bar = _tab1_canvas->verticalScrollBar();
    const int unit = std::max(1, _tab1_canvas->viewport()->height() / 10);
    const qint64 target = qint64(bar->value()) + qint64(units) * unit;
    bar->setValue(int(std::clamp<qint64>(target, bar->minimum(), bar->maximum())));
}

int MainApp::ip_count_var() const { return _spin ? parse_ip_count(_spin->text()) : MIN_IPS; }

QStringList MainApp::ip_vars() const
{
    QStringList out;
    out.reserve(ip_entries_w.size());
    for (const QLineEdit *e : ip_entries_w)
        out.append(e->text());
    return out;
}

QString MainApp::logfile_var() const { return logfile_entry ? logfile_entry->text() : QString(); }

QString MainApp::duration_var() const
{
    return duration_entry ? duration_entry->text() : QString();
}

} // namespace orvalis
