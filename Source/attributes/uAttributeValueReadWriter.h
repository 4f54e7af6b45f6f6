#pragma once

#include "Common/qmClasses.h"
#include "vcl/DateTime.h"

#include <QList>
#include <QVariant>

#include <memory>

class TResolveBatch;
class TAttributeDefinition;
class TAttributeValue;
class TDataSet;

// Reads and writes the attribute values of one open record as text by data type. Value rows
// load on the first read or write and go to the server with ApplyUpdates.
class TAttributeValueReadWriter : public TQmComponent
{
    Q_OBJECT
public:
    explicit TAttributeValueReadWriter(TComponent* AOwner = nullptr);
    ~TAttributeValueReadWriter() override;

    TAttributeValue* Values() const { return m_values.get(); }

    void LoadValues(const QString& AEntityID, const QString& AEntityType);
    // The value to show for the definition's current row: the stored value, else the default,
    // else the empty value of its type (0 for numbers, false for Yes/No, the empty text).
    void ReadValue(TAttributeDefinition* ADefinition, const QString& AEntityID, QVariant& AValue,
                   const QList<TDataSet*>& ADataSets);
    // Stores a value as text; the empty text deletes the row. For an internal system
    // attribute: whether one of the datasets took it.
    bool WriteValue(TAttributeDefinition* ADefinition, const QString& AEntityID, const QVariant& AValue,
                    const QList<TDataSet*>& ADataSets);
    void ApplyUpdates();
    // The value rows, joining a save of several parts.
    void AddToSave(TResolveBatch& ABatch);

    // "YYYY-MM-DDTHH:NN:SS"; read back by fixed positions (the time may be missing).
    static QString DateTimeToISO(TDateTime AValue);
    // The text WriteValue stores for a value of the data type: a date as its ISO day; a number
    // or amount, typed or given as text, in the one form its editor's value is stored in, so
    // that "10", "10.0" and "10.00" of a Decimal are all "10"; any other value as its text.
    static QString StoredText(quint8 ADataType, const QVariant& AValue);
    static TDateTime ISOToDateTime(const QString& AText);

private:
    void EnsureLoaded(const QString& AEntityID, const QString& AEntityType);

    std::unique_ptr<TAttributeValue> m_values;
};
