#pragma once

#include <QCoreApplication>
#include <QPixmap>
#include <QString>
#include <QWidget>

// A picture of the window for a person to look at, when QUORVEL_SCREENSHOTS names a folder.
inline void Grab(QWidget& AWidget, const QString& AName)
{
    const QString dir = qEnvironmentVariable("QUORVEL_SCREENSHOTS");
    if (dir.isEmpty())
        return;
    AWidget.show();
    QCoreApplication::processEvents();
    AWidget.grab().save(dir + u'/' + AName + QStringLiteral(".png"));
}
