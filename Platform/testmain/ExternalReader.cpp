/*
 * Runs an outside program to its end and returns its exit code and output. RunPython and the
 * module check both go through RunExternal, which blocks the calling thread.
 */
#include "ExternalReader.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

// Falls back to a search of the path; empty when neither place has python3.
QString DebianPython()
{
    const QString debian = QStringLiteral("/usr/bin/python3");
    return QFileInfo(debian).isExecutable() ? debian : QStandardPaths::findExecutable(QStringLiteral("python3"));
}

QString MissingPythonModules(const QStringList& AModules)
{
    if (DebianPython().isEmpty())
        return QStringLiteral("python3 is not installed (Debian package python3)");
    QStringList missing;
    // Starts the interpreter once for each module, so the message can name every missing one.
    for (const QString& module : AModules) {
        const TExternalRun run =
            RunExternal(DebianPython(), {QStringLiteral("-c"), QStringLiteral("import ") + module});
        if (run.ExitCode != 0)
            missing << module;
    }
    return missing.isEmpty() ? QString()
                             : QStringLiteral("Python modules missing: %1 (see scripts/setup.sh)")
                                   .arg(missing.join(QStringLiteral(", ")));
}

QString FindTool(const QString& AName)
{
    return QStandardPaths::findExecutable(AName);
}

TExternalRun RunExternal(const QString& AProgram, const QStringList& AArgs, const QByteArray& AInput, int ATimeoutMs)
{
    // The exit code is -1 until the program has ended, and the early returns below leave it so.
    TExternalRun run;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(AProgram, AArgs);
    if (!process.waitForStarted(ATimeoutMs))
        return run;
    if (!AInput.isEmpty())
        process.write(AInput);
    // Signals the end of input. A program that reads to the end would otherwise wait until the
    // timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(ATimeoutMs)) {
        process.kill();
        // Waits for the killed process to end before its partial output is collected.
        process.waitForFinished();
        run.Output = process.readAll();
        return run;
    }
    run.Output = process.readAll();
    // A crashed process has no meaningful exit code, so it counts as -1.
    run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

TExternalRun RunPython(const QString& AScript, const QStringList& AArgs, const QByteArray& AInput)
{
    // With -c the script finds the first of AArgs in sys.argv[1].
    return RunExternal(DebianPython(), QStringList{QStringLiteral("-c"), AScript} + AArgs, AInput);
}
