// SPDX-License-Identifier: GPL-3.0-or-later

#include "gui/setup_page.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

#include "core/run/status_table_model.h"
#include "core/setup/address_fields.h"
#include "core/setup/form_check.h"
#include "gui/palette.h"
#include "gui/tones.h"
#include "gui/widgets/caption_button.h"
#include "gui/widgets/count_spin.h"
#include "gui/widgets/elided_label.h"
#include "gui/widgets/status_table_view.h"
#include "gui/widgets/ui_kit.h"

namespace orvalis {

namespace {

constexpr int PAGE_MARGIN_X = 15; // left and right of every section

// The page's style: background, group boxes and their titles.
QString page_style_sheet()
{
    return QStringLiteral("QFrame#body { background-color: %1; }").arg(BG)
           + group_box_rules(QStringLiteral("QGroupBox")) + entry_focus_rules();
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
        setObjectName(setup_page::BODY);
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

// One cell of the address grid: "IP #n:" and its entry.
QLineEdit *make_address_cell(QWidget *parent, int i, const QString &text)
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

QString address_entry_name(int n) { return QStringLiteral("address_entry_%1").arg(n); }

SetupPage::SetupPage(std::shared_ptr<Dialogs> dialogs, RunController &run, QWidget *parent)
    : QWidget(parent), dialogs_(std::move(dialogs)), run_(run)
{
    set_colors(this, {}, BG);
    build();
    // The first table the run builds takes the placeholder's place.
    connect(&run_.status_model(), &QAbstractItemModel::modelReset, this, &SetupPage::show_table,
            Qt::SingleShotConnection);
}

SetupPage::~SetupPage()
{
    // A page that is its own window is hidden by QWidget's destructor, after
    // this one: the count loses the focus then, and its end of edit must
    // not reach a page whose members are gone.
    disconnect(count_, nullptr, this, nullptr);
}

void SetupPage::build()
{
    auto *tab_lay = new QVBoxLayout(this);
    tab_lay->setContentsMargins(0, 0, 0, 0);

    canvas_ = new QScrollArea(this);
    canvas_->setObjectName(setup_page::CANVAS);
    canvas_->setFrameShape(QFrame::NoFrame);
    canvas_->setFocusPolicy(Qt::NoFocus);
    canvas_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    canvas_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    set_colors(canvas_->viewport(), {}, BG);
    tab_lay->addWidget(canvas_);

    auto *page = new ScrollPage(canvas_);
    page->setStyleSheet(page_style_sheet());
    auto *lay = new QVBoxLayout(page);
    lay->setContentsMargins(PAGE_MARGIN_X, 0, PAGE_MARGIN_X, 0);
    lay->setSpacing(0);
    body_ = page;

    build_count();
    address_group_ = group(QStringLiteral(" Indirizzi IP da monitorare "));
    address_group_->setObjectName(setup_page::ADDRESS_GROUP);
    place_section(body_, address_group_, 0, 4);
    build_params();
    build_buttons();
    build_preview();
    build_verdict();

    canvas_->setWidget(page);
    refresh_address_fields();
}

QGroupBox *SetupPage::group(const QString &title)
{
    auto *box = new QGroupBox(title, body_);
    box->setFont(helvetica(10, true));
    return box;
}

void SetupPage::build_count()
{
    auto *box = group(QStringLiteral(" Numero di IP da monitorare "));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(0);

    const QString question = QStringLiteral("Quanti IP vuoi monitorare contemporaneamente?");
    auto *label = text_label(question, box, 10);
    row->addWidget(label);
    row->addSpacing(10);

    auto *spin = new CountSpin(box);
    spin->setObjectName(setup_page::COUNT);
    spin->setFont(helvetica(11));
    spin->setValue(1);
    spin->setAccessibleName(question);
    spin->setFixedWidth(char_width(spin->font(), 5) + 34);
    label->setBuddy(spin);
    count_ = spin;
    row->addWidget(spin);
    row->addSpacing(10);

    refresh_btn_ = new CaptionButton(QStringLiteral("Aggiorna campi"), box);
    refresh_btn_->setObjectName(setup_page::REFRESH_BUTTON);
    style_button(refresh_btn_, C_INFO, 9, 10, 4);
    row->addWidget(refresh_btn_);
    row->addStretch(1);

    connect(spin, &CountSpin::stepped, this, &SetupPage::refresh_address_fields);
    // Return and the loss of focus both end an edit.
    connect(spin, &QSpinBox::editingFinished, this, &SetupPage::refresh_address_fields);
    connect(refresh_btn_, &QPushButton::clicked, this, &SetupPage::refresh_address_fields);

    place_section(body_, box, 12, 4);
}

void SetupPage::build_params()
{
    auto *box = group(QStringLiteral(" Parametri generali "));
    auto *g = grid_in(box);
    report_name_ = param_row(box, 0, QStringLiteral("Nome file log:"),
                             QStringLiteral("network_log.txt"), 30, 4);
    report_name_->setObjectName(setup_page::REPORT_NAME);
    auto *hint = text_label(QStringLiteral("(es. log.txt)"), box, 9, false, NOTE_GREY);
    g->addWidget(hint, 0, 2, Qt::AlignLeft);
    duration_ = param_row(box, 1, QStringLiteral("Durata test (minuti):"), QStringLiteral("5"), 10,
                          0);
    duration_->setObjectName(setup_page::DURATION);
    g->setColumnStretch(3, 1);
    place_section(body_, box, 0, 4);
}

void SetupPage::build_buttons()
{
    auto *frame = new QWidget(body_);
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto add = [&](const QString &name, const QString &text, const QString &bg,
                   const QString &active) {
        auto *b = new CaptionButton(text, frame);
        b->setObjectName(name);
        style_button(b, bg, 11, 22, 9, active);
        row->addSpacing(12);
        row->addWidget(b);
        row->addSpacing(12);
        return b;
    };
    start_btn_ = add(setup_page::START_BUTTON, QStringLiteral("▶   Avvia Test"), BTN_GREEN,
                     BTN_GREEN_ACTIVE);
    pause_btn_ = add(setup_page::PAUSE_BUTTON, QStringLiteral("⏸   Pausa"), BTN_ORANGE,
                     BTN_ORANGE_ACTIVE);
    stop_btn_ = add(setup_page::STOP_BUTTON, QStringLiteral("■   Termina Test"), C_ERR,
                    BTN_RED_ACTIVE);
    // "Riprendi" is longer than "Pausa": the row keeps its place when it
    // changes.
    hold_size(
        pause_btn_, [this](const QString &t) { pause_btn_->setText(t); },
        {pause_button_look().caption, resume_button_look().caption}, pause_btn_->text(), true);
    pause_btn_->setEnabled(false);
    stop_btn_->setEnabled(false);

    connect(start_btn_, &QPushButton::clicked, this, &SetupPage::start_clicked);
    connect(pause_btn_, &QPushButton::clicked, this, &SetupPage::pause_requested);
    connect(stop_btn_, &QPushButton::clicked, this, &SetupPage::stop_requested);

    place_section(body_, frame, 10, 10, Qt::AlignHCenter);
}

void SetupPage::add_run_keys(QWidget *window)
{
    // The run's keys work from every tab: a run brings the activity tab,
    // which has no run buttons, to the front.
    add_window_key(window, start_btn_, QKeySequence(Qt::Key_F5), QStringLiteral("Avvia il test"));
    add_window_key(window, pause_btn_, QKeySequence(Qt::Key_F6),
                   QStringLiteral("Mette in pausa o riprende il test"));
    add_window_key(window, stop_btn_, QKeySequence(Qt::Key_F7), QStringLiteral("Termina il test"));
}

void SetupPage::build_preview()
{
    preview_ = group(QStringLiteral(" Anteprima in tempo reale "));
    preview_->setObjectName(setup_page::PREVIEW_GROUP);
    auto *lay = new QVBoxLayout(preview_);
    lay->setContentsMargins(12, 8, 12, 8);
    lay->setSpacing(0);
    auto *placeholder = new QLabel(
        QStringLiteral("Avvia il test per vedere l'anteprima in tempo reale."), preview_);
    placeholder->setObjectName(setup_page::PLACEHOLDER);
    placeholder->setTextFormat(Qt::PlainText);
    placeholder->setFont(helvetica(9, false, true));
    set_colors(placeholder, NOTE_GREY);
    placeholder->setAlignment(Qt::AlignCenter);
    placeholder->setContentsMargins(0, 6, 0, 6);
    lay->addWidget(placeholder);
    place_section(body_, preview_, 0, 4);
}

void SetupPage::build_verdict()
{
    verdict_ = make_line_label({}, helvetica(15, true), {}, {}, body_);
    verdict_->setObjectName(setup_page::VERDICT);
    verdict_->setAlignment(Qt::AlignCenter);
    verdict_->setContentsMargins(0, 4, 0, 4);
    place_section(body_, verdict_, 0, 0, Qt::AlignHCenter);
}

void SetupPage::refresh_address_fields()
{
    if (locked_)
        return;
    const int count = parse_address_count(count_->text());
    // The box shows the count built, not a text read as another ("25" as
    // 20, "abc" as 1).
    count_->show_count(count);

    // The fields up to the new count keep their texts (and their widgets, so
    // that a click into one of them is not lost); the ones beyond it go with
    // their texts, and new positions start from their defaults.
    while (address_entries_.size() > count) {
        QLineEdit *entry = address_entries_.takeLast();
        entry->setObjectName(QString()); // gone, though deleted later
        QWidget *cell = entry->parentWidget();
        cell->hide();
        cell->deleteLater();
    }
    for (int i = int(address_entries_.size()); i < count; ++i) {
        QLineEdit *entry = make_address_cell(address_group_, i, default_address(i));
        entry->setObjectName(address_entry_name(i + 1));
        address_entries_.append(entry);
    }

    delete address_group_->layout();
    auto *g = grid_in(address_group_);
    const int cols = grid_columns(count);
    for (int i = 0; i < count; ++i) {
        QWidget *cell = address_entries_.at(i)->parentWidget();
        g->addWidget(cell, i / cols, i % cols, Qt::AlignLeft);
        cell->show();
    }
    g->setColumnStretch(cols, 1);
    // Entries made now would come last in the Tab order: they go between
    // the count's button and the parameters, in reading order.
    QWidget *before = refresh_btn_;
    for (QLineEdit *e : std::as_const(address_entries_)) {
        QWidget::setTabOrder(before, e);
        before = e;
    }
    QWidget::setTabOrder(before, report_name_);
    sync_scroll();
}

void SetupPage::sync_scroll()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (body_->layout())
        body_->layout()->activate();
    static_cast<ScrollPage *>(body_)->fit();
    // Let the scroll area fit the page to its new size and reset the range.
    QEvent relayout(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(canvas_, &relayout);
}

void SetupPage::scroll_units(int units)
{
    if (units == 0)
        return;
    QScrollBar *bar = canvas_->verticalScrollBar();
    const int unit = std::max(1, canvas_->viewport()->height() / 10);
    const qint64 target = qint64(bar->value()) + qint64(units) * unit;
    bar->setValue(int(std::clamp<qint64>(target, bar->minimum(), bar->maximum())));
}

QStringList SetupPage::address_vars() const
{
    QStringList out;
    out.reserve(address_entries_.size());
    for (const QLineEdit *e : address_entries_)
        out.append(e->text());
    return out;
}

QString SetupPage::report_name_var() const { return report_name_->text(); }

QString SetupPage::duration_var() const { return duration_->text(); }

std::optional<RunPlan> SetupPage::checked_plan()
{
    const FormCheck check = check_run_form(address_vars(), report_name_var(), duration_var());
    if (check.error) {
        dialogs_->error_box(check.error->title, check.error->message);
        return std::nullopt;
    }
    const double minutes = parse_duration_minutes(duration_var()).value_or(0.0);
    return RunPlan{check.addresses, minutes, report_name_var(), std::nullopt};
}

void SetupPage::start_clicked()
{
    if (const std::optional<RunPlan> plan = checked_plan())
        Q_EMIT start_requested(*plan);
}

void SetupPage::set_form_locked(bool locked)
{
    locked_ = locked;
    for (QLineEdit *e : std::as_const(address_entries_))
        e->setEnabled(!locked);
    for (QWidget *w : std::initializer_list<QWidget *>{report_name_, duration_, count_,
                                                       refresh_btn_, start_btn_})
        w->setEnabled(!locked);
}

void SetupPage::show_pause_look(const ButtonLook &look)
{
    pause_btn_->setText(look.caption);
    // The run buttons' look (see build_buttons), recoloured.
    const ButtonColors colors = button_colors(look.tone);
    style_button(pause_btn_, colors.background, 11, 22, 9, colors.active);
}

void SetupPage::show_run_started()
{
    verdict_->clear();
    set_form_locked(true);
    pause_btn_->setEnabled(true);
    stop_btn_->setEnabled(true);
}

void SetupPage::show_run_state(RunState state)
{
    if (state == RunState::running)
        show_pause_look(pause_button_look());
    else if (state == RunState::paused)
        show_pause_look(resume_button_look());
}

void SetupPage::show_run_end(const RunEnd &e)
{
    set_form_locked(false);
    pause_btn_->setEnabled(false);
    show_pause_look(pause_button_look());
    stop_btn_->setEnabled(false);
    verdict_->setText(e.verdict.text);
    set_colors(verdict_, tone_color(e.verdict.tone));
}

void SetupPage::show_table()
{
    if (!status_view_) {
        // The placeholder goes; the table stays for every later run.
        qDeleteAll(preview_->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly));
        auto *lay = static_cast<QVBoxLayout *>(preview_->layout());
        while (QLayoutItem *item = lay->takeAt(0))
            delete item;
        status_view_ = new StatusTableView(&run_.status_model(), preview_);
        status_view_->setObjectName(setup_page::STATUS_TABLE);
        lay->addWidget(status_view_);
        // The page follows the keyboard's cell up and down the table.
        connect(status_view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this](const QModelIndex &current) {
                    if (!status_view_->hasFocus() || !current.isValid())
                        return;
                    const QRect cell = status_view_->visualRect(current);
                    const QPoint centre = status_view_->viewport()->mapTo(body_, cell.center());
                    canvas_->ensureVisible(centre.x(), centre.y(), cell.width() / 2, cell.height());
                });
        status_view_
            ->show(); // now, not on the next turn of the event loop: sync_scroll measures it
        // Every later table: the page's height follows, once the view has
        // fitted itself to the new rows (its own connection comes first).
        connect(&run_.status_model(), &QAbstractItemModel::modelReset, this,
                &SetupPage::sync_scroll);
    }
    sync_scroll();
}

} // namespace orvalis
