// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What a value on screen says, as the core tells it: the window chooses
// the colours (gui/tones.h maps every tone to the palette).
#include <QMetaType>

namespace orvalis {

enum class Tone {
    plain, // a value with nothing to tell
    muted, // idle, not known yet, or secondary
    waiting, // not there yet or on its way: a row before its first probe, an e-mail being sent
    running, // a run going on
    paused, // a run paused
    ok, // success: a probe answered, a run without outages, a message sent
    failed, // failure: a probe unanswered, a run with outages, a message refused
};

} // namespace orvalis

// Tones travel in QVariants (the status table's roles).
Q_DECLARE_METATYPE(orvalis::Tone)
