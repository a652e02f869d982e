// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Dialogs for tests: records every box and answers without a window.
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>

#include "core/common/dialogs.h"

namespace orvalis {

class FakeDialogs : public Dialogs {
public:
    struct SaveRequest {
        QString title;
        QString initial_name;
        QString default_ext;
        QList<FileFilter> filters;
    };

    // (title, text) of every error box, in order.
    QList<QPair<QString, QString>> errors;
    // (title, text) of every yes/no box, in order.
    QList<QPair<QString, QString>> questions;
    // Every save dialog opened, in order.
    QList<SaveRequest> save_requests;

    // What the yes/no box answers.
    bool answer_yes = true;
    // What the save dialog returns; empty means the user cancelled.
    QString save_path;
    // Runs while a save dialog is "open", before it returns (may be empty).
    std::function<void()> while_save_dialog_open;

    void error_box(const QString &title, const QString &text) override
    {
        errors.append({title, text});
    }
    bool yes_no_box(const QString &title, const QString &text) override
    {
        questions.append({title, text});
        return answer_yes;
    }
    QString save_file_dialog(const QString &title, const QString &initial_name,
                             const QString &default_ext, const QList<FileFilter> &filters) override
    {
        save_requests.append({title, initial_name, default_ext, filters});
        if (while_save_dialog_open)
            while_save_dialog_open();
        return save_path;
    }
};

} // namespace orvalis
