#pragma once
// Where the program's files are and the configuration file (UserDefault.ini): no windows, so the data
// layer and the command-line modes read it as the windows do.
#include <QString>

namespace qv {

QString AppFolder();                      // program folder, always ending in the separator
void setAppFolderForTests(const QString& folder);   // empty restores the real one

// Where the settings file and the default database live. The program folder, as it always was, when it is
// writable and already holds UserDefault.ini or Data.mdb (a copied-in office, ./run.sh); otherwise (an installed
// program in /usr/bin) the user's own data folder, UserDataFolder(). Decided once per run; tests set it with
// setAppFolderForTests. Always ends in the separator.
QString DataFolder();
QString UserDataFolder();                 // ~/.local/share/Quvela/ (XDG_DATA_HOME respected), ending in the separator
bool DataFolderIsUsers();                 // DataFolder() is UserDataFolder(), not the program folder
// The rule behind DataFolder, on given folders (both ending in the separator).
QString chooseDataFolder(const QString& programFolder, const QString& userFolder);

QString IniPath();                        // DataFolder() + "UserDefault.ini"
QString ReadIni(const QString& key);
QString ReadIni(const QString& key, const QString& defaultValue);
void WriteIni(const QString& key, const QString& value);

// The database file ("Data.mdb" beside the settings, else "DataBaseFilePath"; a server database has none)
// and the attachment folder beside it (AttachmentFolder). When there is no file the shell's answer asks
// for one (core/db/sessionhandlers.h); without it DbError (CannotOpen). Throws DbError when the
// attachment folder cannot be made.
QString LocateDatabase();

}  // namespace qv
