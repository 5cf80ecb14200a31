#pragma once
// `quvela --backup FILE [DATABASE]` and `quvela --restore FILE [DATABASE]`, for the office's scheduled
// tasks: no window, no question; DATABASE defaults to the one the configuration names.
#include <QStringList>

int backupCommand(const QStringList& args);
int restoreCommand(const QStringList& args);
