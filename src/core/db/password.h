#pragma once
// Login passwords are kept only as argon2id hashes.
#include <QString>

namespace qv {
QString hashPassword(const QString& password);
// Tests ask for libsodium's cheapest argon2id parameters so that making users does not dominate their
// time; nothing in the program calls it.
void setCheapPasswordHashForTests(bool cheapest);
bool verifyPassword(const QString& storedHash, const QString& password);   // false for a null or foreign value
// The password the login window shows pre-filled and the first user gets: a setting
// ("LoginPassword" in the configuration file) with the historical default.
QString defaultLoginPassword();
}  // namespace qv
