// SPDX-License-Identifier: GPL-3.0-or-later

// The settings-file reader on any bytes: a result or a described error,
// never anything else; whatever it accepts is written back and read again
// unchanged. The same bytes, taken as UTF-16 fields, also go through the
// writer first, to check that anything the program can hold survives a
// save and a load.
#include <QList>

#include <variant>

#include "core/settings/settings_codec.h"
#include "fuzz_support.h"

using namespace orvalis;
using namespace orvalis::fuzz;

namespace {

void check_written_form_reads_back(const EmailSettings &s)
{
    for (const char *eol : {"\n", "\r\n"}) {
        const QByteArray written = write_settings_json(s, QString::fromLatin1(eol));
        for (const char c : written)
            FUZZ_CHECK(uchar(c) < 0x80, "the written file is pure ASCII");
        const auto back = read_settings_json(written);
        FUZZ_CHECK(std::holds_alternative<EmailSettings>(back), "the written file reads back");
        FUZZ_CHECK(std::get<EmailSettings>(back) == s, "the written file reads back unchanged");
    }
}

EmailSettings settings_from_fields(const QString &text, bool enabled)
{
    // Fields separated by U+001F, in the struct's order.
    const QList<QStringView> f = QStringView(text).split(QChar(0x1f));
    EmailSettings s;
    QString *const fields[] = {&s.smtp_server,   &s.smtp_port, &s.smtp_proto, &s.smtp_user,
                               &s.smtp_pass_enc, &s.smtp_to,   &s.saved_at};
    for (qsizetype i = 0; i < qsizetype(std::size(fields)) && i < f.size(); ++i)
        *fields[i] = f.at(i).toString();
    s.email_enabled = enabled;
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = bytes_of(data, size);
    const auto r = read_settings_json(bytes);
    if (const auto *e = std::get_if<SettingsError>(&r)) {
        FUZZ_CHECK(!e->description.isEmpty(), "a refusal says why");
    } else {
        QByteArray body = bytes;
        if (body.startsWith("\xEF\xBB\xBF"))
            body.remove(0, 3);
        FUZZ_CHECK(is_strict_utf8(body), "only valid UTF-8 is accepted");
        check_written_form_reads_back(std::get<EmailSettings>(r));
    }

    check_written_form_reads_back(settings_from_fields(utf16_of(data, size), size % 2 == 1));
    return 0;
}
