#pragma once
// The activity log's text area behind a small interface, so that its
// implementation can change without touching callers.
#include <QString>
#include <optional>

#include "core/log/activity_export.h"
#include "core/log/log_tag.h"

class QWidget;

namespace orvalis {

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
    // What the export writes: activity_export_bytes() of the text.
    virtual QByteArray export_bytes() const { return activity_export_bytes(text()); }
    virtual void clear() = 0;
    // For tests: the number of lines and the tag of the text at the start of
    // line i (empty for untagged text).
    virtual int line_count() const = 0;
    virtual std::optional<LogTag> line_tag(int i) const = 0;
    // For tests: the tag of the character at UTF-16 index `pos` of text()
    // (empty for untagged text and outside the text).
    virtual std::optional<LogTag> tag_at(int pos) const = 0;
};

} // namespace orvalis
