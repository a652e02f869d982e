// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The activity log as a QPlainTextEdit: editable, without undo history,
// dark background, one colour per tag.
#include <QTextCharFormat>
#include <QTextCursor>

#include <memory>

#include "gui/widgets/activity_log.h"

class QPlainTextEdit;

namespace orvalis {

class PlainEditActivityLog : public ActivityLog {
public:
    explicit PlainEditActivityLog(QWidget *parent = nullptr);
    ~PlainEditActivityLog() override;

    QWidget *widget() override;
    void append_line(const QString &line, LogTag tag) override;
    QString text() const override;
    void clear() override;
    int line_count() const override;
    std::optional<LogTag> line_tag(int i) const override;
    std::optional<LogTag> tag_at(int pos) const override;

    QPlainTextEdit *edit() const { return edit_; }

private:
    void reset_end();

    QPlainTextEdit *edit_;
    // Stays at the end of the document; every line is appended through it so
    // that appending never creates a cursor or touches the user's one.
    QTextCursor end_;
    QTextCharFormat plain_; // text that carries no tag
    QTextCharFormat tag_formats_[5];
    // Set while a scroll to the end waits for the event loop.
    std::shared_ptr<bool> scroll_pending_ = std::make_shared<bool>(false);
};

} // namespace orvalis
