#pragma once

#include <QString>

// The notes kept against records. Here only what the rights check needs: which kind of
// record a topic names.
class TNotesManager
{
public:
    // Upper-cased and trimmed: "VEHICLE…" 2, "CLIENT…" 3, "BOOKING…" 1, else containing
    // "CREDIT" 5, containing "INVOICE" 4, else 0.
    static int GetEntityKindOfTopic(const QString& ATopic);
};
