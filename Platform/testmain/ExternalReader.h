#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Debian's own tools as independent readers of the files and messages the program writes.
struct TExternalRun
{
    int ExitCode = -1; // -1 when the program could not be started or did not end
    QByteArray Output; // standard output and error, merged
};

// Debian's python3 (not a per-user interpreter found first on the path).
QString DebianPython();
// What is missing for a test: the interpreter or any of the modules; empty when all are there.
QString MissingPythonModules(const QStringList& AModules);
// The program, or empty when it is not installed.
QString FindTool(const QString& AName);

TExternalRun RunExternal(const QString& AProgram, const QStringList& AArgs, const QByteArray& AInput = {},
                         int ATimeoutMs = 60000);
// A Python script given as text; its arguments follow.
TExternalRun RunPython(const QString& AScript, const QStringList& AArgs = {}, const QByteArray& AInput = {});
