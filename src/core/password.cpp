/*
 * Hashes and checks login passwords in libsodium's crypto_pwhash string form, and supplies the
 * configured login password with a built-in fallback.
 */
#include "core/password.h"
#include "core/appservices.h"
#include "core/dberror.h"
#include <sodium.h>

namespace qv {

namespace {
void initSodium()
{
    // sodium_init runs once; its result is cached, so a failed start makes every later call throw
    // too.
    static const bool ok = sodium_init() >= 0;
    if (!ok) throw DbError("密码模块初始化失败。");
}
}  // namespace

QString hashPassword(const QString& password)
{
    initSodium();
    const QByteArray pw = password.toUtf8();
    // The encoded hash is a NUL-terminated ASCII string that fits in crypto_pwhash_STRBYTES, which
    // is why fromLatin1 reads it back.
    char out[crypto_pwhash_STRBYTES];
    // Tests may ask for the cheapest parameters; the stored hash records which were used.
    const bool cheap = qEnvironmentVariableIsSet("QUVELA_CHEAP_PASSWORD_HASH");
    // crypto_pwhash_str fails when it cannot allocate the memory limit, which is reported as a
    // DbError.
    if (crypto_pwhash_str(out, pw.constData(), pw.size(),
                          cheap ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          cheap ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw DbError("内存不足，无法生成密码摘要。");
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString& storedHash, const QString& password)
{
    // A null hash, or one not in Argon2 encoded form, is rejected before libsodium is touched.
    if (storedHash.isNull() || !storedHash.startsWith("$argon2")) return false;
    initSodium();
    const QByteArray h = storedHash.toLatin1();
    const QByteArray pw = password.toUtf8();
    return crypto_pwhash_str_verify(h.constData(), pw.constData(), pw.size()) == 0;
}

QString defaultLoginPassword()
{
    // An empty or absent LoginPassword setting falls back to the built-in default.
    const QString configured = ReadIni("LoginPassword");
    return configured.isEmpty() ? QStringLiteral("pelix") : configured;
}

}  // namespace qv
