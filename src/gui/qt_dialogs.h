#pragma once
#include "core/common/dialogs.h"

class QWidget;

namespace orvalis {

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
