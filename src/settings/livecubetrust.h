#pragma once

#include "platform/base/inifile.h"

#include <QString>

// The live cubes this user has allowed to run: opening one runs its query
// with the user's credentials, so a connection and query seen for the first
// time are shown and asked about once. The settings file keeps the key of
// each allowed pair (a hash of URL and query, made by the live cube) in
// [LIVECUBES]: never the URL, the query or a password.

inline constexpr char16_t LiveCubesSection[] = u"LIVECUBES";

bool isLiveCubeAllowed(const TIniFile &settings, const QString &key);
void allowLiveCube(TIniFile &settings, const QString &key);

// The same on the settings file at path, read and written at once so that a
// confirmation outlives a program that ends without saving. Reading never
// throws (a file that cannot be read allows nothing); writing throws
// EZyrError.
bool isLiveCubeAllowed(const QString &settingsPath, const QString &key);
void allowLiveCube(const QString &settingsPath, const QString &key);
