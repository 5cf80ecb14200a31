#pragma once
// Backups of the office's database and restoring one. A backup is always an SQLite file holding every
// table of the program and its schema version, whichever engine it came from, so a backup of either
// engine restores into either. Nothing here shows anything: failures are thrown as DbError.
#include "core/db/currentdb.h"
#include <QDate>
#include <QDateTime>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

namespace qv {

using TableCounts = QVector<QPair<QString, qint64>>;   // table, rows; in declaration order

struct BackupResult {
    QString file;
    TableCounts counts;
};

// Writes a consistent copy of the database into `file` while other workstations keep working: an
// SQLite file through the engine's online backup, a server database by copying every table within one
// read-only snapshot. The copy is written under a temporary name, checked (integrity check, each table's
// row count equal to the source's in the same snapshot) and only then renamed to `file`, replacing
// a file of that name; a failure leaves no file under that name. Opens its own connections, so it may
// run on any thread.
BackupResult backupDatabase(const ConnectionSettings& source, const QString& file);

// What a backup file holds, read without changing it. Throws DbError with the reason when the file is
// not a backup of this program (not an SQLite file, damaged, a table missing, a newer schema version).
struct BackupInfo {
    QString file;
    QDateTime written;        // when the file was written
    int schemaVersion = 0;
    TableCounts counts;       // the tables it holds
};
BackupInfo inspectBackup(const QString& file);

struct RestoreOptions {
    QString safetyFolder;     // where the safety backup of the current data goes
    QString screen;           // who restores, for the audit trail ("数据库恢复", "quvela --restore")
    QString user;             // empty: the logged-in user
    // Called after each step of the restore with what was done; throwing from it abandons the
    // restore, which then changes nothing (tests use it to fail in the middle).
    std::function<void(const QString& step)> progress;
};
struct RestoreResult {
    QString safetyBackup;     // the copy of the data as it was before
    TableCounts counts;       // rows of each table after the restore
};

// Replaces every table of `target` with the backup's rows. First refuses a file that is not a backup of
// this program, then writes a safety backup of the current data, then replaces everything in one
// transaction on the target together with its audit-trail entry ("恢复数据库"), and checks the row
// counts. On any failure the target keeps its data and DbError says why.
RestoreResult restoreDatabase(clsCurrentDb& target, const QString& file, const RestoreOptions& options);

// Refusals and outcomes, as shown to the user.
QString backupDoneMessage(const BackupResult& r);
QString backupFailedMessage(const QString& reason);
QString restoreFailedMessage(const QString& reason);
QString restoreDoneMessage(const RestoreResult& r);
QString countsText(const TableCounts& counts);
extern const QString kRestoreConfirm;   // "恢复后当前数据将被替换，确定要恢复吗？"

// --- Where backups go and which are kept ---

// "BackupFolder" from the configuration, else a "Backup" folder beside the database file (beside the
// program for a server database). Ends in the separator.
QString backupFolder(const ConnectionSettings& database);
// "Data-yyyyMMdd-HHmmss.mdb"
QString defaultBackupName(const QDateTime& when);
// The backups of the folder with a default name, newest first, with the time their names carry.
QVector<QPair<QString, QDateTime>> datedBackups(const QString& folder);
// Deletes all but the newest `keep` dated backups; returns the files deleted. Other files are left alone.
QStringList pruneBackups(const QString& folder, int keep);
// "BackupKeep" from the configuration; 30 when absent or not a positive number.
int backupKeep();

// The automatic backup rule: due when the check has not run yet today (`lastCheck`, the configuration's
// "AutoBackupChecked") and the folder's newest dated backup is from an earlier day (or there is none).
bool dailyBackupDue(const QString& folder, const QDate& lastCheck, const QDateTime& now);

// At a login: when the rule says so, makes a backup into backupFolder() in the background (the caller
// does not wait) and then prunes to backupKeep(). `done` is called on the calling thread afterwards
// with an empty text on success or the failure message. Returns false when nothing was due.
bool startDailyBackup(const ConnectionSettings& database, const QDateTime& now,
                      std::function<void(const QString& failure)> done);
// After an automatic backup ended (`failure` empty on success): whether to show the failure. A failure
// is shown once, not at every login, until a backup succeeds again (configuration "AutoBackupFailed").
bool dailyFailureToShow(const QString& failure);
// Blocks until a background backup still running has ended (at program exit, in tests); its `done`
// comes with the calling thread's next events.
void waitForDailyBackup();

}  // namespace qv
