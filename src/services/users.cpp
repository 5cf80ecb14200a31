#include "services/users.h"
#include "core/db/audit.h"
#include "core/db/password.h"

namespace qv {

namespace {
const QString kTable = QStringLiteral("tblUser");
const QString kByName = QStringLiteral("Select * from tblUser Where UserName=?");
const QString kSuperAdmins = QStringLiteral("Select * from tblUser Where UserLevel=1");

UserResult refusal(UserOutcome outcome, const QString& message, UserField focus = UserField::None)
{
    UserResult r;
    r.outcome = outcome;
    r.message = message;
    r.focus = focus;
    return r;
}

bool matches(const QString& storedHash, const QString& answer)
{
    // Surrounding blanks in the answer do not count.
    return verifyPassword(storedHash, answer) || verifyPassword(storedHash, answer.trimmed());
}
}  // namespace

const QStringList& userClassNames()
{
    static const QStringList names = {QStringLiteral("超级管理员"), QStringLiteral("管理员"), QStringLiteral("普通用户")};
    return names;
}

short userClassNumber(const QString& className)
{
    return short(userClassNames().indexOf(className) + 1);
}

QString userClassName(const QVariant& level)
{
    if (!level.isValid() || level.isNull()) return {};
    const int n = level.toInt();
    if (n >= 1 && n <= userClassNames().size()) return userClassNames()[n - 1];
    return QString::number(n);
}

bool userNameTaken(clsCurrentDb& db, const QString& name)
{
    return db.OpenRecordset(kByName, name)->RecordCount() > 0;
}

bool removesLastSuperAdministrator(clsCurrentDb& db, const QString& name)
{
    auto named = db.OpenRecordset(kByName, name);
    bool namedIsSuper = false;
    for (named->MoveFirst(); !named->Eof(); named->MoveNext())
        if (named->value("UserLevel").toInt() == 1) namedIsSuper = true;
    if (!namedIsSuper) return false;
    auto supers = db.OpenRecordset(kSuperAdmins);
    for (supers->MoveFirst(); !supers->Eof(); supers->MoveNext())
        if (supers->value("UserName").toString() != name) return false;
    return true;
}

UserResult addUser(clsCurrentDb& db, const NewUser& user, const QString& screen)
{
    if (user.password != user.confirmation)
        return refusal(UserOutcome::PasswordsDiffer, "输入的密码二次不一致,请确认!", UserField::Password);
    const QString required = QStringLiteral("必填项,不允许为空!");
    if (user.confirmation.isEmpty()) return refusal(UserOutcome::Required, required, UserField::Confirmation);
    if (user.password.isEmpty()) return refusal(UserOutcome::Required, required, UserField::Password);
    if (user.name.isEmpty()) return refusal(UserOutcome::Required, required, UserField::Name);
    const short level = userClassNumber(user.className);
    if (level == 0) return refusal(UserOutcome::InvalidClass, "请选择合法的职位!", UserField::Class);
    // Hashed before the transaction: the hash takes a while and the write lock is not held meanwhile.
    const QString hash = hashPassword(user.password);

    // The name check and the new row share the write transaction: two workstations adding the same
    // name at once do not both succeed.
    Transaction t(db);
    auto rs = db.OpenRecordset(kByName, user.name);
    if (rs->RecordCount() > 0) {
        UserResult r = refusal(UserOutcome::DuplicateName, "库里已经有改用名,请输入新的用户名称!", UserField::Name);
        r.classNumber = level;
        return r;
    }
    rs->setAuditScreen(screen);
    rs->AddNew();
    rs->setValue("UserName", user.name);
    rs->setValue("PassWord", hash);
    rs->setValue("userID", int(level));
    rs->setValue("UserLevel", int(level));
    rs->Update();      // writes the audit record inside this transaction
    t.commit();
    UserResult r;
    r.classNumber = level;
    return r;
}

UserResult deleteUser(clsCurrentDb& db, const QString& name, const QString& screen)
{
    // The check again, with the delete: another workstation may have removed the other super
    // administrator since the screen asked.
    Transaction t(db);
    if (removesLastSuperAdministrator(db, name))
        return refusal(UserOutcome::LastSuperAdministrator, "不能删除唯一一个超级管理员!");
    // Removed meanwhile by another workstation: nothing is deleted, and nothing recorded.
    if (db.ExeSql(QStringLiteral("delete from tblUser Where UserName=?"), name) == 0)
        return refusal(UserOutcome::NoSuchUser, QString());
    writeAudit(db, {kAuditDelete, screen, kTable, name, {}});
    t.commit();
    return {};
}

UserResult checkPassword(clsCurrentDb& db, const QString& name, const QString& oldPassword)
{
    auto rs = db.OpenRecordset(kByName, name);
    if (rs->RecordCount() == 0) return refusal(UserOutcome::NoSuchUser, QString());
    rs->MoveFirst();
    if (!matches(rs->value("PassWord").toString(), oldPassword))
        return refusal(UserOutcome::WrongPassword, "密码输入不正确,修改密码失败!");
    return {};
}

UserResult changePassword(clsCurrentDb& db, const QString& name, const QString& oldPassword,
                          const QString& newPassword, const QString& screen)
{
    // The check reads the row; the write below changes it only while it is still as read (a password
    // changed meanwhile by another workstation fails as changed meanwhile), so the slow hash checks
    // run without holding the write lock.
    auto rs = db.OpenRecordset(kByName, name);
    if (rs->RecordCount() == 0) return refusal(UserOutcome::NoSuchUser, QString());
    rs->MoveFirst();
    if (!matches(rs->value("PassWord").toString(), oldPassword))
        return refusal(UserOutcome::WrongPassword, "密码输入不正确,修改密码失败!");
    // An empty password would let anyone who knows the name log in.
    if (newPassword.isEmpty()) return refusal(UserOutcome::EmptyPassword, "新密码不能为空,密码未修改!");
    const QString hash = hashPassword(newPassword);
    Transaction t(db);
    rs->setAuditScreen(screen);
    rs->setValue("PassWord", hash);
    rs->Update();      // writes the audit record inside this transaction, the password only as changed
    t.commit();
    return {};
}

}  // namespace qv
