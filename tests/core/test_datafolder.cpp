// Where the settings and the database live, and the first start of an installed program in the user's folder.
#include "core/appservices.h"
#include "core/firststart.h"
#include "core/db/password.h"
#include "model/schema.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

using namespace qv;

namespace {
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(bytes);
}
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// Rows as the sqlite3 tool prints them, one line each, columns joined by "|".
QString sqlite3Rows(const QString& file, const QString& sql)
{
    QProcess p;
    p.start("sqlite3", {file, sql});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return "sqlite3 failed: " + QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}
QString slash(const QString& folder) { return QDir::toNativeSeparators(folder) + QDir::separator(); }
}  // namespace

class TestDataFolder : public QObject {
    Q_OBJECT
    QTemporaryDir* dir_ = nullptr;
    QString programFolder() const { return slash(dir_->path() + "/bin"); }
    QString userFolder() const { return slash(dir_->path() + "/home/.local/share/Quvela"); }

private slots:
    void init()
    {
        dir_ = new QTemporaryDir;
        QVERIFY(QDir().mkpath(programFolder()));
    }
    void cleanup()
    {
        QFile::setPermissions(programFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        delete dir_;
    }

    // The program folder keeps the data only where it always did: writable, and already holding it.
    void programFolderOnlyWhenItHoldsTheData_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<bool>("expectProgramFolder");
        QTest::newRow("settings file") << QStringList{"UserDefault.ini"} << true << true;
        QTest::newRow("database") << QStringList{"Data.mdb"} << true << true;
        QTest::newRow("both") << QStringList{"UserDefault.ini", "Data.mdb"} << true << true;
        QTest::newRow("neither: an installed program") << QStringList{"quvela"} << true << false;
        QTest::newRow("a folder named like the database") << QStringList{"Data.mdb/"} << true << false;
        QTest::newRow("read-only folder with the database") << QStringList{"Data.mdb"} << false << false;
    }
    void programFolderOnlyWhenItHoldsTheData()
    {
        QFETCH(QStringList, files);
        QFETCH(bool, writable);
        QFETCH(bool, expectProgramFolder);
        if (!writable && geteuid() == 0) QSKIP("root may write to any folder");
        for (const QString& f : files) {
            if (f.endsWith('/')) QVERIFY(QDir().mkpath(programFolder() + f));
            else writeFile(programFolder() + f, "x");
        }
        if (!writable) QVERIFY(QFile::setPermissions(programFolder(), QFile::ReadOwner | QFile::ExeOwner));
        QCOMPARE(chooseDataFolder(programFolder(), userFolder()), expectProgramFolder ? programFolder() : userFolder());
    }

    void userFolderIsUnderTheXdgDataHome()
    {
        // QStandardPaths reads XDG_DATA_HOME each time it is asked.
        const QByteArray saved = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir_->path() + "/xdg"));
        const QString folder = UserDataFolder();
        if (saved.isNull()) qunsetenv("XDG_DATA_HOME");
        else qputenv("XDG_DATA_HOME", saved);
        QCOMPARE(folder, slash(dir_->path() + "/xdg/Quvela"));
    }

    // A fresh user folder (its parents missing too) gets the folder and a whole database with the first login
    // user, and a message naming where the data is.
    void firstStartMakesTheDatabase()
    {
        const FirstStart made = prepareDataFolder(userFolder());
        QVERIFY2(made.error.isEmpty(), qPrintable(made.error));
        QVERIFY(made.created);
        const QString db = userFolder() + "Data.mdb";
        QCOMPARE(sqlite3Rows(db, "select UserName, UserLevel from tblUser"), QString("admin|1"));
        // Migrated to the latest version, as --create-database leaves it.
        QCOMPARE(sqlite3Rows(db, "select max(sv_version) from SchemaVersion"), QString::number(latestSchemaVersion()));
        const QString hash = sqlite3Rows(db, "select PassWord from tblUser where UserName = 'admin'");
        QVERIFY(verifyPassword(hash, defaultLoginPassword()));
        QCOMPARE(QDir(userFolder()).entryList(QDir::Files), QStringList{"Data.mdb"});   // no part-made file left
        const QString message = firstStartMessage(made);
        QVERIFY2(message.contains(QDir::toNativeSeparators(userFolder())), qPrintable(message));
        QVERIFY(message.contains("admin"));
    }

    // A folder already in use is left exactly as it is: its database, or settings that may name another one.
    void folderInUseIsLeftAlone_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("database") << "Data.mdb" << QByteArray("not touched");
        QTest::newRow("settings naming a server")
            << "UserDefault.ini" << QByteArray("[UserDefault]\r\nDataBaseEngine=PostgreSQL\r\nPgHost=db01\r\n");
        QTest::newRow("settings naming a share out of reach")
            << "UserDefault.ini" << QByteArray("[UserDefault]\r\nDataBaseFilePath=/net/fileserver/sales/Data.mdb\r\n");
    }
    void folderInUseIsLeftAlone()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QVERIFY(QDir().mkpath(userFolder()));
        writeFile(userFolder() + file, content);
        const FirstStart made = prepareDataFolder(userFolder());
        QVERIFY(!made.created);
        QVERIFY(made.error.isEmpty());
        QCOMPARE(QDir(userFolder()).entryList(QDir::Files), QStringList{file});
        QCOMPARE(readFile(userFolder() + file), content);
    }

    void secondStartKeepsTheFirstDatabase()
    {
        QVERIFY(prepareDataFolder(userFolder()).created);
        const QString db = userFolder() + "Data.mdb";
        QCOMPARE(sqlite3Rows(db, "insert into tblUser (UserName, PassWord, UserLevel, userID) values ('li', 'x', 2, 2); "
                                 "select count(*) from tblUser"),
                 QString("2"));
        QVERIFY(!prepareDataFolder(userFolder()).created);
        QCOMPARE(sqlite3Rows(db, "select count(*) from tblUser"), QString("2"));
    }

    // A folder that cannot be made (a file stands where a parent folder should be): a message, nothing made.
    void unmakeableFolderIsReported()
    {
        writeFile(dir_->path() + "/home", "a file, not a folder");
        const FirstStart made = prepareDataFolder(userFolder());
        QVERIFY(!made.created);
        QVERIFY(!made.error.isEmpty());
        QCOMPARE(firstStartMessage(made), made.error);
        QVERIFY2(made.error.contains(QDir::toNativeSeparators(userFolder())), qPrintable(made.error));
        QVERIFY(!QFileInfo::exists(userFolder()));
    }
};

QTEST_MAIN(TestDataFolder)
#include "test_datafolder.moc"
