#pragma once

#include <QString>

// The kind of record a note topic names, shared by the rights check and the notes manager.
class TNoteEntityKind
{
public:
    // Upper-cased and trimmed: "VEHICLE…" 2, "CLIENT…" 3, "BOOKING…" 1, else containing
    // "CREDIT" 5, containing "INVOICE" 4, else 0.
    static int OfTopic(const QString& ATopic);
};
