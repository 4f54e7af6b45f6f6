/*
 * Turns a note topic into a record kind number by testing the normalised text against keywords in
 * a fixed order, where the first match wins.
 */
#include "Common/uNoteEntityKind.h"

int TNoteEntityKind::OfTopic(const QString& ATopic)
{
    const QString topic = ATopic.trimmed().toUpper();
    if (topic.startsWith(QLatin1String("VEHICLE")))
        return 2;
    if (topic.startsWith(QLatin1String("CLIENT")))
        return 3;
    if (topic.startsWith(QLatin1String("BOOKING")))
        return 1;
    // Tested before INVOICE, so "credit invoice" gives 5 and not 4.
    if (topic.contains(QLatin1String("CREDIT")))
        return 5;
    if (topic.contains(QLatin1String("INVOICE")))
        return 4;
    return 0;
}
