#include "core/db/password.h"
#include "core/db/configuration.h"
#include "core/db/dberror.h"
#include <sodium.h>

namespace qv {

namespace {
// Set only by the tests (through their support library); the program always uses the interactive cost.
bool cheapestCost = false;

void initSodium()
{
    static const bool ok = sodium_init() >= 0;
    if (!ok) throw DbError("密码模块初始化失败。");
}
}  // namespace

QString hashPassword(const QString& password)
{
    initSodium();
    const QByteArray pw = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // The stored hash records which parameters were used, so a cheap test hash still verifies.
    const bool cheap = cheapestCost;
    if (crypto_pwhash_str(out, pw.constData(), pw.size(),
                          cheap ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          cheap ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw DbError("内存不足，无法生成密码摘要。");
    return QString::fromLatin1(out);
}

void setCheapPasswordHashForTests(bool cheapest) { cheapestCost = cheapest; }

bool verifyPassword(const QString& storedHash, const QString& password)
{
    if (storedHash.isNull() || !storedHash.startsWith("$argon2")) return false;
    initSodium();
    const QByteArray h = storedHash.toLatin1();
    const QByteArray pw = password.toUtf8();
    return crypto_pwhash_str_verify(h.constData(), pw.constData(), pw.size()) == 0;
}

QString defaultLoginPassword()
{
    const QString configured = ReadIni("LoginPassword");
    return configured.isEmpty() ? QStringLiteral("pelix") : configured;
}

}  // namespace qv
