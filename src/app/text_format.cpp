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
    // Unbuffered: a buffered QSaveFile flushes inside commit(), which then
    // reports success even when that flush fell short (a full disk), and
    // the truncated file replaces the old one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return file.errorString();
    if (owner_only)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A short write is retried, so that a real failure ends with the
    // system's reason (the retry fails with it).
    for (qint64 done = 0; done < bytes.size();) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0) {
            const QString err = file.errorString();
            file.cancelWriting();
            return err;
        }
        done += n;
    }
    if (!file.commit())
        return file.errorString();
    return {};
}

} // namespace orvalis
