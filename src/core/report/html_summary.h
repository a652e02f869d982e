// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The HTML summary of a finished run, sent as the body of the result e-mail.
#include <QString>

#include "core/records/run_records.h"

namespace orvalis {

// The whole document: lines separated by "\n", no line end after the last.
// Pure: reads only `run`.
QString build_email_body(const RunSnapshot &run);

// "{h}h {m}m {s}s" when there is at least one hour, else "{m}m {s}s", from
// the seconds with their fraction dropped (never rounded up).
QString summary_duration_text(double seconds);

// `text` with &, <, >, " and ' written as character references.
QString html_escape(const QString &text);

} // namespace orvalis
