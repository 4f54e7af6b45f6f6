#pragma once

#include <QString>

// The server's log file: every message of the process is appended to it (and still goes to
// the console). The file rolls at MaxBytes into PATH.1 .. PATH.<Backups>.
class TServerLog
{
public:
    static constexpr qint64 MaxBytes = 5 * 1024 * 1024;
    static constexpr int Backups = 4;

    // Raises Exception when the file cannot be opened.
    static void Install(const QString& APath);
    static void Uninstall();
};
