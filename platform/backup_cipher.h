#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The backup cipher: a whole file sealed under a text key, so that a ledger file travels in a
// backup unreadable and tamper-evident.
//
// Sealed layout: the 8 magic bytes "TLBCIPH1", a 16-byte random salt, a 24-byte random nonce,
// then the authenticated ciphertext (libsodium crypto_secretbox_easy: 16-byte tag + the bytes).
// The 32-byte box key is derived from the UTF-8 bytes of the text key by Argon2id
// (crypto_pwhash, interactive limits: about 0.1 s and 64 MiB per call) with the stored salt.
// Any change to the sealed bytes, a wrong key or a cut-off file makes deciphering fail.
// Empty only when sealing failed (libsodium unusable or out of memory); a sealed text never is.
QByteArray encipher(const QByteArray& plain, const QString& key);

// nullopt: tampered, wrong key, truncated, or not this format.
std::optional<QByteArray> decipher(const QByteArray& sealed, const QString& key);

// The box key of one sealed text: what Argon2id makes of the text key and that text's salt. It
// is the costly half of deciphering (about 0.1 s and 64 MiB); with it in hand a sealed text opens
// for the cost of the box alone, so a reader that must try many sealed texts under one salt (a
// fuzz target) derives it once. Wiped when destroyed.
struct BackupBoxKey
{
    BackupBoxKey() = default;
    BackupBoxKey(const BackupBoxKey&) = default;
    BackupBoxKey& operator=(const BackupBoxKey&) = default;
    ~BackupBoxKey();

    unsigned char bytes[32] = {};
};

// nullopt when the bytes are not a sealed text of this format (too short or without the magic)
// or libsodium cannot derive. decipher() is this followed by decipherWithBoxKey().
std::optional<BackupBoxKey> deriveBackupBoxKey(const QByteArray& sealed, const QString& key);

// Opens a sealed text with a box key already derived; the text's own salt is not looked at.
// nullopt: tampered, sealed under another key or salt, truncated, or not this format.
std::optional<QByteArray> decipherWithBoxKey(const QByteArray& sealed, const BackupBoxKey& boxKey);

// Whether the bytes start with the magic of a sealed text (a file's first bytes suffice).
bool isEnciphered(const QByteArray& head);

// Replace the file by its sealed (or opened) form, atomically. On any failure the file is left
// exactly as it was and error, when given, says why.
bool encipherFile(const QString& path, const QString& key, QString* error = nullptr);
bool decipherFile(const QString& path, const QString& key, QString* error = nullptr);

// The opened form of a sealed file, kept in memory; nullopt with the reason in error when the
// file cannot be read or opened.
std::optional<QByteArray> readDeciphered(const QString& path, const QString& key,
                                         QString* error = nullptr);
