// SPDX-License-Identifier: GPL-3.0-or-later

// The live status table in the first tab's preview group: a header row and
// one row per address, built once per run and then only recoloured and
// re-texted by the probe results.
#include "gui/main_app.h"

#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <string>

#include "core/common/palette.h"
#include "core/monitor/timeline.h"
#include "core/setup/card_colors.h"
#include "gui/widgets/timeline_strip.h"
#include "gui/widgets/ui_kit.h"

namespace orvalis {

namespace {

struct Column {
    const char *caption;
    int chars;
};

constexpr std::array<Column, 6> COLUMNS{{
    {"IP", 20},
    {"Stato", 10},
    {"Ping", 7},
    {"Falliti", 7},
    {"Ultimo ping", 10},
    {"Tempo rimanente", 16},
}};

// A column is as wide as its width in characters, or as its caption and one
// space when that is longer: "Ultimo ping" would be clipped in 10, and
// "Falliti" would run into the next caption.
constexpr int column_chars(int column)
{
    const Column &c = COLUMNS[size_t(column)];
    return std::max(c.chars, int(std::char_traits<char>::length(c.caption)) + 1);
}

constexpr int CELL_MARGIN_X = 3;
constexpr int CELL_PAD_X = 2; // a label's own padding around its text
constexpr int ROW_PADDING = 4;

// One cell: Courier 9, `column`'s width, text on the left.
QLabel *make_cell(QWidget *row, int column, const QString &text, const QString &color, bool bold)
{
    auto *l = new QLabel(text, row);
    l->setTextFormat(Qt::PlainText); // the address is as the user typed it
    l->setFont(courier(9, bold));
    constexpr int side = CELL_MARGIN_X + CELL_PAD_X;
    l->setContentsMargins(side, 0, side, 0);
    l->setFixedWidth(char_width(l->font(), column_chars(column)) + 2 * side);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    set_colors(l, color);
    row->layout()->addWidget(l);
    return l;
}

QFrame *make_row(QWidget *parent, const QString &bg, int pad_x, int pad_y)
{
    auto *row = new QFrame(parent);
    set_colors(row, {}, bg);
    auto *lay = new QHBoxLayout(row);
    lay->setContentsMargins(pad_x, pad_y, pad_x, pad_y);
    lay->setSpacing(0);
    return row;
}

void set_text(QLabel *l, const QString &text)
{
    if (l->text() != text)
        l->setText(text);
}

// Every strip repainted when the axis changed its scale, otherwise only
// their markers moved.
void show_on_strips(const QMap<QString, CardRow> &rows, const TimelineChange &change)
{
    for (const CardRow &r : rows) {
        if (!r.timeline)
            continue;
        if (change.all)
            r.timeline->show_change(change);
        else
            r.timeline->show_now();
    }
}

} // namespace

void MainApp::_build_cards(const QStringList &ips, double duration_sec)
{
    // The placeholder or the previous run's table goes entirely.
    const auto old = cards_outer->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    qDeleteAll(old);
    card_widgets.clear();
    auto *lay = static_cast<QVBoxLayout *>(cards_outer->layout());
    while (QLayoutItem *item = lay->takeAt(0))
        delete item;

    // Header captions line up with the cells below, which sit in the rows'
    // padding.
    auto *header = make_row(cards_outer, HDR_BG, ROW_PADDING, 0);
    header->setObjectName(QStringLiteral("cards_header"));
    for (int c = 0; c < int(COLUMNS.size()); ++c) {
        QLabel *cap = make_cell(header, c, QString::fromUtf8(COLUMNS[size_t(c)].caption),
                                QStringLiteral("white"), true);
        const QMargins m = cap->contentsMargins();
        cap->setContentsMargins(m.left(), 4, m.right(), 4);
    }
    // Above the timeline strips, which take the rest of the width.
    auto *timeline_cap = new QLabel(QStringLiteral("Andamento"), header);
    timeline_cap->setObjectName(QStringLiteral("cards_timeline_caption"));
    timeline_cap->setTextFormat(Qt::PlainText);
    timeline_cap->setFont(courier(9, true));
    timeline_cap->setContentsMargins(CELL_MARGIN_X + CELL_PAD_X, 4, CELL_MARGIN_X + CELL_PAD_X, 4);
    set_colors(timeline_cap, QStringLiteral("white"));
    static_cast<QHBoxLayout *>(header->layout())->addWidget(timeline_cap, 1);
    lay->addWidget(header);
    header->show(); // now, not on the next turn of the event loop: _sync_scroll measures it

    // Every row draws its own row of one timeline, so moments line up.
    run_timeline = std::make_shared<RunTimeline>(int(ips.size()), duration_sec,
                                                 session().start_time.value_or(now()));
    int index = 0;
    for (const QString &ip : ips) {
        CardRow r;
        r.row = make_row(cards_outer, CARD_BG, ROW_PADDING, ROW_PADDING);
        r.ip = make_cell(r.row, 0, ip, LIGHT_TEXT, false);
        r.status = make_cell(r.row, 1, QStringLiteral("Attesa…"), C_WARN, true);
        r.ping = make_cell(r.row, 2, QStringLiteral("0"), LIGHT_TEXT, false);
        r.fail = make_cell(r.row, 3, QStringLiteral("0"), C_ERR, false);
        r.last = make_cell(r.row, 4, QStringLiteral("--"), C_MUTED, false);
        r.rem = make_cell(r.row, 5, QStringLiteral("--:--"), C_WARN, false);
        r.timeline = new TimelineStrip(run_timeline, index++, ip, r.row);
        static_cast<QHBoxLayout *>(r.row->layout())->addWidget(r.timeline, 1);
        lay->addSpacing(1);
        lay->addWidget(r.row);
        r.row->show();
        lay->addSpacing(1);
        card_widgets.insert(ip, r);
    }
    _sync_scroll();
}

void MainApp::_update_card(const QString &ip, const StatusRowLook &look)
{
    const auto it = card_widgets.constFind(ip);
    if (it == card_widgets.constEnd())
        return;
    const CardRow &r = *it;

    // The row fills its background and its cells are transparent, so one
    // palette change recolours the whole row. Colours are only set when they
    // really change: most probes repeat the previous one.
    const QString &color = look.color;
    const QColor bg(card_background(color));
    if (r.row->palette().color(QPalette::Window) != bg)
        set_colors(r.row, {}, bg.name());
    if (r.status->palette().color(QPalette::WindowText) != QColor(color))
        set_colors(r.status, color);

    set_text(r.status, look.status);
    set_text(r.ping, QString::number(look.total));
    set_text(r.fail, QString::number(look.failed));
    set_text(r.last, look.last);
    set_text(r.rem, look.remaining);
}

void MainApp::_update_timeline(const QString &ip, double sent_at, bool ok)
{
    const auto it = card_widgets.constFind(ip);
    if (it == card_widgets.constEnd() || !it->timeline || !run_timeline)
        return;
    const TimelineChange change = run_timeline->add_probe(it->timeline->row(), sent_at, ok);
    if (change.all)
        show_on_strips(card_widgets, change);
    else
        it->timeline->show_change(change);
}

void MainApp::_tick_timeline()
{
    if (!run_timeline || !run_timeline->running() || !session().testing.load())
        return;
    show_on_strips(card_widgets, run_timeline->set_now(active_seconds(session(), now())));
}

void MainApp::_finish_timeline(const TimePoint &end)
{
    if (_timeline_timer)
        _timeline_timer->stop();
    if (!run_timeline)
        return;
    run_timeline->finish(active_seconds(session(), end));
    show_on_strips(card_widgets, TimelineChange{0, RunTimeline::BUCKETS - 1, true});
}

} // namespace orvalis
