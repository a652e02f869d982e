#pragma once
// Dialogs for tests: records every box and answers yes/no and save dialogs
// with preset answers, without showing anything.
#include <QList>
#include <QString>

#include "app/dialogs.h"

namespace orvalis {

class FakeDialogs : public Dialogs {
public:
    struct Box {
        QString title;
        QString text;
    };

    QList<Box> errors;       // every error box, in order
    QList<Box> questions;    // every yes/no box, in order
    bool answer = true;      // the answer to yes/no boxes
    QString save_path;       // what the save dialog returns ("" = cancelled)
    int save_dialogs = 0;

    void error_box(const QString &title, const QString &text) override
    {
        errors.append({title, text});
    }
    bool yes_no_box(const QString &title, const QString &text) override
    {
        questions.append({title, text});
        return answer;
    }
    QString save_file_dialog(const QString &, const QString &, const QString &,
                             const QList<FileFilter> &) override
    {
        ++save_dialogs;
        return save_path;
    }
};

} // namespace orvalis
