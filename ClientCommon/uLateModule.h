#pragma once

#include "vcl/Exceptions.h"

#include <QObject>
#include <QString>

// A part of the client built as a Qt plugin module of its own ("libquorvel-charts.so" beside
// the program), loaded when a window first needs it rather than with the program, so that the
// libraries it brings cost nothing at start. A module stays loaded for the rest of the process.
class TLateModule
{
public:
    // The object of module AName ("charts") implementing interface T, which the module declares
    // with Q_DECLARE_INTERFACE. Raises Exception naming AWhat and the loader's reason.
    template <typename T>
    static T* Interface(const QString& AName, const QString& AWhat)
    {
        return qobject_cast<T*>(Load(FileName(AName), qobject_interface_iid<T*>(), AWhat));
    }
    // The same for a module outside the folder, read from AFile.
    template <typename T>
    static T* InterfaceFromFile(const QString& AFile, const QString& AWhat)
    {
        return qobject_cast<T*>(Load(AFile, qobject_interface_iid<T*>(), AWhat));
    }

    // The folder the modules are looked for in: the program's own folder unless one is set
    // here (tests); an empty folder restores it. Modules loaded before stay loaded, and the
    // next request for one looks for it again.
    static void SetFolder(const QString& AFolder);
    static QString Folder();
    // The file module AName is read from.
    static QString FileName(const QString& AName);

private:
    static QObject* Load(const QString& AFile, const char* AInterface, const QString& AWhat);
};
