#pragma once

class QSqlDatabase;
class QString;

// A picture and thumbnail for each demonstration make and model that has none, read from the
// pictures folder of the server's resources: one larger than the sales picture size, one
// smaller and one of exactly that size. A second run changes nothing.
void SeedDemoModelPictures(QSqlDatabase& ADb, const QString& AResources);
