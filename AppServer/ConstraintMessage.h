#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

// The row a failed statement wrote, as the clerk's dataset names it: the table as the client
// named it and, per column, the field name, the column's length for text (-1 unknown) and the
// value sent (Unassigned when none).
struct TConstraintRow
{
    QString Table;
    QStringList Fields;
    QList<int> Lengths;
    QVariantList Values;
};

// A sentence that names the field and the rule a database refusal broke (NOT NULL, UNIQUE,
// CHECK, foreign key, value too long), from SQLite's or PostgreSQL's message; never the
// statement or the database's own text. Any other refusal gives a plain sentence that the
// record could not be stored, with the first line of the database's reason.
QString ConstraintFailureText(const QString& ADatabaseMessage, const TConstraintRow& ARow);
