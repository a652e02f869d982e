// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/settings/scramble.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QSysInfo>

#ifndef Q_OS_WIN
#include <pwd.h>
#include <unistd.h>
#endif

#include "core/common/utf8.h"

#ifndef ORVALIS_APP_SALT
#error "ORVALIS_APP_SALT must be given by the build"
#endif

namespace orvalis {

namespace {

QByteArray xor_with_key(QByteArray bytes, const QByteArray &key)
{
    if (key.isEmpty())
        return bytes;
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(bytes[i] ^ key[i % key.size()]);
    return bytes;
}

bool is_url_safe_base64_char(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-'
           || u == '_';
}

// Qt's decoder accepts a last group without its pad characters and drops a
// dangling character, so the shape is checked here first.
bool is_strict_padded_base64(const QString &text)
{
    if (text.size() % 4 != 0)
        return false;
    qsizetype data_len = text.size();
    while (data_len > 0 && text[data_len - 1] == QLatin1Char('='))
        --data_len;
    if (text.size() - data_len > 2)
        return false;
    for (qsizetype i = 0; i < data_len; ++i) {
        if (!is_url_safe_base64_char(text[i]))
            return false;
    }
    return true;
}

} // namespace

QString app_salt() { return QStringLiteral(ORVALIS_APP_SALT); }

QString scramble_host_name() { return QSysInfo::machineHostName(); }

QString scramble_home_dir()
{
#ifdef Q_OS_WIN
    const QString home = QDir::homePath();
    return home.isEmpty() ? QStringLiteral("~") : home;
#else
    // QDir::homePath() answers "/" when HOME is unset; ask the user database
    // instead, as the shell would.
    const QString env = qEnvironmentVariable("HOME");
    if (!env.isEmpty())
        return QDir::homePath();
    if (const passwd *pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir)
        return QFile::decodeName(pw->pw_dir);
    return QStringLiteral("~");
#endif
}

QByteArray scramble_key(const QString &host, const QString &home, const QString &salt)
{
    return QCryptographicHash::hash((host + home + salt).toUtf8(), QCryptographicHash::Sha256);
}

QByteArray scramble_key()
{
    return scramble_key(scramble_host_name(), scramble_home_dir(), app_salt());
}

QString scramble(const QString &text, const QByteArray &key)
{
    const QByteArray scrambled = xor_with_key(text.toUtf8(), key);
    return QString::fromLatin1(scrambled.toBase64(QByteArray::Base64UrlEncoding));
}

QString scramble(const QString &text) { return scramble(text, scramble_key()); }

std::optional<QString> unscramble(const QString &text, const QByteArray &key)
{
    if (!is_strict_padded_base64(text))
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(
        text.toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    // Qt ignores the spare bits of the last group ("YW==" reads as "YQ==");
    // only the one text scramble writes for these bytes is accepted.
    if (!decoded || (*decoded).toBase64(QByteArray::Base64UrlEncoding) != text.toLatin1())
        return std::nullopt;
    return decode_utf8_strict(xor_with_key(*decoded, key));
}

std::optional<QString> unscramble(const QString &text) { return unscramble(text, scramble_key()); }

} // namespace orvalis
