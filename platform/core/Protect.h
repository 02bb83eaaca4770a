#pragma once
// Saved passwords and the start password.
//
// A saved password (server entries, resumption record, hand-off file) is stored as
// kProtectedMarker followed by base64 of nonce + crypto_secretbox ciphertext, under a key made
// once per user (mode 0600) and shared by Orbeline and Sendora. The stored form holds no "*",
// no line break and is never "^". A value without the marker is an old plain password.
//
// The start password is stored as a crypto_pwhash_str (Argon2id) string; a plain old value still
// matches exactly.
#include <QByteArray>
#include <QString>

namespace plat {

inline constexpr char kProtectedMarker[] = "~OBL1~";

// Folder of the per-user key: $XDG_CONFIG_HOME/orbeline, default ~/.config/orbeline.
QString protectKeyFolder();
// Tests point the key at their own folder; an empty folder restores the default.
void setProtectKeyFolder(const QString& folder);

// True when `stored` carries the marker (it is meant to be decrypted, not used as is).
bool isProtected(const QByteArray& stored);

// Protected form of `plain`. Empty on failure (key not usable); *error then says why.
// The plain text is never written anywhere on failure.
QByteArray protectPassword(const QString& plain, QString* error = nullptr);

struct UnprotectResult {
  enum class State {
    Plain,      // no marker: an old plain value, used unchanged
    Decrypted,  // marker and a value that opened under this user's key
    Failed,     // marker but damaged or under another user's key: empty, never sent
  };
  State state = State::Failed;
  QString password;  // empty unless Plain or Decrypted
  bool ok() const { return state != State::Failed; }
};
// `stored` is the raw field as read from a Windows-1250 file; a plain value is decoded from it.
UnprotectResult unprotectPassword(const QByteArray& stored);

// Argon2id string of `plain` (names its scheme, carries its salt). Empty on failure.
QByteArray hashStartPassword(const QString& plain);
// `stored` is line 1 of the start-password file. A hash string is checked by its scheme; any
// other value is an old plain password that must equal `typed` exactly.
bool verifyStartPassword(const QByteArray& stored, const QString& typed);

// The start-password file as a whole: written atomically with mode 0600; a file that cannot be
// read rejects every password.
bool writeStartPasswordFile(const QString& path, const QString& plain, QString* error = nullptr);
bool checkStartPasswordFile(const QString& path, const QString& typed);

}  // namespace plat
