#pragma once
#include <QStringList>

namespace qv {
// quvela --export LIST --format xlsx|csv --output FILE: the whole list as its query screen shows it
// when opened, from the configured database, written without showing any window. Returns the exit
// status (0: written); every failure is printed on standard error.
int exportListCommand(const QStringList& args);
// The names LIST may take, in the order the usage text gives them.
QStringList exportListNames();
}  // namespace qv
