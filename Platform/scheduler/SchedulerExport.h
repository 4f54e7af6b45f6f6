#pragma once

#include <QString>

class TSchedulerStorage;

enum class TSchedulerExportFormat { Xlsx, Text, Html, Xml };

// Writes the storage's events, one row each named "Event %d" (1-based), to the file.
// False (with the reason) when the file cannot be written.
bool ExportSchedulerEvents(const TSchedulerStorage& storage, const QString& fileName,
                           TSchedulerExportFormat format, QString* error = nullptr);

// The iCalendar exchange: events are matched on the UID, taken from the custom field keyField
// (the event's id when the event has none). Unmatched items are never deleted.
// Writes the events into the calendar file, keeping the file's other items.
bool WriteEventsToCalendar(const TSchedulerStorage& storage, const QString& fileName, const QString& keyField,
                           QString* error = nullptr);
// Reads the calendar file's events into the storage: a matched event is updated, a new one added.
bool ReadEventsFromCalendar(TSchedulerStorage& storage, const QString& fileName, const QString& keyField,
                            QString* error = nullptr);
