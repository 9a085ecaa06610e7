#pragma once

#include <QByteArray>
#include <QString>

// The login password and the check text that ties a ledger to it.
//
// The settings table keeps the password as a libsodium password hash (crypto_pwhash_str,
// Argon2id with interactive limits: about 0.1 s and 64 MiB per call) of its UTF-8 bytes.
// Settings tables of older versions hold the password's own GBK bytes instead; such a value is
// still accepted by comparison, and the login replaces it by its hash. An empty stored value
// means no password has been set: only the empty password matches it.
//
// The ledger's header record keeps in its 址 (40 GBK bytes) a check text derived from the same
// password, so that a settings table brought from elsewhere cannot open the ledger:
//
//     "tk1$" + salt + "$" + tag           (39 ASCII characters)
//
// salt is 16 random bytes and tag the first 9 bytes of Argon2id (crypto_pwhash, interactive
// limits) over the password's UTF-8 bytes with that salt, both in unpadded base64url. Older
// versions wrote the password itself when shorter than 5 bytes, else its first 4 bytes, so an old
// check text is never longer than 4 bytes and cannot be taken for this form; it is honoured by
// the old rule: the typed password contains it, ignoring case.

// The stored form of a password; empty only when libsodium cannot work (out of memory).
QByteArray hashPassword(const QString& password);

// Whether a stored value is a password hash rather than an older version's plain password.
bool isPasswordHash(const QByteArray& stored);

// Whether the typed password matches the stored value: a hash, a plain password, or empty.
bool verifyPassword(const QByteArray& stored, const QString& typed);

// The header check text of a password; empty only when libsodium cannot work.
QString headerCheckText(const QString& password);

// Whether the text is in the derived form (as opposed to an older version's plain check text).
bool isHeaderCheckText(const QString& text);

// Whether the typed password passes the header's check text: an empty check text passes
// everything, a derived one only its own password, a plain one any password containing it.
bool headerCheckPasses(const QString& checkText, const QString& typed);
