#pragma once
// The first start of an installed program: its user's data folder is made ready before the login.
#include <QString>

namespace qv {

struct FirstStart {
    bool created = false;   // this run made the folder's database
    QString folder;         // the data folder, ending in the separator
    QString error;          // why the database could not be made (empty when it was made or not needed)
};

// When `folder` (where the settings and the default database live) holds neither Data.mdb nor UserDefault.ini,
// makes the folder and an empty database with the first login user there, exactly as --create-database does.
// The file appears whole or not at all.
FirstStart prepareDataFolder(const QString& folder);

// The message that tells the user where the data is, after prepareDataFolder made it.
QString firstStartMessage(const FirstStart& made);

}  // namespace qv
