// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The settings file: one JSON object with the e-mail settings.
#include <QByteArray>
#include <QString>

#include <variant>

#include "core/report/smtp_settings.h"

namespace orvalis {

// The values of "smtp_login".
inline const QString SMTP_LOGIN_PASSWORD = QStringLiteral("password");
inline const QString SMTP_LOGIN_OAUTH2 = QStringLiteral("oauth2");

// The members of the settings file. Default values are those a load takes
// for a missing member.
struct EmailSettings {
    QString smtp_server;
    QString smtp_port = DEFAULT_SMTP_PORT;
    QString smtp_proto = PROTO_STARTTLS;
    QString smtp_user;
    QString smtp_pass_enc; // scrambled; empty for an empty password
    QString smtp_to;
    bool email_enabled = false;
    QString saved_at = QStringLiteral("?");
    // The OAuth 2.0 login, in members after the ones above that a file has
    // only when "smtp_login" is "oauth2": a password login's file is the
    // same as ever, and older copies of the program skip what they do not
    // know. Secrets are scrambled like the password.
    QString smtp_login = SMTP_LOGIN_PASSWORD;
    QString oauth_provider = OAUTH_MICROSOFT;
    QString oauth_client_id;
    QString oauth_client_secret_enc;
    QString oauth_tenant = DEFAULT_TENANT;
    QString oauth_auth_url;
    QString oauth_token_url;
    QString oauth_scope;
    QString oauth_refresh_enc; // empty: not signed in
    QString oauth_account; // who signed in, as the provider said; may be empty

    bool operator==(const EmailSettings &) const = default;
};

// Files larger than this are refused unread: the real file is a few hundred
// bytes.
inline constexpr qint64 SETTINGS_FILE_MAX_BYTES = 1024 * 1024;

// `s` as a JSON string literal, pure ASCII: \" \\ \b \f \n \r \t, every other
// UTF-16 code unit outside 0x20-0x7E as \u with four lower-case hex digits.
QByteArray json_string_literal(const QString &s);

// The file's text: "{", one member a line in a fixed order, two spaces of
// indent, "}" last with no line end after it. Lines end with `eol`.
QByteArray write_settings_json(const EmailSettings &s, const QString &eol);
// The same with the platform's native line end.
QByteArray write_settings_json(const EmailSettings &s);

// Reads any JSON text whose top level is an object (a UTF-8 byte-order mark
// is skipped). Missing members take their defaults, unknown ones are
// ignored. `smtp_port` may be a whole JSON number; the other text members
// must be strings, `email_enabled` a boolean and `smtp_login` "password" or
// "oauth2". On failure, a description.
struct SettingsError {
    QString description;
};
std::variant<EmailSettings, SettingsError> read_settings_json(const QByteArray &bytes);

// Reads the file at `path` and decodes it as above. A file larger than
// SETTINGS_FILE_MAX_BYTES is refused without being read.
std::variant<EmailSettings, SettingsError> read_settings_file(const QString &path);

} // namespace orvalis
