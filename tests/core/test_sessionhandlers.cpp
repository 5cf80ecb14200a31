// The data layer asks nobody: without the shell's answers a missing database and a failed start are
// thrown as DbError with their kind, nothing is shown, no setting is cleared and the program goes on.
// With them (installed as the program does), the same failure shows the message and ends the program.
#include "core/db/configuration.h"
#include "core/db/currentdb.h"
#include "core/db/dberror.h"
#include "core/db/sessionhandlers.h"
#include "core/sessionanswers.h"
#include "support/scriptedprompt.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace qv;
using qv::test::ProgramEnded;
using qv::test::ScriptedPrompt;

class TestSessionHandlers : public QObject {
    Q_OBJECT
    QTemporaryDir* dir_ = nullptr;

private slots:
    void init()
    {
        dir_ = new QTemporaryDir;
        setAppFolderForTests(dir_->path());
        WriteIni("SqlUser", "sa");
        WriteIni("SqlServer", "db01");
    }
    void cleanup()
    {
        ReleaseCurrentDb();
        setAppFolderForTests(QString());
        delete dir_;
    }

    void withoutAnswersMissingFileIsThrown()
    {
        ScriptedPrompt p;            // fails the test on any prompt
        setSessionHandlers({});
        try {
            LocateDatabase();
            QFAIL("no failure");
        } catch (const DbError& e) {
            QCOMPARE(e.kind(), DbErrorKind::CannotOpen);
            QVERIFY(e.description().contains("Data.mdb"));
        }
        QV_VERIFY_PROMPTS(p);
    }

    // A file that is not a database: without the answers the failure is thrown and nothing is cleared;
    // with the program's answers the same description is shown, the sign-in settings are emptied and
    // the program ends.
    void failedStartThrownOrAnswered()
    {
        QFile f(QDir(dir_->path()).filePath("Data.mdb"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
        f.close();
        QString description;
        {
            ScriptedPrompt p;
            setSessionHandlers({});
            try {
                CurrentDb();
                QFAIL("no failure");
            } catch (const DbError& e) {
                QCOMPARE(e.kind(), DbErrorKind::NotADatabase);
                description = e.description();
            }
            QVERIFY(!CurrentDbExists());
            QV_VERIFY_PROMPTS(p);
            QCOMPARE(ReadIni("SqlUser"), QString("sa"));
            QCOMPARE(ReadIni("SqlServer"), QString("db01"));
        }
        ScriptedPrompt p;   // installs the program's answers again
        p.expectMessage(description, vbOKOnly, std::nullopt);
        QVERIFY_THROWS_EXCEPTION(ProgramEnded, CurrentDb());
        QV_VERIFY_PROMPTS(p);
        QCOMPARE(ReadIni("SqlUser"), QString());
        QCOMPARE(ReadIni("SqlServer"), QString());
    }
};

QTEST_MAIN(TestSessionHandlers)
#include "test_sessionhandlers.moc"
