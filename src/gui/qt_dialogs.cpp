// SPDX-License-Identifier: GPL-3.0-or-later

#include "gui/qt_dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace orvalis {

// Builds and runs the modal boxes behind the Dialogs interface. Both message boxes come from one
// builder that hands over an unshown box, and their exec() blocks the caller until the user
// answers. The save dialog is set up on the stack and returns a path, or an empty string when
// cancelled.
std::unique_ptr<QMessageBox> make_message_box(QWidget *parent, QMessageBox::Icon icon,
                                              const QString &title, const QString &text,
                                              QMessageBox::StandardButtons buttons,
                                              QMessageBox::StandardButton default_button)
{
    auto box = std::make_unique<QMessageBox>(icon, title, text, buttons, parent);
    box->setTextFormat(Qt::PlainText);
    if (default_button != QMessageBox::NoButton)
        box->setDefaultButton(default_button);
    return box;
}

void QtDialogs::error_box(const QString &title, const QString &text)
{
    // The temporary pointer lives to the end of the statement, so the box outlasts exec() and is
    // then deleted.
    make_message_box(parent_, QMessageBox::Critical, title, text, QMessageBox::Ok)->exec();
}

bool QtDialogs::yes_no_box(const QString &title, const QString &text)
{
    // Return answers Yes, the default; Escape counts as No, so only an explicit Yes gives true.
    return make_message_box(parent_, QMessageBox::Question, title, text,
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
               ->exec()
           == QMessageBox::Yes;
}

QString QtDialogs::save_file_dialog(const QString &title, const QString &initial_name,
                                    const QString &default_ext, const QList<FileFilter> &filters)
{
    QStringList names;
    // Builds Qt's filter form: name "Text" with pattern "*.txt" becomes "Text (*.txt)".
    for (const FileFilter &f : filters)
        names << QStringLiteral("%1 (%2)").arg(f.name, f.pattern);

    QFileDialog dlg(parent_, title);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setOption(QFileDialog::DontConfirmOverwrite, false);
    dlg.setNameFilters(names);
    // One leading dot is dropped, so ".txt" and "txt" both give "txt"; the dialog adds it to a
    // name typed without a suffix.
    QString suffix = default_ext;
    if (suffix.startsWith(QLatin1Char('.')))
        suffix.remove(0, 1);
    dlg.setDefaultSuffix(suffix);
    dlg.selectFile(initial_name);
    if (dlg.exec() != QDialog::Accepted)
        return {};
    const QStringList chosen = dlg.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.first();
}

} // namespace orvalis
