// Configuration file, database location, required fields and caption decoration.
#include "core/appservices.h"
#include "core/db/dberror.h"
#include "core/db/inifile.h"
#include "core/db/session.h"
#include "support/scriptedprompt.h"
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

using namespace qv;
using qv::test::ProgramEnded;
using qv::test::ScriptedPrompt;

namespace {
const QString kAskPath = "程序同一目录下没有对应数据库,请输入数据位置!";
QString readFile(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}
void touch(const QString& path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
}
}  // namespace

class TestAppServices : public QObject {
    Q_OBJECT
    QTemporaryDir* dir_ = nullptr;
    QString folder() const { return QDir::toNativeSeparators(dir_->path()) + QDir::separator(); }

private slots:
    void init()
    {
        dir_ = new QTemporaryDir;
        setAppFolderForTests(dir_->path());
    }
    void cleanup()
    {
        setAppFolderForTests(QString());
        delete dir_;
    }

    void appFolderEndsInSeparator() { QCOMPARE(AppFolder(), folder()); }

    void readIniDefaultIsWrittenOnce()
    {
        QCOMPARE(ReadIni("UserName", "admin"), QString("admin"));
        QCOMPARE(IniFile(IniPath(), "UserDefault").value("UserName"), QString("admin"));
        WriteIni("UserName", "李秀英");
        QCOMPARE(ReadIni("UserName", "admin"), QString("李秀英"));
        QCOMPARE(ReadIni("Missing"), QString());
    }

    void iniKeepsCommentsOrderAndFindsKeysCaseInsensitively()
    {
        {
            QFile f(IniPath());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("; office settings\r\n[UserDefault]\r\nDataBaseFilePath=/a/b\r\n# keep me\r\nUserName=王\r\n\r\n[Other]\r\nUserName=x\r\n");
        }
        QCOMPARE(ReadIni("username"), QString("王"));
        WriteIni("USERNAME", "张伟");
        WriteIni("SqlUser", "");
        const QString text = readFile(IniPath());
        QCOMPARE(text, QString("; office settings\r\n[UserDefault]\r\nDataBaseFilePath=/a/b\r\n# keep me\r\nUSERNAME=张伟\r\n"
                               "SqlUser=\r\n\r\n[Other]\r\nUserName=x\r\n"));
        QCOMPARE(ReadIni("UserName"), QString("张伟"));
    }

    void iniStoresLongAndDoubleByteValuesWhole()
    {
        const QString longPath = "/srv/共享/售楼处/" + QString(120, QChar(u'库')) + "/Data.mdb";
        WriteIni("DataBaseFilePath", longPath);
        QCOMPARE(ReadIni("DataBaseFilePath"), longPath);
        WriteIni("Memo", "双字节值");
        QCOMPARE(ReadIni("Memo"), QString("双字节值"));
    }

    void localDatabaseWinsWithoutAsking()
    {
        ScriptedPrompt p;
        touch(folder() + "Data.mdb");
        WriteIni("DataBaseFilePath", "/somewhere/else/Data.mdb");
        QCOMPARE(LocateDatabase(), folder() + "Data.mdb");
        QCOMPARE(AttachmentFolder, folder() + "Attachment" + QDir::separator());
        QVERIFY(QFileInfo(folder() + "Attachment").isDir());
        QV_VERIFY_PROMPTS(p);
    }

    void rememberedPathIsUsed()
    {
        ScriptedPrompt p;
        QTemporaryDir other;
        const QString db = QDir::toNativeSeparators(other.path()) + QDir::separator() + "Data.mdb";
        touch(db);
        WriteIni("DataBaseFilePath", db);
        QCOMPARE(LocateDatabase(), db);
        QVERIFY(QFileInfo(other.path() + "/Attachment").isDir());
        QV_VERIFY_PROMPTS(p);
    }

    void staleRememberedPathAsksWithSharedDefault()
    {
        ScriptedPrompt p;
        QTemporaryDir other;
        const QString db = QDir::toNativeSeparators(other.path()) + QDir::separator() + "Data.mdb";
        touch(db);
        WriteIni("DataBaseFilePath", "/no/such/Data.mdb");
        p.expectInput(kAskPath, QString(other.path()));           // a folder, not a file: asked again
        p.expectInput(kAskPath, "/no/such/file.mdb");              // a missing file: asked again
        p.expectInput(kAskPath, "  " + db + "  ");                 // blanks around are trimmed
        QCOMPARE(LocateDatabase(), db);
        QV_VERIFY_PROMPTS(p);
        QCOMPARE(p.inputPrefills().size(), 3);
        QVERIFY(p.inputPrefills()[0].endsWith("Data.mdb"));
        QVERIFY(p.inputPrefills()[0] != "/no/such/Data.mdb");
        QCOMPARE(p.inputPrefills()[1], QString(other.path()));
        QCOMPARE(p.inputPrefills()[2], QString("/no/such/file.mdb"));
        QCOMPARE(ReadIni("DataBaseFilePath"), db);
    }

    void blankOrCancelledAnswerEndsTheProgram_data()
    {
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::newRow("blanks") << std::optional<QString>("   ");
        QTest::newRow("cancel") << std::optional<QString>();
    }
    void blankOrCancelledAnswerEndsTheProgram()
    {
        QFETCH(std::optional<QString>, answer);
        ScriptedPrompt p;
        p.expectInput(kAskPath, answer);
        QVERIFY_THROWS_EXCEPTION(ProgramEnded, LocateDatabase());
        QV_VERIFY_PROMPTS(p);
        QVERIFY(p.shown().isEmpty());
    }

    void pathWithoutSeparatorGivesRelativeAttachmentFolder()
    {
        ScriptedPrompt p;
        const QString cwd = QDir::currentPath();
        QDir::setCurrent(dir_->path());
        touch(dir_->path() + "/plain.db");
        WriteIni("DataBaseFilePath", "plain.db");
        const QString located = LocateDatabase();
        QDir::setCurrent(cwd);
        QCOMPARE(located, QString("plain.db"));
        QCOMPARE(AttachmentFolder, QString("Attachment") + QDir::separator());
        QVERIFY(QFileInfo(dir_->path() + "/Attachment").isDir());
    }

    void attachmentFolderFailureIsReported()
    {
        touch(folder() + "Data.mdb");
        touch(folder() + "Attachment");    // a file in the way of the folder
        QVERIFY_THROWS_EXCEPTION(DbError, LocateDatabase());
    }

    void checkRequiredReportsFirstEmptyFieldInControlOrder()
    {
        QDialog form;
        auto* optional = new QLineEdit(&form);
        auto* filled = new QLineEdit(&form);
        auto* blanks = new QLineEdit(&form);
        auto* firstEmpty = new QLineEdit(&form);
        auto* secondEmpty = new QLineEdit(&form);
        filled->setProperty("Tag", "1");
        filled->setText("x");
        blanks->setProperty("Tag", "1");
        blanks->setText("   ");
        firstEmpty->setProperty("Tag", "1");
        secondEmpty->setProperty("Tag", "1");
        Q_UNUSED(optional);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        ScriptedPrompt p;
        p.expectMessage("必填项,不允许为空!", 64, "Tavrin-" + EditionLabel());
        QVERIFY(!CheckRequired(&form));
        QV_VERIFY_PROMPTS(p);
        QCOMPARE(QApplication::focusWidget(), firstEmpty);
        firstEmpty->setText("y");
        secondEmpty->setText("z");
        QVERIFY(CheckRequired(&form));
    }

    void decorateCaptionsOnce()
    {
        QWidget w;
        w.setWindowTitle("Quvela用户登陆");
        w.show();
        DecorateCaptions();
        DecorateCaptions();
        QCOMPARE(w.windowTitle(), "Quvela用户登陆-" + EditionLabel());
    }

    void setTopMostKeepsGeometry()
    {
        QWidget w;
        w.setGeometry(100, 120, 300, 200);
        w.show();
        SetTopMost(&w, -1);
        QVERIFY(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        SetTopMost(&w, 5);
        QVERIFY(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        SetTopMost(&w, -2);
        QVERIFY(!w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(w.size(), QSize(300, 200));
    }
};

QTEST_MAIN(TestAppServices)
#include "test_appservices.moc"
