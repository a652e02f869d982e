// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/settings/settings_codec.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

#include <cmath>
#include <optional>

#include "core/common/text_format.h"
#include "core/common/utf8.h"
#include "core/settings/scramble.h"

namespace orvalis {

namespace {

// The members that hold text, in the file's order, with their place in the
// struct. email_enabled stands between smtp_to and saved_at.
struct TextMember {
    const char *key;
    QString EmailSettings::*field;
};
constexpr TextMember TEXT_MEMBERS[] = {
    {"smtp_server", &EmailSettings::smtp_server},     {"smtp_port", &EmailSettings::smtp_port},
    {"smtp_proto", &EmailSettings::smtp_proto},       {"smtp_user", &EmailSettings::smtp_user},
    {"smtp_pass_enc", &EmailSettings::smtp_pass_enc}, {"smtp_to", &EmailSettings::smtp_to},
    {"saved_at", &EmailSettings::saved_at},
};
// The OAuth login's members, after those, in the file's order.
constexpr TextMember OAUTH_MEMBERS[] = {
    {"smtp_login", &EmailSettings::smtp_login},
    {"oauth_provider", &EmailSettings::oauth_provider},
    {"oauth_client_id", &EmailSettings::oauth_client_id},
    {"oauth_client_secret_enc", &EmailSettings::oauth_client_secret_enc},
    {"oauth_tenant", &EmailSettings::oauth_tenant},
    {"oauth_auth_url", &EmailSettings::oauth_auth_url},
    {"oauth_token_url", &EmailSettings::oauth_token_url},
    {"oauth_scope", &EmailSettings::oauth_scope},
    {"oauth_refresh_enc", &EmailSettings::oauth_refresh_enc},
    {"oauth_account", &EmailSettings::oauth_account},
};

constexpr double LARGEST_EXACT_INTEGER = 9007199254740992.0; // 2^53

// A JSON number that is a whole number, as decimal text.
std::optional<QString> whole_number_text(const QJsonValue &v)
{
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > LARGEST_EXACT_INTEGER)
        return std::nullopt;
    return QString::number(qint64(d));
}

QString member_type_error(const char *key, const char *expected)
{
    return QStringLiteral("il valore di \"%1\" non è %2")
        .arg(QLatin1String(key), QString::fromUtf8(expected));
}

} // namespace

QByteArray json_string_literal(const QString &s)
{
    static const char hex[] = "0123456789abcdef";
    QByteArray out;
    out.reserve(s.size() + 2);
    out += '"';
    for (const QChar qc : s) {
        const char16_t c = qc.unicode();
        switch (c) {
        case u'"':
            out += "\\\"";
            break;
        case u'\\':
            out += "\\\\";
            break;
        case u'\b':
            out += "\\b";
            break;
        case u'\f':
            out += "\\f";
            break;
        case u'\n':
            out += "\\n";
            break;
        case u'\r':
            out += "\\r";
            break;
        case u'\t':
            out += "\\t";
            break;
        default:
            if (c >= 0x20 && c <= 0x7e) {
                out += char(c);
            } else {
                out += "\\u";
                out += hex[(c >> 12) & 0xf];
                out += hex[(c >> 8) & 0xf];
                out += hex[(c >> 4) & 0xf];
                out += hex[c & 0xf];
            }
        }
    }
    out += '"';
    return out;
}

QByteArray write_settings_json(const EmailSettings &s, const QString &eol)
{
    const QByteArray nl = eol.toLatin1();
    auto member = [](const char *key, const QByteArray &value) {
        return QByteArray("  \"") + key + "\": " + value;
    };
    QByteArrayList lines;
    lines << "{";
    for (const TextMember &m : TEXT_MEMBERS) {
        if (m.field == &EmailSettings::saved_at)
            lines << member("email_enabled", s.email_enabled ? "true" : "false") + ',';
        lines << member(m.key, json_string_literal(s.*m.field)) + ',';
    }
    if (s.smtp_login == SMTP_LOGIN_OAUTH2) {
        for (const TextMember &m : OAUTH_MEMBERS)
            lines << member(m.key, json_string_literal(s.*m.field)) + ',';
    }
    lines.last().chop(1); // no comma after the last member
    lines << "}";
    return lines.join(nl);
}

QByteArray write_settings_json(const EmailSettings &s)
{
    return write_settings_json(s, native_line_end());
}

std::variant<EmailSettings, SettingsError> read_settings_json(const QByteArray &bytes)
{
    QByteArray body = bytes;
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    // The JSON reader replaces bad sequences silently: check first.
    if (!decode_utf8_strict(body))
        return SettingsError{QStringLiteral("il file non è testo UTF-8 valido")};

    QJsonParseError parse_error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parse_error);
    if (parse_error.error != QJsonParseError::NoError) {
        return SettingsError{QStringLiteral("%1 (posizione %2)")
                                 .arg(parse_error.errorString())
                                 .arg(parse_error.offset)};
    }
    if (!doc.isObject())
        return SettingsError{QStringLiteral("il file non contiene un oggetto JSON")};

    // Everything is checked before the result is handed back, so a caller
    // never applies half a file.
    const QJsonObject obj = doc.object();
    EmailSettings s;
    for (const TextMember &m : OAUTH_MEMBERS) {
        const QJsonValue v = obj.value(QLatin1String(m.key));
        if (v.isUndefined())
            continue;
        if (!v.isString())
            return SettingsError{member_type_error(m.key, "un testo")};
        s.*m.field = v.toString();
    }
    if (s.smtp_login != SMTP_LOGIN_PASSWORD && s.smtp_login != SMTP_LOGIN_OAUTH2)
        return SettingsError{member_type_error("smtp_login", "\"password\" o \"oauth2\"")};
    for (const TextMember &m : TEXT_MEMBERS) {
        const QJsonValue v = obj.value(QLatin1String(m.key));
        if (v.isUndefined())
            continue;
        if (v.isString()) {
            s.*m.field = v.toString();
        } else if (m.field == &EmailSettings::smtp_port) {
            const auto port = whole_number_text(v);
            if (!port)
                return SettingsError{member_type_error(m.key, "un testo o un numero intero")};
            s.smtp_port = *port;
        } else {
            return SettingsError{member_type_error(m.key, "un testo")};
        }
    }
    const QJsonValue enabled = obj.value(QLatin1String("email_enabled"));
    if (!enabled.isUndefined()) {
        if (!enabled.isBool())
            return SettingsError{member_type_error("email_enabled", "true o false")};
        s.email_enabled = enabled.toBool();
    }
    return s;
}

std::variant<EmailSettings, SettingsError> read_settings_file(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return SettingsError{file.errorString()};
    const SettingsError too_large{
        QStringLiteral("il file supera il limite di %1 byte").arg(SETTINGS_FILE_MAX_BYTES)};
    if (file.size() > SETTINGS_FILE_MAX_BYTES)
        return too_large;
    // Read one byte past the limit: a file that grew since the size check
    // is refused all the same.
    const QByteArray bytes = file.read(SETTINGS_FILE_MAX_BYTES + 1);
    if (file.error() != QFileDevice::NoError)
        return SettingsError{file.errorString()};
    if (bytes.size() > SETTINGS_FILE_MAX_BYTES)
        return too_large;
    return read_settings_json(bytes);
}

} // namespace orvalis
