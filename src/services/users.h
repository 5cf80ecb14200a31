#pragma once
// tblUser: the login users and their class (1 超级管理员, 2 管理员, 3 普通用户). Adding a user, deleting
// one (never the last super administrator) and changing a password, each owning its write transaction
// with the audit record inside it. Passwords are stored only as hashes and never recorded in the trail.
// No widget and no prompt here: the user screen asks its questions and shows what the results say.
#include "core/db/currentdb.h"
#include <QString>
#include <QStringList>
#include <QVariant>

namespace qv {

// The class names, in class-number order: "超级管理员", "管理员", "普通用户".
const QStringList& userClassNames();
// The class number of an exact class name; 0 for any other text.
short userClassNumber(const QString& className);
// The name of a class number; other numbers as digits, nothing for null.
QString userClassName(const QVariant& level);

// Whether a user of exactly this name is stored (names compare exactly, as the database's "=" does).
bool userNameTaken(clsCurrentDb& db, const QString& name);
// Whether deleting every row named `name` would leave the table without a super administrator while
// it has one now.
bool removesLastSuperAdministrator(clsCurrentDb& db, const QString& name);

enum class UserOutcome {
    Done,
    PasswordsDiffer,         // "输入的密码二次不一致,请确认!"
    Required,                // "必填项,不允许为空!"
    InvalidClass,            // "请选择合法的职位!"
    DuplicateName,           // "库里已经有改用名,请输入新的用户名称!"
    LastSuperAdministrator,  // "不能删除唯一一个超级管理员!"
    WrongPassword,           // "密码输入不正确,修改密码失败!"
    EmptyPassword,           // "新密码不能为空,密码未修改!"
    NoSuchUser,              // removed meanwhile: nothing to say
};

// The entry field a refusal belongs to.
enum class UserField { None, Name, Password, Confirmation, Class };

struct UserResult {
    UserOutcome outcome = UserOutcome::Done;
    QString message;                   // empty for Done and NoSuchUser
    UserField focus = UserField::None;
    short classNumber = 0;             // addUser: the class read from the class name (0 when invalid)
    bool ok() const { return outcome == UserOutcome::Done; }
};

struct NewUser {
    QString name;
    QString password;
    QString confirmation;    // the password typed a second time
    QString className;       // as typed or chosen
};

// Checks in this order: the two passwords alike; the required fields (confirmation, password, name:
// empty, not blank, counts as missing); the class name; the name not stored yet. Then the user is
// stored, the password hashed, with its audit record ("新增", `screen`), in one write transaction.
UserResult addUser(clsCurrentDb& db, const NewUser& user, const QString& screen);

// Deletes every row of the name with one audit record ("删除", `screen`), unless that would remove the
// last super administrator (checked inside the transaction of the delete); NoSuchUser, with nothing
// recorded, when there is no row of that name.
UserResult deleteUser(clsCurrentDb& db, const QString& name, const QString& screen);

// Whether `oldPassword` (or it without surrounding blanks) is the user's password: Done, WrongPassword,
// or NoSuchUser.
UserResult checkPassword(clsCurrentDb& db, const QString& name, const QString& oldPassword);
// The old password checked again (as checkPassword), then the new one, which must not be empty, stored
// as a hash with its audit record ("修改", `screen`, the password only as changed) in one write
// transaction; a row changed meanwhile by another workstation is not overwritten (DbError).
UserResult changePassword(clsCurrentDb& db, const QString& name, const QString& oldPassword,
                          const QString& newPassword, const QString& screen);

}  // namespace qv
