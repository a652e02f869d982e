// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The probe's hooks on Windows, for tests.
#include <QString>

namespace orvalis {

// Called with the creation flags of every ping child just before it starts
// (nullptr: nobody). Set it while no probe runs.
void set_probe_creation_observer(void (*observer)(unsigned long flags));
// Qt's own flags as it prepares them for a program that has a console window
// (Qt adds CREATE_NO_WINDOW only for one without). Set it while no probe
// runs.
void set_probe_flags_as_with_a_console(bool as_with_a_console);
// The folder whose ping.exe the probe runs instead of the system folder's
// (empty: the system folder). Set it while no probe runs.
void set_probe_system_dir(const QString &dir);

} // namespace orvalis
