// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Reading the live table as the tests see it: a row's cells by address,
// through the model's roles, and what the view paints.
#include <QEvent>
#include <QImage>
#include <QPaintEvent>
#include <QRegion>
#include <QStringList>

#include "core/run/status_table_model.h"
#include "gui/main_window.h"
#include "gui/setup_page.h"
#include "gui/tones.h"
#include "gui/widgets/status_table_view.h"

namespace orvalis::test {

// The model the page's live table shows (the run controller's); null
// before the first table.
inline StatusTableModel *model_of(const SetupPage &app)
{
    const auto *view = app.findChild<StatusTableView *>(setup_page::STATUS_TABLE);
    return view ? view->table() : nullptr;
}

inline int table_row(const SetupPage &app, const QString &address)
{
    return model_of(app) ? model_of(app)->row_of(address) : -1;
}

// The text of `column` in the row of `address`; empty when there is no such row.
inline QString cell_text(const SetupPage &app, const QString &address, int column,
                         int role = Qt::DisplayRole)
{
    const int row = table_row(app, address);
    if (row < 0)
        return {};
    return model_of(app)->data(model_of(app)->index(row, column), role).toString();
}

// The texts of the row's cells, address to time left.
inline QStringList row_texts(const SetupPage &app, const QString &address,
                             int role = Qt::DisplayRole)
{
    QStringList out;
    for (int c = 0; c < StatusTableModel::timeline; ++c)
        out << cell_text(app, address, c, role);
    return out;
}

// The colour of the text of `column` in the row of `address`, after its
// tone; empty when there is no such row.
inline QString cell_color(const SetupPage &app, const QString &address, int column)
{
    const int row = table_row(app, address);
    if (row < 0)
        return {};
    const QVariant tone = model_of(app)->data(model_of(app)->index(row, column),
                                              StatusTableModel::ToneRole);
    return tone.isValid() ? tone_color(tone.value<Tone>()) : QString();
}

// The text colours of the row's cells, address to time left.
inline QStringList row_colors(const SetupPage &app, const QString &address)
{
    QStringList out;
    for (int c = 0; c < StatusTableModel::timeline; ++c)
        out << cell_color(app, address, c);
    return out;
}

// Records the areas a widget paints.
class PaintSpy : public QObject {
public:
    explicit PaintSpy(QWidget *w) { w->installEventFilter(this); }
    QRegion painted;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(e)->region();
        return false;
    }
};

// The addresses of the table, top to bottom.
inline QStringList table_addresses(const SetupPage &app)
{
    QStringList out;
    const StatusTableModel *m = model_of(app);
    for (int r = 0; m && r < m->rowCount(); ++r)
        out << m->data(m->index(r, StatusTableModel::address)).toString();
    return out;
}

// The same, for the table of a whole window.
inline int table_row(const MainWindow &w, const QString &address)
{
    return table_row(w.setup_page(), address);
}
inline QString cell_text(const MainWindow &w, const QString &address, int column,
                         int role = Qt::DisplayRole)
{
    return cell_text(w.setup_page(), address, column, role);
}
inline QStringList row_texts(const MainWindow &w, const QString &address,
                             int role = Qt::DisplayRole)
{
    return row_texts(w.setup_page(), address, role);
}
inline QString cell_color(const MainWindow &w, const QString &address, int column)
{
    return cell_color(w.setup_page(), address, column);
}
inline QStringList table_addresses(const MainWindow &w) { return table_addresses(w.setup_page()); }

} // namespace orvalis::test
