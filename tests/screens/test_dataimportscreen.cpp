// The import screen: a file in, its rows checked and shown, the accepted ones written on 导入.
#include "core/access.h"
#include "core/db/currentdb.h"
#include "core/prompt.h"
#include "screens/admin/dataimportscreen.h"
#include "support/scriptedprompt.h"
#include "support/testdb.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace qv;
using qv::test::ScriptedPrompt;
using qv::test::TestDb;

// One test follows a file through loading, checking and importing. The other two cover who may
// open the import screen and how an unreadable file is reported.
class TestDataImportScreen : public QObject {
    Q_OBJECT
private slots:
    void checkThenImportWritesTheAcceptedRows()
    {
        TestDb t(true);
        QTemporaryDir dir;
        // A file as a user saves it from a spreadsheet: its own column order, one bad row.
        const QString path = dir.path() + "/客户资料.csv";
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file starts with a UTF-8 byte order mark, uses CRLF line ends and orders its columns
        // differently from the table. Its second row carries the impossible date 1990/2/30 so that
        // it gets refused.
        f.write("\xEF\xBB\xBF姓名,性别,身份证号,出生日期\r\n林一,女,330101199001010021,1990/1/1\r\n林二,女,330101199001010022,1990/2/30\r\n");
        f.close();

        ScriptedPrompt p;
        DataImportScreen s;
        s.txtfile->setText(path);
        // Return in txtfile loads the file. The table is picked from the file's name, the preview
        // is filled, and each table column is mapped to a file column by caption, here Hon_ID to
        // 身份证号.
        QTest::keyClick(s.txtfile, Qt::Key_Return);
        QCOMPARE(s.combotable->currentText(), QString("客户资料"));   // from the file's name
        QCOMPARE(s.gridpreview->item(1, 0)->text(), QString("林一"));
        auto* idColumn = s.gridmapping->findChild<QComboBox*>("mappingHon_ID");
        QVERIFY(idColumn);
        QCOMPARE(idColumn->currentText(), QString("身份证号"));
        // Importing stays disabled until a check has run.
        QVERIFY(!s.cmdimport->isEnabled());

        // The check only classifies rows: one new and one refused, with counts shown in
        // lblsummary. Nothing is written yet.
        s.cmdcheck->click();
        QCOMPARE(s.gridresult->rowCount(), 2);
        QCOMPARE(s.gridresult->item(0, 1)->text(), QString("新增"));
        QCOMPARE(s.gridresult->item(1, 1)->text(), QString("拒绝"));
        QCOMPARE(s.lblsummary->text(), QString("新增 1 行，更新 0 行，不变 0 行，拒绝 1 行"));
        QVERIFY(s.cmdimport->isEnabled());

        p.expectMessage("导入完成：新增 1 行，更新 0 行，拒绝 1 行。", vbInformation, QString("数据导入"));
        s.cmdimport->click();
        QV_VERIFY_PROMPTS(p);
        QVERIFY(!s.cmdimport->isEnabled());   // the same rows are not written twice
        // Only the accepted row has reached the table.
        auto rs = CurrentDb().OpenRecordset("select Hon_name from 客户资料 where Hon_ID = ?", QString("330101199001010021"));
        QCOMPARE(rs->text(0), QString("林一"));
    }

    void anOrdinaryUserMayNotImport()
    {
        // Opening is keyed by "dataimport", while changing data is keyed by "frmimport".
        QVERIFY(!mayOpen("dataimport", OrdinaryUser));
        QVERIFY(mayOpen("dataimport", Administrator));
        QVERIFY(!mayChangeData("frmimport", OrdinaryUser));
    }

    void aFileThatCannotBeReadIsReported()
    {
        TestDb t;
        ScriptedPrompt p;
        DataImportScreen s;
        QTemporaryDir dir;
        const QString path = dir.path() + "/坏文件.xlsx";
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Plain text rather than a zip archive, so reading it as .xlsx fails with a message that
        // names the path.
        f.write("not a zip");
        f.close();
        s.txtfile->setText(path);
        p.expectMessage("无法读取Excel文件（不是有效的.xlsx文件）：" + path, vbExclamation, QString("数据导入"));
        QTest::keyClick(s.txtfile, Qt::Key_Return);
        QV_VERIFY_PROMPTS(p);
    }
};

QTEST_MAIN(TestDataImportScreen)
#include "test_dataimportscreen.moc"
