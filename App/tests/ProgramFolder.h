#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QTemporaryDir>

class QProcess;

// Writes AText into the file AName (a test failure when it cannot).
void WriteFile(const QString& AName, const QByteArray& AText);

// A loopback port that nothing listens on.
quint16 ClosedPort();

// The real executable in a folder of its own, with a console logger beside it and its
// server named by the user ini override.
class TProgramFolder
{
public:
    explicit TProgramFolder(quint16 AServerPort, const QString& AKeyFile = QString());

    QString Path(const QString& AName) const { return m_home.filePath(AName); }

    // Runs the program to its end, letting this thread's events run meanwhile (a server of the
    // test may live in it), with AEnvironment added to its environment. With AUntil, the
    // program is ended once its output holds that text; after ATimeoutMs it is ended as well
    // (a test failure). The output read so far is returned.
    QString Run(QProcess& AProcess, const QString& AUntil = QString(), const QMap<QString, QString>& AEnvironment = {},
                int ATimeoutMs = 120000) const;

private:
    QTemporaryDir m_home;
    QString m_exe;
};
