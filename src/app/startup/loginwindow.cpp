#include "app/startup/loginwindow.h"
#include "core/afterlogin.h"
#include "controls/usrtext.h"
#include "core/appservices.h"
#include "core/db/audit.h"
#include "core/db/currentdb.h"
#include "core/db/dberror.h"
#include "core/db/password.h"
#include "core/prompt.h"
#include "core/db/session.h"
#include "app/startup/mainwindow.h"
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <cmath>

namespace qv {

namespace {
QPixmap keyIcon(const QSize& size)
{
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(size.width() / 2.0, size.height() / 2.0);
    p.rotate(-45);
    const QColor gold(214, 168, 46), edge(130, 96, 16);
    p.setPen(QPen(edge, 1.5));
    p.setBrush(gold);
    QPainterPath key;
    key.addEllipse(QPointF(-10, 0), 9, 9);
    key.addRect(QRectF(-2, -2.5, 22, 5));
    key.addRect(QRectF(12, 2, 3, 5));
    key.addRect(QRectF(17, 2, 3, 6));
    p.drawPath(key.simplified());
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(-12, 0), 3, 3);
    return pm;
}

// Rounds half to the even neighbour, as the window placement does in twips.
int roundHalfEven(double v) { return int(std::nearbyint(v)); }
}  // namespace

LoginWindow::LoginWindow(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName("frmLogin");
    setWindowTitle("Quvela用户登陆");
    setFixedSize(tw(4125), tw(1155));

    imgKey = new QLabel(this);
    imgKey->setObjectName("imgKey");
    imgKey->setGeometry(tw(120), tw(120), tw(600), tw(705));
    imgKey->setPixmap(keyIcon(imgKey->size()));

    const char* captions[2] = {"用户名:", "密码:"};
    const int tops[2] = {180, 540};
    for (int i = 0; i < 2; ++i) {
        lblUser[i] = new QLabel(captions[i], this);
        lblUser[i]->setObjectName(QString("lblUser%1").arg(i));
        lblUser[i]->move(tw(960), tw(tops[i]));
        lblUser[i]->adjustSize();
    }

    txtUser = new UsrText(this);
    txtUser->setObjectName("txtUser");
    QFont nine = txtUser->font();
    nine.setPointSize(9);
    txtUser->setFont(nine);
    txtUser->setGeometry(tw(1680), tw(120), tw(2295), tw(300));

    txtPws = new QLineEdit(this);
    txtPws->setObjectName("txtPws");
    txtPws->setEchoMode(QLineEdit::Password);
    txtPws->setStyleSheet("lineedit-password-character: 42");   // shows "*" for every character
    txtPws->setGeometry(tw(1680), tw(480), tw(2295), tw(300));
    txtPws->installEventFilter(this);
    // Each box is announced by its caption.
    lblUser[0]->setBuddy(txtUser);
    lblUser[1]->setBuddy(txtPws);

    IsBOK = new QPushButton("确定", this);
    IsBOK->setObjectName("IsBOK");
    IsBOK->setGeometry(tw(2280), tw(840), tw(735), tw(300));
    IsBCancel = new QPushButton("取消", this);
    IsBCancel->setObjectName("IsBCancel");
    IsBCancel->setGeometry(tw(3240), tw(840), tw(735), tw(300));
    connect(IsBOK, &QPushButton::clicked, this, &LoginWindow::IsBOK_Click);
    connect(IsBCancel, &QPushButton::clicked, this, &LoginWindow::IsBCancel_Click);

    // Creation: the last user name that logged in.
    txtUser->setText(ReadIni("UserName", "admin"));
    // The pre-filled password is a setting, not a constant of the program.
    txtPws->setText(defaultLoginPassword());

    // Loading.
    SetTopMost(this, -1);
    DecorateCaptions();
    placeOnScreen();
    try {
        LocateDatabase();   // may ask for the database; prepares the attachment folder
    } catch (const DbError& e) {
        // Under the splash's timer nothing else would catch it: say what is wrong and end cleanly.
        msgBoxDefaultTitle(describe(e), vbCritical);
        prompt().endProgram(1);
    }
}

void LoginWindow::placeOnScreen()
{
    // Centred horizontally, a quarter of the free height from the top (computed in twips).
    const QScreen* s = screen();
    if (!s) return;
    const QRect screenRect = s->geometry();
    const double left = (screenRect.width() * 15.0 - width() * 15.0) / 2.0;
    const double top = (screenRect.height() * 15.0 - height() * 15.0) / 4.0;
    move(screenRect.left() + tw(roundHalfEven(left)), screenRect.top() + tw(roundHalfEven(top)));
}

void LoginWindow::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (activated_) return;
    activated_ = true;
    // The login is the window the user works in now, also where no window manager hands out the focus.
    raise();
    activateWindow();
    if (!txtUser->text().isEmpty()) txtPws->setFocus(Qt::ActiveWindowFocusReason);
    else txtUser->setFocus(Qt::ActiveWindowFocusReason);
}

bool LoginWindow::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == txtPws) {
        if (e->type() == QEvent::FocusIn) {
            txtPws->selectAll();
        } else if (e->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                IsBOK_Click();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, e);
}

namespace {
enum class Check { Accepted, Refused, Stop };

// Checks the name and password; Stop when the check could not be made (the message was shown).
Check checkLogin(const QString& user, const QString& password)
{
    for (;;) {
        try {
            // The name is bound, never spliced: a name with a quote is just a name nobody has.
            auto rs = CurrentDb().OpenRecordset("Select * From tblUser Where UserName=?", user);
            bool ok = false;
            if (rs->RecordCount() == 1) {
                rs->MoveFirst();
                if (verifyPassword(rs->value("PassWord").toString(), password)) {
                    LoginSucceeded = true;
                    CurrentUserName = user;
                    CurrentUserLevel = rs->text("UserLevel");
                    ok = true;
                }
            }
            rs->Close();
            recordLogin(CurrentDb(), user, ok);
            return ok ? Check::Accepted : Check::Refused;
        } catch (const DbError& e) {
            if (e.kind() == DbErrorKind::Cancelled) return Check::Stop;   // the user gave up waiting
            if (e.kind() != DbErrorKind::Busy) {
                msgBoxDefaultTitle(describe(e));
                return Check::Stop;
            }
            // Another program holds the database: wait for it instead of starting the program again.
            if (msgBoxDefaultTitle(LoginWindow::kLoginBusyText + "\n详细信息：" + e.description(), vbRetryCancel | vbExclamation) != vbRetry)
                return Check::Stop;
        } catch (const std::exception& e) {
            msgBoxDefaultTitle(describe(e));
            return Check::Stop;
        }
    }
}
}  // namespace

const QString LoginWindow::kLoginBusyText = "数据库正被其他程序或工作站占用，暂时无法登录。\n按“重试”再试一次，按“取消”返回登录窗口。";

void LoginWindow::IsBOK_Click()
{
    const Check result = checkLogin(txtUser->text(), txtPws->text());
    if (result == Check::Stop) return;
    const bool accepted = result == Check::Accepted;
    if (accepted) {
        close();
        return;
    }

    ++failures_;
    if (failures_ == kMaxAttempts)
        ShowMessage("连续10没输入正确的用户名或密码,请重新开启程序运行,若在次无法成功登入,请与管理员联系!", vbInformation);
    else
        ShowMessage("您输入的用户或密码不正确,请重新输入!\r\n还有" + QString::number(kMaxAttempts - failures_) + "机会!",
                    vbInformation);
    if (failures_ == kMaxAttempts) prompt().endProgram(0);
    txtPws->setFocus();
    txtPws->selectAll();
}

void LoginWindow::IsBCancel_Click()
{
    close();
    prompt().endProgram(0);
}

void LoginWindow::closeEvent(QCloseEvent* e)
{
    if (LoginSucceeded) {
        WriteIni("UserName", txtUser->text());
        auto* main = new MainWindow();
        main->setAttribute(Qt::WA_DeleteOnClose);
        main->showMaximized();
        main->activateWindow();
        runAfterLogin();
    }
    QWidget::closeEvent(e);
}

}  // namespace qv
