#pragma once
// Pieces of the e-mail settings tab's look that the shared kit (app/ui_kit.h)
// does not have.
#include <QMargins>
#include <QString>

class QGroupBox;
class QLabel;
class QWidget;

namespace orvalis {

// Shows `text` in a status label, in `color`.
void show_status(QLabel *label, const QString &text, const QString &color);

// A group box whose title has one space either side, in Helvetica 10 bold,
// colour #2c3e50, on the page background.
QGroupBox *titled_group(const QString &words);

// `w` inside a transparent holder with margins `m` around it, aligned as
// `align` in the space the holder gets.
QWidget *with_margins(QWidget *w, const QMargins &m, Qt::Alignment align = Qt::AlignLeft);

} // namespace orvalis
