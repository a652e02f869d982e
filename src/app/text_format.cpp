#include "app/text_format.h"

#include <QSaveFile>
#include <cmath>
#include <cstdio>

namespace orvalis {

QString fmt_fixed(double value, int decimals)
{
    if (!std::isfinite(value))
        value = 0.0;
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    return QString::fromLatin1(buf);
}

QString clock_time(const QDateTime &t) { return t.toString(QStringLiteral("HH:mm:ss")); }
QString full_stamp(const QDateTime &t) { return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }
QString file_stamp(const QDateTime &t) { return t.toString(QStringLiteral("yyyyMMdd_HHmmss")); }

double seconds_between(const QDateTime &a, const QDateTime &b)
{
    return double(a.msecsTo(b)) / 1000.0;
}

QString native_line_end()
{
#ifdef Q_OS_WIN
    return QStringLiteral("\r\n");
#else
    return QStringLiteral("\n");
#endif
}

QString to_native_line_ends(const QString &text)
{
    const QString eol = native_line_end();
    if (eol == QLatin1String("\n"))
        return text;
    QString out = text;
    out.replace(QLatin1Char('\n'), eol);
    return out;
}

QString write_file_atomically(const QString &path, const QByteArray &bytes, bool owner_only)
{
    QSaveFile file(path);
    // QSaveFile::commit() does not notice a failure of the final flush of
    // its buffer (a full disk, a size limit) and would then move a truncated
    // file over the old one: write unbuffered and check every write. A short
    // write is retried, so that a real failure ends with the system's reason.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return file.errorString();
    if (owner_only)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    for (qint64 done = 0; done < bytes.size();) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0) {
            const QString err = file.errorString();
            file.cancelWriting();
            file.commit(); // removes the new file; the old one stays
            return err;
        }
        done += n;
    }
    if (!file.commit())
        return file.errorString();
    return {};
}

} // namespace orvalis
