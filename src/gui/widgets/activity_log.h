// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The activity log's text area behind a small interface, so that its
// implementation can change without touching callers.
#include <QString>
#include <memory>
#include <optional>

#include "core/common/atomic_file.h"
#include "core/log/activity_export.h"
#include "core/log/log_tag.h"

class QWidget;

namespace orvalis {

// An export of the activity log taken at one moment.
class ActivityExport {
public:
    virtual ~ActivityExport() = default;
    virtual bool empty() const = 0;
    // Writes it to `path` in one step; "" or the system's description of
    // the failure.
    virtual QString write(const QString &path) const = 0;
};

// The export as bytes made at once.
class ActivityExportBytes : public ActivityExport {
public:
    explicit ActivityExportBytes(QByteArray bytes) : bytes_(std::move(bytes)) {}
    bool empty() const override { return bytes_.isEmpty(); }
    QString write(const QString &path) const override
    {
        return write_file_atomically(path, bytes_);
    }

private:
    QByteArray bytes_;
};

class ActivityLog {
public:
    virtual ~ActivityLog() = default;
    virtual QWidget *widget() = 0;
    // Appends `line` (which ends in "\n") at the end, tagged over its whole
    // length, wherever the user's cursor is, and brings the end into view
    // (lines added together scroll once, when the event loop next runs).
    virtual void append_line(const QString &line, LogTag tag) = 0;
    // The whole text, user edits included.
    virtual QString text() const = 0;
    // The export of the log as it is now (activity_export_bytes() of the
    // text), to be written later: lines added in between are left out.
    virtual std::unique_ptr<ActivityExport> take_export() const;
    virtual void clear() = 0;
    // For tests: the number of lines and the tag of the text at the start of
    // line i (empty for untagged text).
    virtual int line_count() const = 0;
    virtual std::optional<LogTag> line_tag(int i) const = 0;
    // For tests: the tag of the character at UTF-16 index `pos` of text()
    // (empty for untagged text and outside the text).
    virtual std::optional<LogTag> tag_at(int pos) const = 0;
};

inline std::unique_ptr<ActivityExport> ActivityLog::take_export() const
{
    return std::make_unique<ActivityExportBytes>(activity_export_bytes(text()));
}

} // namespace orvalis
