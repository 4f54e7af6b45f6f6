#pragma once

#include <QList>
#include <QPair>
#include <QString>

// What the client and vehicle windows ask of the stored queries: their names and texts, and a
// text run and shown (in the pivot cube when it asks for it). A user without the right that
// guards "Custom Data Export" is offered none, as the server would refuse him.
class TUserDefinedQueries
{
public:
    static bool MayRunQueries();
    // (QUERY_NAME, QUERY_TEXT) of every stored query; none without the right.
    static QList<QPair<QString, QString>> GetQueries();
    static bool FindQueryText(const QString& AQueryName, QString& AText);
    static void ExecuteAndShow(const QString& AText);
};
