// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/run/status_table_model.h"

#include <algorithm>
#include <array>

namespace orvalis {

namespace {

// Holds the table's rows and turns a run's updates into narrow change signals for the views. reset
// fills rows_ and index_ together, so that an address leads to its row; set_row then replaces a
// row's look, while the show_timeline functions pass on which strips to redraw and reread the
// outage summary. Views pull the contents back through data and headerData. Row numbers are shared
// with the RunTimeline, which must therefore number its rows as reset does: in the order given,
// with duplicates skipped.
const std::array<QString, StatusTableModel::column_count> CAPTIONS{
    QStringLiteral("IP"),        QStringLiteral("Stato"),       QStringLiteral("Ping"),
    QStringLiteral("Falliti"),   QStringLiteral("Ultimo ping"), QStringLiteral("Tempo rimanente"),
    QStringLiteral("Andamento"),
};

// What a row shows before its first probe.
StatusRowLook waiting_look()
{
    return StatusRowLook{QStringLiteral("Attesa…"), Tone::waiting,          0, 0,
                         QStringLiteral("--"),      QStringLiteral("--:--")};
}

bool same_outages(const TimelineOutages &a, const TimelineOutages &b)
{
    // Exact comparison of the doubles is intended: the figures are stored copies, so they differ
    // only when the timeline recorded something new.
    return a.count == b.count && a.longest_sec == b.longest_sec
           && a.longest_start == b.longest_start;
}

} // namespace

StatusTableModel::StatusTableModel(QObject *parent) : QAbstractTableModel(parent) {}

QString StatusTableModel::caption(int column)
{
    return column >= 0 && column < column_count ? CAPTIONS[size_t(column)] : QString();
}

void StatusTableModel::reset(const QStringList &addresses,
                             std::shared_ptr<const RunTimeline> run_timeline)
{
    beginResetModel();
    rows_.clear();
    index_.clear();
    timeline_ = std::move(run_timeline);
    rows_.reserve(size_t(addresses.size()));
    for (const QString &a : addresses) {
        if (index_.contains(a))
            continue; // one row per address
        // The size before push_back is the new row's position. With addresses A, B, A the rows are
        // 0 and 1, and the third entry is skipped.
        index_.insert(a, int(rows_.size()));
        // The count of -1 matches no real outage count, so a row left without a gist here gets one
        // at its first refresh_timeline.
        Row r{a, waiting_look(), {}, {-1, 0, 0}};
        if (timeline_ && int(rows_.size()) < timeline_->rows()) {
            r.described = timeline_->outages(int(rows_.size()));
            r.gist = timeline_description(*timeline_, int(rows_.size()));
        }
        rows_.push_back(std::move(r));
    }
    endResetModel();
}

void StatusTableModel::set_row(const QString &address_text, const StatusRowLook &look)
{
    const int row = row_of(address_text);
    if (row < 0)
        return;
    StatusRowLook &now = rows_[size_t(row)].look;
    const bool recolored = now.tone != look.tone;
    // The changed cells, left to right; a new tone changes the row's
    // background, so every cell, the timeline's too.
    int lo = column_count;
    // An empty span, lo above hi, until a cell differs. If total (2) and last (4) change, the span
    // becomes 2 to 4, and failed (3) is announced along with them although it kept its value.
    int hi = -1;
    const auto changed = [&](int column, bool differs) {
        if (differs) {
            lo = std::min(lo, column);
            hi = std::max(hi, column);
        }
    };
    changed(status, recolored || now.status != look.status);
    changed(total, now.total != look.total);
    changed(failed, now.failed != look.failed);
    changed(last, now.last != look.last);
    changed(remaining, now.remaining != look.remaining);
    if (hi < 0)
        return; // most probes repeat what the row shows
    // The new look is stored before the signal, because views may call data() while handling
    // dataChanged.
    now = look;
    if (recolored) {
        Q_EMIT dataChanged(index(row, 0), index(row, timeline),
                           {Qt::DisplayRole, Qt::AccessibleTextRole, ToneRole, RowToneRole});
    } else {
        Q_EMIT dataChanged(index(row, lo), index(row, hi),
                           {Qt::DisplayRole, Qt::AccessibleTextRole});
    }
}

void StatusTableModel::refresh_timeline(int row)
{
    // The row must exist both in the table and in the timeline, whose row count is fixed
    // separately when it is built.
    if (!timeline_ || row < 0 || row >= int(rows_.size()) || row >= timeline_->rows())
        return;
    Row &r = rows_[size_t(row)];
    const TimelineOutages o = timeline_->outages(row);
    // The gist depends on the outage figures, so a probe that leaves them alone costs no new text
    // and no signal.
    if (same_outages(o, r.described))
        return;
    r.described = o;
    r.gist = timeline_description(*timeline_, row);
    const QModelIndex cell = index(row, timeline);
    Q_EMIT dataChanged(cell, cell, {Qt::DisplayRole, Qt::AccessibleTextRole, Qt::ToolTipRole});
}

void StatusTableModel::show_timeline_change(int row, const TimelineChange &change)
{
    if (row < 0 || row >= int(rows_.size()))
        return;
    // The strip is redrawn from its buckets, separately from dataChanged, which covers the summary
    // text. A change of scale affects the whole table, hence row -1.
    if (!change.empty())
        Q_EMIT strips_changed(change.all ? -1 : row, change);
    refresh_timeline(row);
}

void StatusTableModel::show_timeline_now(const TimelineChange &change)
{
    if (change.all)
        Q_EMIT strips_changed(-1, change);
    else
        Q_EMIT now_moved();
}

void StatusTableModel::show_timeline_end()
{
    // finish() may stretch outages that were still open, so the summaries are reread as well as
    // the strips redrawn.
    Q_EMIT strips_changed(-1, TimelineChange{0, RunTimeline::BUCKETS - 1, true});
    for (int row = 0; row < int(rows_.size()); ++row)
        refresh_timeline(row);
}

int StatusTableModel::row_of(const QString &address_text) const
{
    return index_.value(address_text, -1);
}

int StatusTableModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(rows_.size());
}

int StatusTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : column_count;
}

QString StatusTableModel::text(const Row &r, int column) const
{
    switch (Column(column)) {
    case address:
        return r.address;
    case status:
        return r.look.status;
    case total:
        return QString::number(r.look.total);
    case failed:
        return QString::number(r.look.failed);
    case last:
        return r.look.last;
    case remaining:
        return r.look.remaining;
    case timeline:
        return r.gist;
    case column_count:
        break;
    }
    return {};
}

std::optional<Tone> StatusTableModel::text_tone(const Row &r, int column) const
{
    switch (Column(column)) {
    case address:
    case total:
        return Tone::plain;
    case status:
        return r.look.tone;
    case failed:
        return Tone::failed;
    case last:
        return Tone::muted;
    case remaining:
        return Tone::waiting;
    case timeline:
    case column_count:
        break;
    }
    return std::nullopt;
}

QVariant StatusTableModel::data(const QModelIndex &index, int role) const
{
    // An index from another model or from before a reset could point past rows_, so it gets an
    // empty value instead of an out-of-range read.
    if (!index.isValid() || index.model() != this || index.parent().isValid()
        || index.row() >= int(rows_.size()) || index.column() >= column_count)
        return {};
    const Row &r = rows_[size_t(index.row())];
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return text(r, column);
    case Qt::ToolTipRole:
        // The address may be longer than its column; the timeline's own
        // tooltip tells the moment under the pointer, this is its gist.
        if (column == address)
            return r.address;
        if (column == timeline && !r.gist.isEmpty())
            return r.gist;
        return {};
    case Qt::AccessibleDescriptionRole:
        // What the cell is, for a reader that does not announce the
        // column: "Stato di 127.0.0.1", "Andamento di 127.0.0.1".
        if (column == address)
            return caption(address);
        // Both arguments go into one arg() call, which substitutes them in a single pass. Chained
        // calls could take a "%1" inside an address, such as an IPv6 zone suffix, for a
        // placeholder.
        return QStringLiteral("%1 di %2").arg(caption(column), r.address);
    case ToneRole: {
        const std::optional<Tone> tone = text_tone(r, column);
        // An invalid QVariant tells the view that the cell has no text tone, as for the timeline
        // column.
        return tone ? QVariant::fromValue(*tone) : QVariant();
    }
    case RowToneRole:
        return QVariant::fromValue(r.look.tone);
    case BoldRole:
        return column == status;
    default:
        return {};
    }
}

QVariant StatusTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and sections out of range fall back to Qt's default header data.
    if (orientation != Qt::Horizontal || section < 0 || section >= column_count)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return caption(section);
    case BoldRole:
        return true;
    default:
        return {};
    }
}

} // namespace orvalis
