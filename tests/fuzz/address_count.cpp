// SPDX-License-Identifier: GPL-3.0-or-later

// The address-count parser on any text: always a count from 1 to 20, and
// for a decimal number the same as working the truncation out on its
// digits.
#include <algorithm>

#include "core/setup/address_fields.h"
#include "decimal_text.h"
#include "fuzz_support.h"

using namespace orvalis;
using namespace orvalis::fuzz;

namespace {

// The count by the rule, on the exact value.
int expected_count(const DecimalText &d)
{
    if (d.negative || d.digits.isEmpty() || d.point <= 0)
        return MIN_ADDRESSES; // below 1 once truncated
    if (d.point > 2)
        return MAX_ADDRESSES; // 100 or more
    int whole = 0;
    for (qsizetype i = 0; i < d.point; ++i)
        whole = whole * 10 + (i < d.digits.size() ? d.digits[i].unicode() - u'0' : 0);
    return std::clamp(whole, MIN_ADDRESSES, MAX_ADDRESSES);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = text_of(data, size);
    const int count = parse_address_count(text);
    FUZZ_CHECK(count >= MIN_ADDRESSES && count <= MAX_ADDRESSES, "the count is from 1 to 20");

    const auto d = read_decimal(text.trimmed());
    if (!d) {
        FUZZ_CHECK(count == MIN_ADDRESSES, "anything but a decimal number counts as 1");
        return 0;
    }
    FUZZ_CHECK(count == expected_count(*d), "the count is the number truncated toward zero");
    return 0;
}
