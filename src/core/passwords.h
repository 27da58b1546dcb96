#pragma once

#include <QString>

// Staff passwords.  Stored as salted PBKDF2-SHA256 hashes in
// tbl_personal.Password:  "pbkdf2-sha256$<iterations>$<salt>$<hash>" (salt
// and hash in base64).  The typed password is lower-cased before hashing, so
// passwords compare without regard to case as staff have always been used to.
//
// The iteration count keeps one check at about a millisecond: the login finds
// the staff member by the password alone and checks it against every active
// member (50 members stay under 100 ms).

QString hashPassword(const QString& plain);

// True when `plain` is the password stored in `stored`.  A stored value that
// is not a hash (a row written by hand or by an older import) is compared as
// plain text, ignoring case; an empty stored value never matches.
bool verifyPassword(const QString& plain, const QString& stored);

// True when `stored` has the hash form above (the staff editor re-saves
// other rows hashed).
bool isPasswordHash(const QString& stored);

// The iteration count new hashes get.
int passwordHashIterations();
