// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
#include <QMessageBox>

#include <memory>

#include "core/common/dialogs.h"

class QWidget;

namespace orvalis {

// A modal message box, not yet shown, whose text is plain text: what it
// says may come from outside the program (an address, a path, a server's
// words) and is shown as typed.
std::unique_ptr<QMessageBox>
make_message_box(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
                 QMessageBox::StandardButtons buttons,
                 QMessageBox::StandardButton default_button = QMessageBox::NoButton);

// The real modal boxes, parented to `parent`.
class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QWidget *parent) : parent_(parent) {}
    void error_box(const QString &title, const QString &text) override;
    bool yes_no_box(const QString &title, const QString &text) override;
    QString save_file_dialog(const QString &title, const QString &initial_name,
                             const QString &default_ext, const QList<FileFilter> &filters) override;

private:
    QWidget *parent_;
};

} // namespace orvalis
