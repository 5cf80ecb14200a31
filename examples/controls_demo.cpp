// The find/filter grid, the record toolbar and the data combo together over the sample office's
// customers. Runs on a fresh sample database in a temporary folder, or on a given Data.mdb folder.
//
//   controls_demo [--folder <program folder holding Data.mdb>] [--screenshot <file.png>]
#include "controls/uctlgrid.h"
#include "controls/usrbar.h"
#include "controls/usrcombo.h"
#include "core/appservices.h"
#include "core/db/createdb.h"
#include "core/db/currentdb.h"
#include "core/db/session.h"
#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

using namespace qv;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    QCommandLineParser args;
    args.addOption({"folder", "program folder holding Data.mdb", "folder"});
    args.addOption({"screenshot", "save a picture of the window and quit", "file"});
    args.process(app);

    QTemporaryDir temp;
    QString folder = args.value("folder");
    if (folder.isEmpty()) {
        folder = temp.path();
        ConnectionSettings s;
        s.sqlitePath = QDir(folder).filePath("Data.mdb");
        s.createIfMissing = true;
        clsCurrentDb creator(s);
        createDatabase(creator, true);
    }
    setAppFolderForTests(folder);
    // The controls read only for a logged-in user.
    LoginSucceeded = true;
    CurrentUserName = "admin";

    QWidget window;
    window.setWindowTitle("控件示例：客户资料");
    window.setStyleSheet("QWidget#demo { background: rgb(255,255,192); }");
    window.setObjectName("demo");

    auto* bar = new usrBar(&window);
    bar->move(tw(120), tw(120));

    auto* comboLabel = new QLabel("客户姓名：", &window);
    comboLabel->move(tw(5300), tw(150));
    auto* combo = new usrCombo(&window);
    combo->setDataSource("select Hon_ID, Hon_name from 客户资料");
    combo->setGeometry(tw(6300), tw(120), tw(2200), tw(300));

    auto* status = new QLabel(&window);
    status->setObjectName("status");
    status->setGeometry(tw(8700), tw(150), tw(2400), tw(240));

    auto* grid = new uctlGrid(&window);
    grid->setIsDate("Hon_birthday");
    grid->setDataSource("select * from 客户资料");
    grid->setGeometry(tw(120), tw(600), tw(10575), tw(6075));

    // The host's side of the toolbar: tell what happened, accept saves, confirm deletes.
    QObject::connect(bar, &usrBar::AddNew, [&] { status->setText("新增"); });
    QObject::connect(bar, &usrBar::Edit, [&] { status->setText("编辑：" + combo->Text()); });
    QObject::connect(bar, &usrBar::Save, [&] {
        bar->SaveStatic(true);
        status->setText("已保存");
    });
    QObject::connect(bar, &usrBar::Cancel, [&] { status->setText("已取消"); });
    QObject::connect(bar, &usrBar::DelData, [&] {
        status->setText(bar->DelInfo(combo->Text()) ? "确认删除：" + combo->Text() : "不删除");
    });

    window.resize(tw(10575 + 240), tw(6075 + 720));
    window.show();

    if (args.isSet("screenshot")) {
        const QString file = args.value("screenshot");
        QTimer::singleShot(300, [&] {
            // A filter and a sort, as a user would do them, so the picture shows the controls at work.
            grid->Combo1->setEditText("Hon_sex");
            grid->UsrText2->setEditText("男");
            grid->IsButton2->click();
            grid->Combo1->setEditText("Hon_birthday");
            grid->IsBDown->click();
            bar->IsBEdit->click();
            QTimer::singleShot(300, [&] {
                window.grab().save(file);
                app.quit();
            });
        });
    }
    const int rc = app.exec();
    ReleaseCurrentDb();
    setAppFolderForTests(QString());
    return rc;
}
