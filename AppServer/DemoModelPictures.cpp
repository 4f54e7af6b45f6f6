/*
 * Walks a fixed table of model keys and picture files and stores a file in IMAGES when its model
 * exists and has no picture yet. Both checks run before the file is opened, so an unreadable file
 * matters only when its picture is needed. A failed statement or file throws, which ends the
 * seeding at that picture.
 */
#include "DemoModelPictures.h"

#include "vcl/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

struct TModelPicture
{
    const char* ImageId;
    const char* MakeModel;
    const char* Picture;
};

const TModelPicture Pictures[] = {
    {"img-demo-model-1", "c47a0000-0000-4000-8000-000000000001", "model-corvan-hatch.jpg"},   // 1280 x 960
    {"img-demo-model-2", "c47a0000-0000-4000-8000-000000000002", "model-corvan-estate.jpg"},  // 320 x 200
    {"img-demo-model-3", "c47a0000-0000-4000-8000-000000000003", "model-tallis-transit.jpg"}, // 640 x 480
};

} // namespace

void SeedDemoModelPictures(QSqlDatabase& ADb, const QString& AResources)
{
    auto run = [&ADb](const QString& ASql, const QVariantList& AValues) {
        QSqlQuery q(ADb);
        if (!q.prepare(ASql))
            throw Exception(QStringLiteral("Demonstration pictures: %1").arg(q.lastError().text()));
        for (int i = 0; i < AValues.size(); ++i)
            q.bindValue(i, AValues[i]);
        if (!q.exec())
            throw Exception(QStringLiteral("Demonstration pictures: %1").arg(q.lastError().text()));
        // Serves both kinds of statement: a count comes back as its number, and an INSERT, which
        // has no row to step to, gives 0.
        return q.next() ? q.value(0).toInt() : 0;
    };
    for (const TModelPicture& p : Pictures) {
        const QString model = QString::fromLatin1(p.MakeModel);
        // Skips a model that is absent from the table, and one with a MODEL image under whatever
        // id, so a picture stored by other means is not joined by a second.
        if (run(QStringLiteral("SELECT COUNT(*) FROM \"Make and Model\" WHERE \"MakeModel No\" = ?"), {model}) == 0
            || run(QStringLiteral(
                       "SELECT COUNT(*) FROM IMAGES WHERE RELATED_ITEM_ID = ? AND RELATED_ITEM_TYPE = 'MODEL'"),
                   {model})
                   > 0)
            continue;
        QFile file(QDir(AResources).filePath(QStringLiteral("pictures/") + QLatin1String(p.Picture)));
        if (!file.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("Demonstration pictures: %1 cannot be read").arg(file.fileName()));
        const QByteArray picture = file.readAll();
        // The same bytes go in as picture and thumbnail; no scaled copy is made.
        run(QStringLiteral("INSERT INTO IMAGES (IMAGE_ID, RELATED_ITEM_ID, RELATED_ITEM_TYPE, IMAGE, IMAGE_THUMBNAIL) "
                           "VALUES (?, ?, 'MODEL', ?, ?) ON CONFLICT (IMAGE_ID) DO NOTHING"),
            {QString::fromLatin1(p.ImageId), model, picture, picture});
    }
}
