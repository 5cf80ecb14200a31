/*
 * A window that lists the login users from tblUser with masked passwords and class names, with
 * entry fields to add a user and buttons to delete the selected user or change their password. It
 * keeps one open recordset, UserRecordset, which reloadUsers reads and which fillList and
 * checkName walk; closing the window closes it. eventFilter schedules field checks when focus
 * leaves a field, queued so they run after the focus moves. mode_ set to Closing stops those
 * checks once 取消 or closing is chosen. Adding, deleting and changing a password go through the
 * users service functions, and the outcome of each UserResult decides the message and which field
 * receives focus.
 */
#include "screens/admin/useradministration.h"
#include "controls/usrtext.h"
#include "core/appservices.h"
#include "core/db/currentdb.h"
#include "core/db/dberror.h"
#include "core/gridexport.h"
#include "core/db/password.h"
#include "core/prompt.h"
#include "services/users.h"
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>

namespace qv {

namespace {
// fillList reads id, username and UserLevel from these rows, and checkName reads UserName.
const QString kSelectUsers = QStringLiteral("Select * from tblUser");
const QString kPasswordTitle = QStringLiteral("用户密码修改");
}  // namespace

const QString UserAdministration::kHelpText = QStringLiteral(
    "简单说明:\r\n"
    "  为保证数据的安全性,该系统采用三种用户级别来判定级别.\r\n"
    "\r\n"
    "  超级管理员 : 添加删除用户,修改删除库中数据,查看数据!\r\n"
    "  管理员     : 修改删除数据,查看数据!\r\n"
    "  普通用户   : 查看数据!\r\n"
    "\r\n"
    "(由于系统功能不是很多所以没加入更多的权限设定)\r\n");

QString UserAdministration::className(const QVariant& level)
{
    return userClassName(level);
}

UserAdministration::UserAdministration(QWidget* parent) : QWidget(parent)
{
    setObjectName("frmUser");
    // Discarded when closed: the next opening starts afresh.
    setAttribute(Qt::WA_DeleteOnClose);
    buildControls();
    // If reading the users fails, the error is shown but the window still opens with an empty
    // list.
    try {
        reloadUsers();
    } catch (const std::exception& e) {
        msgBoxDefaultTitle(describe(e));
    }
}

void UserAdministration::reloadUsers()
{
    // The previous recordset is closed before it is replaced.
    if (UserRecordset) UserRecordset->Close();
    UserRecordset = CurrentDb().OpenRecordset(kSelectUsers);
    // The caption is taken after buildControls has set it, so additions record this window's
    // title.
    auditScreen_ = windowTitle();
    fillList();
}

UserAdministration::~UserAdministration() = default;

void UserAdministration::buildControls()
{
    setWindowTitle(QStringLiteral("系统用户设置"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(tw(9150), tw(5760));
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect r = screen->availableGeometry();
        // Centres the window in the primary screen's free area; for example, a width of 1920 and a
        // window width of 610 give x = (1920 - 610) / 2 = 655.
        move(r.x() + (r.width() - width()) / 2, r.y() + (r.height() - height()) / 2);
    }

    Frame1 = new QFrame(this);
    Frame1->setObjectName("Frame1");
    // Frame1 covers the whole window and carries the background; every control is created on it.
    Frame1->setGeometry(0, 0, width(), height());
    setScreenBackground(Frame1);

    // Names a widget and places it, passing each coordinate through tw.
    auto place = [](QWidget* w, const QString& name, int left, int top, int width, int height) {
        w->setObjectName(name);
        w->setGeometry(tw(left), tw(top), tw(width), tw(height));
    };
    // Each label gets the object name "lbl(i)" and is sized to fit its caption.
    auto label = [&](int i, const QString& caption, int left, int top) {
        lbl[i] = new QLabel(caption, Frame1);
        lbl[i]->setObjectName(QString("lbl(%1)").arg(i));
        lbl[i]->move(tw(left), tw(top));
        lbl[i]->adjustSize();
    };

    label(0, QStringLiteral("用户名:"), 240, 420);
    label(1, QStringLiteral("用户密码:"), 240, 860);
    label(2, QStringLiteral("在输入一次:"), 240, 1300);
    label(3, QStringLiteral("用户级别:"), 240, 1740);

    // Control order, which the required-field check follows: the second password box, the
    // first, then the user name.
    for (int i : {1, 0}) {
        txtPws1[i] = new QLineEdit(Frame1);
        // Box 0 sits on the 用户密码 row (800) and box 1 on the 在输入一次 row (1240).
        place(txtPws1[i], QString("txtPws1(%1)").arg(i), 1440, i == 0 ? 800 : 1240, 1695, 300);
        txtPws1[i]->setEchoMode(QLineEdit::Password);
        txtPws1[i]->setStyleSheet("lineedit-password-character: 42");   // "*" for every character
        txtPws1[i]->setProperty("Tag", "1");
        // The filter selects the whole password on focus and turns Enter into a move to the next
        // field.
        txtPws1[i]->installEventFilter(this);
    }
    UsrUserName = new UsrText(Frame1);
    place(UsrUserName, "UsrUserName", 1440, 360, 1695, 300);
    UsrUserName->clear();
    UsrUserName->setProperty("Tag", "1");
    UsrUserName->installEventFilter(this);

    ComUserLevel = new QComboBox(Frame1);
    place(ComUserLevel, "ComUserLevel", 1440, 1680, 1695, 300);
    ComUserLevel->setEditable(true);
    // Typed text is never added to the list; checkClass and addUser decide whether it names a
    // class.
    ComUserLevel->setInsertPolicy(QComboBox::NoInsert);
    // The list is in reverse order, so item 0, which is selected by default, is
    // userClassNames()[2].
    ComUserLevel->addItems({userClassNames()[2], userClassNames()[1], userClassNames()[0]});
    ComUserLevel->setCurrentIndex(0);
    ComUserLevel->installEventFilter(this);
    // The editable part is filtered too, so Enter typed there also moves to the next field.
    if (ComUserLevel->lineEdit()) ComUserLevel->lineEdit()->installEventFilter(this);

    auto button = [&](const QString& name, const QString& caption, int left, int w) {
        auto* b = new QPushButton(caption, Frame1);
        place(b, name, left, 2160, w, 300);
        // With auto-default off, Enter in a field does not press one of these buttons.
        b->setAutoDefault(false);
        // A click does not take the focus away from the field being typed in, so leaving a
        // field by a click on a button runs no field check; Tab still reaches the buttons.
        b->setFocusPolicy(Qt::TabFocus);
        return b;
    };
    IsBAddUser = button("IsBAddUser", QStringLiteral("添加"), 240, 735);
    IsBDel = button("IsBDel", QStringLiteral("删除"), 1200, 735);
    isBEditCode = button("isBEditCode", QStringLiteral("修改密码"), 2040, 855);
    IsBCancel = button("IsBCancel", QStringLiteral("取消"), 3000, 735);
    connect(IsBAddUser, &QPushButton::clicked, this, &UserAdministration::IsBAddUser_Click);
    connect(IsBDel, &QPushButton::clicked, this, &UserAdministration::IsBDel_Click);
    connect(isBEditCode, &QPushButton::clicked, this, &UserAdministration::isBEditCode_Click);
    connect(IsBCancel, &QPushButton::clicked, this, &UserAdministration::IsBCancel_Click);

    label(4, QStringLiteral("您可以直接修改表格中的密码来更改对应用户的密码!"), 240, 2520);

    lblLabel1 = new QLabel(kHelpText, Frame1);
    place(lblLabel1, "lblLabel1", 3840, 600, 4815, 1575);
    lblLabel1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblLabel1->setWordWrap(true);
    QFont small = lblLabel1->font();
    small.setPixelSize(12);
    lblLabel1->setFont(small);
    // The help text is shown whole: the box grows downwards where the font needs more room
    // (there is free space beside the buttons).
    lblLabel1->resize(lblLabel1->width(), qMax(lblLabel1->height(), lblLabel1->heightForWidth(lblLabel1->width())));

    dg = new QTreeWidget(Frame1);
    place(dg, "dg", 240, 2760, 8775, 2895);
    dg->setColumnCount(3);
    dg->setHeaderLabels({QStringLiteral("用户名"), QStringLiteral("密码"), QStringLiteral("用户级别")});
    for (int c = 0; c < 3; ++c) dg->setColumnWidth(c, tw(1440));
    // The three columns keep equal widths; the last column does not stretch to fill the list.
    dg->header()->setStretchLastSection(false);
    dg->setRootIsDecorated(false);
    dg->setItemsExpandable(false);
    dg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dg->setSelectionMode(QAbstractItemView::SingleSelection);
    dg->setSelectionBehavior(QAbstractItemView::SelectRows);
    attachListMenu(dg);   // export, copy, print, as on every list

    // Tab goes from name to password, confirmation and class, then through the buttons to the
    // list.
    setTabOrder(UsrUserName, txtPws1[0]);
    setTabOrder(txtPws1[0], txtPws1[1]);
    setTabOrder(txtPws1[1], ComUserLevel);
    setTabOrder(ComUserLevel, IsBAddUser);
    setTabOrder(IsBAddUser, IsBDel);
    setTabOrder(IsBDel, isBEditCode);
    setTabOrder(isBEditCode, IsBCancel);
    setTabOrder(IsBCancel, dg);
    UsrUserName->setFocus();
}

void UserAdministration::fillList()
{
    // The list is refilled when the name box is left, often by a click on the list itself:
    // the user's choice of a row survives the refill.
    QTreeWidgetItem* current = dg->currentItem();
    // The key is kept only when the current item is really selected; a current but unselected item
    // is not restored.
    const QString selectedKey = current && current->isSelected() ? current->data(0, Qt::UserRole).toString() : QString();
    dg->clear();
    // Without a recordset the list stays empty.
    if (!UserRecordset) return;
    for (UserRecordset->MoveFirst(); !UserRecordset->Eof(); UserRecordset->MoveNext()) {
        auto* item = new QTreeWidgetItem(dg);
        // The hidden key is "a" plus the id, and it identifies the row again after the refill.
        item->setData(0, Qt::UserRole, "a" + UserRecordset->text("id"));
        item->setText(0, UserRecordset->value("username").toString());
        // Passwords are never shown.
        item->setText(1, QStringLiteral("******"));
        item->setText(2, className(UserRecordset->value("UserLevel")));
        // Makes the matching row current again, so the earlier choice carries over.
        if (!selectedKey.isEmpty() && item->data(0, Qt::UserRole).toString() == selectedKey) dg->setCurrentItem(item);
    }
}

bool UserAdministration::checkClass()
{
    // A check queued before closing does nothing once the window is closing.
    if (mode_ == Mode::Closing) return true;
    // The class number is stored for later use; 0 means the text is not a class name.
    classNumber_ = userClassNumber(ComUserLevel->currentText());
    if (classNumber_ == 0) {
        ShowMessage(QStringLiteral("请选择合法的职位!"), vbInformation);
        ComUserLevel->setFocus();
        return false;
    }
    return true;
}

bool UserAdministration::checkName()
{
    if (mode_ == Mode::Closing) return true;
    // The name counts as accepted unless a stored row matches it.
    nameAccepted_ = true;
    if (!UserRecordset) return true;
    const QString name = UsrUserName->text();
    bool stored = false;
    // Every row is compared by exact text; rows whose name is null are skipped.
    for (UserRecordset->MoveFirst(); !UserRecordset->Eof(); UserRecordset->MoveNext()) {
        const QVariant v = UserRecordset->value("UserName");
        if (v.isValid() && !v.isNull() && v.toString() == name) stored = true;
    }
    if (stored) {
        ShowMessage(QStringLiteral("库里已经有改用名,请输入新的用户名称!"), vbInformation);
        UsrUserName->setFocus();
        nameAccepted_ = false;
    }
    // The list is refilled whether or not the name was found.
    fillList();
    return nameAccepted_;
}

bool UserAdministration::eventFilter(QObject* watched, QEvent* event)
{
    const bool passwordBox = watched == txtPws1[0] || watched == txtPws1[1];
    const bool classField = watched == ComUserLevel || (ComUserLevel && watched == ComUserLevel->lineEdit());
    switch (event->type()) {
    case QEvent::FocusOut: {
        // Leaving the field for another field of this window; not when another window (a message
        // box, the combo's list) takes the focus.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) break;
        if (mode_ == Mode::Closing) break;
        // Only the name box and the combo box itself schedule checks; the password boxes have none
        // here.
        if (watched == UsrUserName) {
            // Runs once the focus has settled on the next field.
            QMetaObject::invokeMethod(this, [this] { try { checkName(); } catch (const std::exception& e) {
                msgBoxDefaultTitle(describe(e)); } }, Qt::QueuedConnection);
        } else if (watched == ComUserLevel) {
            // Queued like the name check, so it runs once the new field has focus.
            QMetaObject::invokeMethod(this, [this] { checkClass(); }, Qt::QueuedConnection);
        }
        break;
    }
    case QEvent::FocusIn:
        if (passwordBox) {
            auto* box = static_cast<QLineEdit*>(watched);
            // Deferred to the next event-loop pass, so the select-all comes after the focus-in has
            // been handled.
            QTimer::singleShot(0, box, &QLineEdit::selectAll);
        }
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter in a password box or the class field moves to the next control and is consumed.
        if ((passwordBox || classField) && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            focusNextChild();
            return true;
        }
        break;
    }
    default:
        break;
    }
    // All other events, and the ones handled above without return, pass on unchanged.
    return QWidget::eventFilter(watched, event);
}

void UserAdministration::IsBAddUser_Click()
{
    try {
        NewUser user;
        user.name = UsrUserName->text();
        user.password = txtPws1[0]->text();
        user.confirmation = txtPws1[1]->text();
        user.className = ComUserLevel->currentText();
        // addUser checks the name, both passwords and the class, and stores the user only when all
        // of them pass.
        const UserResult result = addUser(CurrentDb(), user, auditScreen_);
        // The class is read once the passwords have passed (as leaving the class field reads it).
        if (result.outcome == UserOutcome::InvalidClass || result.outcome == UserOutcome::DuplicateName || result.ok())
            classNumber_ = result.classNumber;
        if (!result.ok()) {
            ShowMessage(result.message, vbInformation);
            // Moves focus to the field the service named, so the user can correct it.
            switch (result.focus) {
            case UserField::Password: txtPws1[0]->setFocus(); break;
            case UserField::Confirmation: txtPws1[1]->setFocus(); break;
            case UserField::Name: UsrUserName->setFocus(); break;
            case UserField::Class: ComUserLevel->setFocus(); break;
            case UserField::None: break;
            }
            // A duplicate name also marks the name as not accepted and refills the list, as
            // checkName would.
            if (result.outcome == UserOutcome::DuplicateName) {
                nameAccepted_ = false;
                fillList();
            }
            return;
        }
        // After success the name and both passwords are cleared; the class stays for the next
        // user.
        nameAccepted_ = true;
        UsrUserName->clear();
        txtPws1[0]->clear();
        txtPws1[1]->clear();
        reloadUsers();
    } catch (const std::exception& e) {
        msgBoxDefaultTitle(describe(e));
    }
}

std::optional<QString> UserAdministration::selectedName()
{
    QTreeWidgetItem* item = dg->currentItem();
    // A current item that is not selected counts as no choice.
    if (!item || !item->isSelected()) {
        ShowMessage(QStringLiteral("请先在列表中选择一个用户!"), vbInformation);
        return std::nullopt;
    }
    // Column 0 holds the user name; the other columns are masked or derived text.
    return item->text(0);
}

void UserAdministration::IsBDel_Click()
{
    try {
        const auto name = selectedName();
        if (!name) return;
        const QString refused = QStringLiteral("不能删除唯一一个超级管理员!");
        // Checked before the question, so no confirmation is asked for a deletion that would be
        // refused.
        if (removesLastSuperAdministrator(CurrentDb(), *name)) {
            ShowMessage(refused, vbInformation);
            return;
        }
        if (ShowMessage("您确认要删除 用户:" + *name + "的相关信息?", vbOKCancel | vbQuestion) == vbCancel) return;
        // The service checks again with the delete: another workstation may have removed the other
        // super administrator while the question was open.
        const UserResult result = deleteUser(CurrentDb(), *name, windowTitle());
        // Only the last-super-administrator refusal is reported; the list is reloaded after every
        // attempt.
        if (result.outcome == UserOutcome::LastSuperAdministrator) ShowMessage(result.message, vbInformation);
        reloadUsers();
    } catch (const std::exception& e) {
        msgBoxDefaultTitle(describe(e));
    }
}

void UserAdministration::isBEditCode_Click()
{
    try {
        const auto name = selectedName();
        if (!name) return;
        const QString cancelled = QStringLiteral("已取消,密码未修改!");
        // Returns nothing when the prompt is cancelled.
        const auto old = prompt().inputSecret("请输入" + *name + "的原始密码?", kPasswordTitle);
        if (!old) {
            msgBoxDefaultTitle(cancelled, vbOKOnly);
            return;
        }
        const UserResult known = checkPassword(CurrentDb(), *name, *old);
        // A user removed in the meantime ends the change without a message.
        if (known.outcome == UserOutcome::NoSuchUser) return;   // removed meanwhile: nothing to change
        if (!known.ok()) {
            msgBoxDefaultTitle(known.message, vbOKOnly);
            return;
        }
        const auto fresh = prompt().inputSecret("请输入" + *name + "的新密码!", kPasswordTitle);
        if (!fresh) {
            msgBoxDefaultTitle(cancelled, vbOKOnly);
            return;
        }
        // The old password is passed again along with the new one.
        const UserResult changed = changePassword(CurrentDb(), *name, *old, *fresh, windowTitle());
        if (changed.outcome == UserOutcome::NoSuchUser) return;
        msgBoxDefaultTitle(changed.ok() ? QStringLiteral("密码修改成功!") : changed.message, vbOKOnly);
    } catch (const std::exception& e) {
        msgBoxDefaultTitle(describe(e));
    }
}

void UserAdministration::IsBCancel_Click()
{
    // Set before close so that checks still queued from leaving a field are skipped.
    mode_ = Mode::Closing;
    close();
}

void UserAdministration::closeEvent(QCloseEvent* event)
{
    // Also set when the window's own close button is used, which bypasses IsBCancel_Click.
    mode_ = Mode::Closing;
    // Because of WA_DeleteOnClose the window is then deleted, and a later opening reads the users
    // afresh.
    if (UserRecordset) UserRecordset->Close();
    QWidget::closeEvent(event);
}

}  // namespace qv
