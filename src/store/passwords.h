#pragma once

#include <QByteArray>
#include <QString>

namespace vt {

// Passwords are stored as Argon2id strings (libsodium's crypto_pwhash_str, interactive limits),
// never as their text. An empty stored value means "no password".

// The Argon2id string of `password` (at most 128 bytes); empty bytes for an empty password.
// Should hashing itself fail (it can only run out of memory) the result is a non-empty value that
// no password matches: a failure never turns into "no password".
QByteArray hashPassword(const QString& password);

// Whether `typed` is the password stored as `stored`. An empty stored value matches only an empty
// typed text; anything else is verified against the Argon2id string (of the GB18030 bytes).
bool passwordMatches(const QByteArray& stored, const QString& typed);

} // namespace vt
