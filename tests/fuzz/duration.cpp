// SPDX-License-Identifier: GPL-3.0-or-later

// The duration parser on any text: a number only for the documented
// grammar, then finite, above 0 and the correctly rounded value of the text.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/setup/form_check.h"
#include "decimal_text.h"
#include "fuzz_support.h"

using namespace orvalis;
using namespace orvalis::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = text_of(data, size);
    const std::optional<double> minutes = parse_duration_minutes(text);
    if (minutes)
        FUZZ_CHECK(std::isfinite(*minutes) && *minutes > 0.0, "a duration is finite and above 0");

    const QString t = text.trimmed();
    const auto d = read_decimal(t);
    if (!d) {
        FUZZ_CHECK(!minutes, "only a decimal number is a duration");
        return 0;
    }
    if (d->negative || d->digits.isEmpty()) {
        FUZZ_CHECK(!minutes, "0 and negative numbers are no duration");
        return 0;
    }
    // The C library's reading of the same text (the grammar is a subset of
    // what strtod takes; the process runs in the "C" locale).
    const std::string s = t.toStdString();
    errno = 0;
    const double v = std::strtod(s.c_str(), nullptr);
    const bool out_of_range = errno == ERANGE;
    if (out_of_range && d->point > 0) {
        FUZZ_CHECK(!minutes, "a value too large for a double is no duration");
    } else if (!out_of_range && std::isnormal(v)) {
        FUZZ_CHECK(minutes && *minutes == v, "the duration is the text's value");
    }
    // What underflows to nothing or next to it may go either way.
    return 0;
}
