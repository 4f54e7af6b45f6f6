#pragma once

#include <QString>

// The URL of a SQLite database at APath for a server a test makes itself: when there is no file
// there yet, a copy of the run's schema template if there is one (as TTestDatabase's are), else
// a new file the server's Init fills.
QString TestSqliteUrl(const QString& APath);
