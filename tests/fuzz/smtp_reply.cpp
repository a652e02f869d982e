// SPDX-License-Identifier: GPL-3.0-or-later

// The SMTP reply reader on any bytes a server could send. The client reads
// as bytes arrive, so every prefix of the input is read too: it must either
// wait for more or come to the same outcome as the whole input. A reply it
// accepts follows the rules of its form, and written out again it reads the
// same.
#include "core/report/smtp_reply.h"
#include "fuzz_support.h"

using namespace orvalis;
using namespace orvalis::fuzz;

namespace {

using State = SmtpReplyScan::State;

bool same_outcome(const SmtpReplyScan &a, const SmtpReplyScan &b)
{
    return a.state == b.state && a.consumed == b.consumed && a.error == b.error
           && a.reply.code == b.reply.code && a.reply.lines == b.reply.lines;
}

void check_reply_form(const SmtpReplyScan &scan, const QByteArray &input)
{
    const SmtpReply &r = scan.reply;
    FUZZ_CHECK(r.code >= 100 && r.code <= 599, "the code is between 100 and 599");
    FUZZ_CHECK(!r.lines.isEmpty() && r.lines.size() <= SMTP_MAX_REPLY_LINES,
               "a reply has 1 to 100 lines");
    FUZZ_CHECK(scan.consumed > 0 && scan.consumed <= input.size()
                   && input[scan.consumed - 1] == '\n',
               "a reply ends with its line end");
    const QByteArray code = QByteArray::number(r.code);
    for (qsizetype i = 0; i < r.lines.size(); ++i) {
        const QByteArray &l = r.lines.at(i);
        FUZZ_CHECK(l.size() <= SMTP_MAX_REPLY_LINE, "no line is longer than the limit");
        FUZZ_CHECK(!l.contains('\n'), "lines hold no line feed");
        FUZZ_CHECK(l.startsWith(code), "every line starts with the code");
        const bool last = i + 1 == r.lines.size();
        FUZZ_CHECK(last ? (l.size() == 3 || l.at(3) == ' ') : (l.size() > 3 && l.at(3) == '-'),
                   "'-' after the code on every line but the last");
    }
    FUZZ_CHECK(r.text().startsWith(QString::fromLatin1(code)), "the text starts with the code");

    QByteArray again;
    for (const QByteArray &l : r.lines)
        again += l + "\r\n";
    const SmtpReplyScan rescan = scan_smtp_reply(again);
    FUZZ_CHECK(rescan.state == State::Complete && rescan.reply.lines == r.lines
                   && rescan.consumed == again.size(),
               "the reply written out again reads the same");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input = bytes_of(data, size);
    const SmtpReplyScan whole = scan_smtp_reply(input);
    switch (whole.state) {
    case State::Complete:
        check_reply_form(whole, input);
        break;
    case State::Invalid:
        FUZZ_CHECK(!whole.error.isEmpty() && whole.consumed == 0, "a refusal says why");
        break;
    case State::Incomplete:
        FUZZ_CHECK(whole.consumed == 0, "nothing is taken while waiting");
        FUZZ_CHECK(input.size() - (input.lastIndexOf('\n') + 1) <= SMTP_MAX_REPLY_LINE + 1,
                   "no wait for a line already too long");
        break;
    }
    // Prefixes ending at each line end, and a few cut inside lines.
    for (qsizetype cut = 0; cut < input.size(); ++cut) {
        if (input.at(cut) != '\n' && cut % 97 != 0)
            continue;
        const SmtpReplyScan part = scan_smtp_reply(input.left(cut + 1));
        FUZZ_CHECK(part.state == State::Incomplete || same_outcome(part, whole),
                   "reading as the bytes arrive comes to the same outcome");
        if (part.state != State::Incomplete)
            break;
    }
    return 0;
}
