// SPDX-License-Identifier: GPL-3.0-or-later

// The report-name rule and the path it resolves to, on any typed text, with
// and without Windows separators: ".txt" is added exactly when the last
// component has no dot, a second pass changes nothing, and the resolved
// path is absolute, clean and still names the typed file.
#include <QDir>
#include <QStringList>

#include "core/report/report_text.h"
#include "fuzz_support.h"

using namespace orvalis;
using namespace orvalis::fuzz;

namespace {

// The last component as a user would point at it.
QString last_component(const QString &name, bool windows)
{
    QString n = name;
    if (windows)
        n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString last = n.split(QLatin1Char('/')).last();
    if (windows && last.size() == n.size() && n.size() >= 2 && n[1] == u':'
        && ((n[0] >= u'a' && n[0] <= u'z') || (n[0] >= u'A' && n[0] <= u'Z')))
        last = last.mid(2);
    return last;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString typed = text_of(data, size);
    const QString trimmed = typed.trimmed();
    for (const bool windows : {false, true}) {
        const QString name = report_file_name(typed, windows);
        const bool dotted = last_component(trimmed, windows).contains(QLatin1Char('.'));
        FUZZ_CHECK(name == (dotted ? trimmed : trimmed + QStringLiteral(".txt")),
                   "\".txt\" is added exactly when the last component has no dot");
        FUZZ_CHECK(last_component(name, windows).contains(QLatin1Char('.')),
                   "the name's last component has a dot");
        FUZZ_CHECK(report_file_name(name, windows) == name, "a second pass changes nothing");
    }

    // Where a name is written, on this system.
    const QString cwd = QStringLiteral("/tmp/orvalis-fuzz/work");
    const QString name = report_file_name(typed, false);
    const QString path = report_absolute_path(name, cwd);
    FUZZ_CHECK(QDir::isAbsolutePath(path), "the path is absolute");
    FUZZ_CHECK(QDir::cleanPath(path) == path, "the path is clean");
    const QString last = last_component(name, false);
    if (last != QLatin1String(".") && last != QLatin1String("..")) {
        FUZZ_CHECK(path.endsWith(QLatin1Char('/') + last), "the path ends with the typed file");
        if (!name.startsWith(QLatin1Char('/'))
            && !name.split(QLatin1Char('/')).contains(QLatin1String("..")))
            FUZZ_CHECK(path.startsWith(cwd + QLatin1Char('/')),
                       "a relative name lands in the working directory");
    }
    return 0;
}
