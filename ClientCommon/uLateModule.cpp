/*
 * Loads plugin modules and remembers their root objects by file, in one state shared by the whole
 * process. The templates in the header pass a file and an interface id to Load, which answers from
 * the remembered objects or turns to Qt's loader. SetFolder changes where FileName points and
 * empties that memory.
 */
#include "ClientCommon/uLateModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPluginLoader>

namespace {

struct TModules
{
    QString Folder;
    // The modules loaded since the folder was set, by file.
    QHash<QString, QObject*> Loaded;
};

TModules& Modules()
{
    static TModules modules;
    return modules;
}

} // namespace

void TLateModule::SetFolder(const QString& AFolder)
{
    Modules().Folder = AFolder;
    Modules().Loaded.clear();
}

QString TLateModule::Folder()
{
    return Modules().Folder.isEmpty() ? QCoreApplication::applicationDirPath() : Modules().Folder;
}

QString TLateModule::FileName(const QString& AName)
{
    return QDir(Folder()).filePath(QStringLiteral("libquorvel-%1.so").arg(AName));
}

QObject* TLateModule::Load(const QString& AFile, const char* AInterface, const QString& AWhat)
{
    // The absolute path is the key, so a relative and an absolute name of the same file share one
    // entry.
    const QString file = QFileInfo(AFile).absoluteFilePath();
    QObject* instance = Modules().Loaded.value(file);
    // A remembered object without the wanted interface is not returned; it goes on to the check
    // below, which raises the error.
    if (instance && instance->qt_metacast(AInterface))
        return instance;
    // Qt's loader checks that the module was built against this Qt, and keeps it loaded.
    QPluginLoader loader(file);
    instance = loader.instance();
    if (!instance)
        throw Exception(QStringLiteral("%1 cannot be loaded from %2: %3").arg(AWhat, file, loader.errorString()));
    // Checked before the object is remembered, so that callers get an exception and not a null
    // from their qobject_cast.
    if (!instance->qt_metacast(AInterface))
        throw Exception(QStringLiteral("%1 cannot be loaded from %2: it does not offer %3")
                            .arg(AWhat, file, QString::fromLatin1(AInterface)));
    Modules().Loaded.insert(file, instance);
    return instance;
}
