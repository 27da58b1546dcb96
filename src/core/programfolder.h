#pragma once

#include <QString>

// The program folder: the folder of the executable unless POS_PROGRAM_DIR names
// another.  Every relative path the program stores ("data\config.ini",
// "language\german.lng") is resolved against it.  Start-up sets it once; tests
// point it at a temporary folder of their own.
void setProgramFolder(const QString& folder);
QString programFolder();

// The program folder as the settings write it: native separators turned into
// "\"-style text is not needed here, so it is the folder followed by "/".
QString programFolderWithSlash();

// Resolves a stored path: backslashes are read as separators, a relative path
// is taken below the program folder, an absolute one stays as it is.
QString appPath(const QString& storedPath);

// Reads a stored path with backslashes as separators, without resolving it.
QString normalizeSeparators(const QString& storedPath);

// Default program folder for a process: POS_PROGRAM_DIR, else the executable's folder.
QString defaultProgramFolder();
