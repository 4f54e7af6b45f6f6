#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <optional>
#include <vector>

struct sqlite3_stmt;

// A statement of the server's own, prepared once and run again with new values in order.
// On SQLite it runs on the connection's own handle, so that a value is bound without the
// driver's bookkeeping of placeholder names and texts reach the database in its own UTF-8;
// on PostgreSQL it runs through QSqlQuery. Values are bound as TServerDatabase::ToDatabase
// makes them (NULL for an empty or null value), on PostgreSQL a Currency as its decimal text.
class TPreparedStatement
{
public:
    // Raises EDatabaseError with the database's message when the text does not prepare.
    TPreparedStatement(QSqlDatabase& db, const QString& sql);
    ~TPreparedStatement();
    TPreparedStatement(const TPreparedStatement&) = delete;
    TPreparedStatement& operator=(const TPreparedStatement&) = delete;

    // Runs the statement with these values; the rows it changed. Raises EDatabaseError with
    // the database's message.
    int Exec(const QVariantList& values);

private:
    sqlite3_stmt* m_stmt = nullptr;
    std::optional<QSqlQuery> m_query;
    std::vector<QByteArray> m_texts; // bound texts live until the statement has run
};
