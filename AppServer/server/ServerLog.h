#pragma once

#include <QString>

// The server's log: every message of the process, cut to MaxMessageChars with control
// characters escaped (one message is one line), is appended to the log file and copied to
// standard error. The file rolls at MaxBytes into PATH.1 .. PATH.<Backups>; the copy on
// standard error stops after MaxConsoleBytes (the file keeps every message).
class TServerLog
{
public:
    static constexpr qint64 MaxBytes = 5 * 1024 * 1024;
    static constexpr int Backups = 4;
    static constexpr int MaxMessageChars = 2000;
    static constexpr qint64 MaxConsoleBytes = 5 * 1024 * 1024;

    // With an empty path only standard error gets the messages. Raises Exception when the file
    // cannot be opened.
    static void Install(const QString& APath);
    static void Uninstall();

    // The message as one bounded line: control characters as \n, \r, \t or \xNN, a backslash
    // doubled, and what is beyond MaxMessageChars replaced by a note of how much was cut.
    static QString OneLine(const QString& AMessage);
};
