#include "support/testdb.h"
#include "core/appservices.h"
#include "core/db/createdb.h"
#include <QDir>

namespace qv::test {

TestDb::TestDb(bool sampleData)
{
    qputenv("QUVELA_CHEAP_PASSWORD_HASH", "1");
    ReleaseCurrentDb();
    setAppFolderForTests(dir_.path());
    ConnectionSettings s;
    s.sqlitePath = path();
    s.createIfMissing = true;
    clsCurrentDb creator(s);
    createDatabase(creator, sampleData);
}

TestDb::~TestDb()
{
    ReleaseCurrentDb();
    setAppFolderForTests(QString());
}

QString TestDb::folder() const { return QDir::toNativeSeparators(dir_.path()) + QDir::separator(); }
QString TestDb::path() const { return folder() + "Data.mdb"; }

std::unique_ptr<clsCurrentDb> TestDb::otherWorkstation() const
{
    ConnectionSettings s;
    s.sqlitePath = path();
    return std::make_unique<clsCurrentDb>(s);
}

}  // namespace qv::test
