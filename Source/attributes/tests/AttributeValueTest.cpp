/*
 * Checks how attribute values travel between variants and the text column they are stored in, and
 * which definitions load for which records. The usual path is to store definitions, load them,
 * place the cursor on one with Locate, and then read or write through a read-writer, which works
 * on the definition under the cursor. Written values reach the table with ApplyUpdates, and
 * deleted definitions with Save. Attributes marked internal take another path: their values live
 * in a field of the datasets passed in, and a registry tells which field and type belong to them.
 */
#include "AttributesTestSupport.h"

#include "Source/attributes/uAttributeDefinition.h"
#include "Source/attributes/uAttributeManager.h"
#include "Source/attributes/uAttributeValue.h"
#include "Source/attributes/uAttributeValueReadWriter.h"
#include "Source/attributes/uInternalSystemAttributeRegistry.h"
#include "Common/qmExceptions.h"
#include "memtable/DataSet.h"
#include "memtable/kbmMemTable.h"
#include "vcl/Currency.h"
#include "vcl/DateTime.h"
#include "vcl/DateTimeFormat.h"

namespace {

class AttributeValueTest : public AttributeServerTest
{
protected:
    // Loads the definitions of one entity type as they are stored at the time of the call, so
    // store them first. The caller owns the result.
    std::unique_ptr<TAttributeDefinition> Definitions(const QString& AEntityType)
    {
        std::unique_ptr<TAttributeDefinition> d = AttributeManager()->NewAttributeDefinition();
        d->LoadByEntityType(AEntityType, true);
        return d;
    }
    // Returns a marker when there is no row, so a missing value can be told apart from a stored
    // empty text.
    QString StoredValue(const QString& ADefinition, const QString& AEntityID)
    {
        const QList<QVariantList> rows =
            SelectRows(QStringLiteral("SELECT ATTRIBUTE_VALUE FROM ATTRIBUTE_VALUES WHERE "
                                      "ATTRIBUTE_DEFINITION_ID = '%1' AND ENTITY_ID = '%2'")
                           .arg(ADefinition, AEntityID));
        // The definition and entity pair is expected to have at most one row; only the first is
        // looked at.
        return rows.isEmpty() ? QStringLiteral("<none>") : rows[0][0].toString();
    }
};

TEST_F(AttributeValueTest, EveryDataTypeIsStoredInItsTextFormAndReadBack)
{
    // Written is what the caller passes, Stored the exact text expected in the column, and Read
    // what comes back. For example, the number 42 is stored as "42", and the boolean true as
    // "True".
    const struct
    {
        const char* Key;
        int Type;
        QVariant Written;
        QString Stored;
        QVariant Read;
    } cases[] = {
        {"t-string", 1, QStringLiteral("Blue door"), QStringLiteral("Blue door"), QStringLiteral("Blue door")},
        {"t-number", 3, 42, QStringLiteral("42"), QStringLiteral("42")},
        {"t-yes", 5, true, QStringLiteral("True"), QStringLiteral("True")},
        {"t-no", 5, false, QStringLiteral("False"), QStringLiteral("False")},
        {"t-decimal", 6, 2.5, QStringLiteral("2.5"), QStringLiteral("2.5")},
        {"t-currency", 7, QVariant::fromValue(Currency(12.34)), QStringLiteral("12.34"), QStringLiteral("12.34")},
        {"t-date", 9, QVariant::fromValue(EncodeDate(2024, 3, 1)), QStringLiteral("2024-03-01T00:00:00"),
         QVariant::fromValue(EncodeDate(2024, 3, 1))},
        {"t-time", 10, TimeToStr(EncodeTime(9, 30, 0, 0)), TimeToStr(EncodeTime(9, 30, 0, 0)),
         TimeToStr(EncodeTime(9, 30, 0, 0))},
        {"t-list", 27, QStringLiteral("A;C"), QStringLiteral("A;C"), QStringLiteral("A;C")},
    };
    for (const auto& c : cases)
        StoreDefinition(QLatin1String(c.Key), QLatin1String(c.Key), c.Type, false, QStringLiteral("VEHICLE"));
    {
        // This block ends the life of the first definitions and read-writer. The pair created
        // after it is new, so what it reads has to come from the table and not from values still
        // held by the writer.
        std::unique_ptr<TAttributeDefinition> d = Definitions(QStringLiteral("VEHICLE"));
        std::unique_ptr<TAttributeValueReadWriter> rw = AttributeManager()->NewValueReadWriter();
        for (const auto& c : cases) {
            // WriteValue takes the key and data type from the current record, so the cursor must
            // be moved before each write.
            ASSERT_TRUE(d->Locate(QStringLiteral("ATTRIBUTE_DEFINITION_ID"), QLatin1String(c.Key)));
            EXPECT_TRUE(rw->WriteValue(d.get(), QStringLiteral("V1"), c.Written, {}));
        }
        // One call stores the values of the whole loop; it has to run before the read-writer is
        // destroyed at the end of the block.
        rw->ApplyUpdates();
    }
    std::unique_ptr<TAttributeDefinition> d = Definitions(QStringLiteral("VEHICLE"));
    std::unique_ptr<TAttributeValueReadWriter> rw = AttributeManager()->NewValueReadWriter();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Key);
        EXPECT_EQ(StoredValue(QLatin1String(c.Key), QStringLiteral("V1")), c.Stored);
        ASSERT_TRUE(d->Locate(QStringLiteral("ATTRIBUTE_DEFINITION_ID"), QLatin1String(c.Key)));
        QVariant read;
        rw->ReadValue(d.get(), QStringLiteral("V1"), read, {});
        // Dates are compared by their numeric value, because a QVariant holding a custom type
        // gives an empty text unless a converter is registered, and two empty texts would match
        // whatever the dates were. The other types are compared as text, so the kind of variant
        // returned is not checked.
        if (c.Type == 9)
            EXPECT_EQ(read.value<TDateTime>().Value(), c.Read.value<TDateTime>().Value());
        else
            EXPECT_EQ(read.toString(), c.Read.toString());
    }
}

// Reads for V9, which has no stored values, so each result is a start value.
TEST_F(AttributeValueTest, StartValuesComeFromTheDefaultOrTheTypesEmptyValue)
{
    StoreDefinition(QStringLiteral("d-number"), QStringLiteral("Seats"), 3, false, QStringLiteral("VEHICLE"));
    // The last argument marks the attribute as required; that is the one difference from d-number
    // that matters to the results below.
    StoreDefinition(QStringLiteral("d-required-number"), QStringLiteral("Doors"), 3, false, QStringLiteral("VEHICLE"),
                    {}, {}, {}, {}, true);
    StoreDefinition(QStringLiteral("d-currency"), QStringLiteral("Excess"), 7, false, QStringLiteral("VEHICLE"));
    StoreDefinition(QStringLiteral("d-yesno"), QStringLiteral("Towbar"), 5, false, QStringLiteral("VEHICLE"));
    // A default is kept in the same text form as a stored value, so a date default is written in
    // ISO form and comes back as a date, not as text.
    StoreDefinition(QStringLiteral("d-date"), QStringLiteral("Fitted"), 9, false, QStringLiteral("VEHICLE"), {}, {}, {},
                    QStringLiteral("2024-02-29T00:00:00"));
    StoreDefinition(QStringLiteral("d-string"), QStringLiteral("Note"), 1, false, QStringLiteral("VEHICLE"), {}, {}, {},
                    QStringLiteral("none"));
    std::unique_ptr<TAttributeDefinition> d = Definitions(QStringLiteral("VEHICLE"));
    std::unique_ptr<TAttributeValueReadWriter> rw = AttributeManager()->NewValueReadWriter();
    auto read = [&](const char* AKey) {
        // EXPECT is used because ASSERT needs a function returning void, and this lambda returns
        // the value.
        EXPECT_TRUE(d->Locate(QStringLiteral("ATTRIBUTE_DEFINITION_ID"), QLatin1String(AKey)));
        QVariant v;
        rw->ReadValue(d.get(), QStringLiteral("V9"), v, {});
        return v;
    };
    // An optional number starts at 0, while a required one starts empty. Currency starts empty
    // even when it is optional, and yes/no starts at false.
    EXPECT_EQ(read("d-number"), QVariant(0));
    EXPECT_EQ(read("d-required-number"), QVariant(QString()));
    EXPECT_EQ(read("d-currency"), QVariant(QString()));
    EXPECT_EQ(read("d-yesno"), QVariant(false));
    // Where a default exists it replaces the type's empty value: the stored text becomes 29
    // February 2024.
    EXPECT_EQ(read("d-date").value<TDateTime>().Value(), EncodeDate(2024, 2, 29).Value());
    EXPECT_EQ(read("d-string"), QVariant(QStringLiteral("none")));
}

TEST_F(AttributeValueTest, TheEmptyTextDeletesARowAndCreatesNone)
{
    StoreDefinition(QStringLiteral("e-1"), QStringLiteral("Colour"), 1, false, QStringLiteral("VEHICLE"));
    StoreDefinition(QStringLiteral("e-2"), QStringLiteral("Trim"), 1, false, QStringLiteral("VEHICLE"));
    // Only e-1 gets a row, so the loop below covers both cases: e-1 has something to delete, e-2
    // has nothing.
    StoreValue(QStringLiteral("e-1"), QStringLiteral("V1"), QStringLiteral("VEHICLE"), QStringLiteral("Red"));
    std::unique_ptr<TAttributeDefinition> d = Definitions(QStringLiteral("VEHICLE"));
    std::unique_ptr<TAttributeValueReadWriter> rw = AttributeManager()->NewValueReadWriter();
    for (const char* key : {"e-1", "e-2"}) {
        ASSERT_TRUE(d->Locate(QStringLiteral("ATTRIBUTE_DEFINITION_ID"), QLatin1String(key)));
        rw->WriteValue(d.get(), QStringLiteral("V1"), QString(), {});
    }
    rw->ApplyUpdates();
    // The count covers the whole table, so 0 proves both that the "Red" row went and that no empty
    // row was added for e-2.
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM ATTRIBUTE_VALUES")), 0);
}

// A definition without a sub type applies to each record of its entity type; one with a sub type
// applies only where the id matches. For C this gives s-all and s-c, but neither s-p nor the
// vehicle's s-v.
TEST_F(AttributeValueTest, SubTypedDefinitionsLoadForTheirRecordsOnly)
{
    StoreDefinition(QStringLiteral("s-all"), QStringLiteral("Source"), 1, false, QStringLiteral("CLIENT"));
    StoreDefinition(QStringLiteral("s-c"), QStringLiteral("Employees"), 3, false, QStringLiteral("CLIENT"), {},
                    QStringLiteral("CLIENT_TYPE"), QStringLiteral("C"));
    StoreDefinition(QStringLiteral("s-p"), QStringLiteral("Born"), 9, false, QStringLiteral("CLIENT"), {},
                    QStringLiteral("CLIENT_TYPE"), QStringLiteral("P"));
    StoreDefinition(QStringLiteral("s-v"), QStringLiteral("Seats"), 3, false, QStringLiteral("VEHICLE"));
    const struct
    {
        QString SubTypeID;
        QStringList Keys;
    } cases[] = {{QStringLiteral("C"), {"s-all", "s-c"}}, {QStringLiteral("P"), {"s-all", "s-p"}}};
    for (const auto& c : cases) {
        std::unique_ptr<TAttributeDefinition> d = AttributeManager()->NewAttributeDefinition();
        // The two lists are paired by position: the first id belongs to the first sub type name.
        d->LoadByEntityTypeAndSubTypes(QStringLiteral("CLIENT"), {QStringLiteral("CLIENT_TYPE")}, {c.SubTypeID}, true);
        QStringList keys;
        for (d->First(); !d->Eof(); d->Next())
            keys << d->GetPkey();
        // Sorted because the test is about which definitions load, not about their order.
        keys.sort();
        EXPECT_EQ(keys, c.Keys) << c.SubTypeID.toStdString();
    }
    // A quote in a sub type id is a literal, not SQL.
    std::unique_ptr<TAttributeDefinition> d = AttributeManager()->NewAttributeDefinition();
    d->LoadByEntityTypeAndSubTypes(QStringLiteral("CLIENT"), {QStringLiteral("CLIENT_TYPE")},
                                   {QStringLiteral("C') OR ('1' = '1")}, true);
    // No definition has this odd id, so just s-all remains. Had the text been taken as part of the
    // condition, the sub typed client definitions would have matched as well.
    EXPECT_EQ(d->GetDataset()->RecordCount(), 1);
}

TEST_F(AttributeValueTest, SubTypeArraysOfDifferentLengthsRaiseBeforeAnyQuery)
{
    std::unique_ptr<TAttributeDefinition> d = AttributeManager()->NewAttributeDefinition();
    try {
        // Two sub type names against one id leave the second name without a partner, so the call
        // is refused instead of loading with part of the filter.
        d->LoadByEntityTypeAndSubTypes(QStringLiteral("VEHICLE"),
                                       {QStringLiteral("VEHICLE_MODEL"), QStringLiteral("VEHICLE_CATEGORY_TYPE")},
                                       {QStringLiteral("Transit LWB")}, true);
        FAIL() << "no exception";
    } catch (const EAttributeManager& e) {
        // The check looks for the text inside the message, so the message may carry more around
        // it.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("EntitySubTypeArray Count <> AEntitySubTypeIDArray Count")));
    }
    // The dataset was never opened, which shows that the lengths are checked before anything is
    // loaded.
    EXPECT_FALSE(d->IsActive());
}

TEST_F(AttributeValueTest, DeletingAGroupWithChildrenIsRefusedAndAnAttributesValuesGoWithItsSave)
{
    StoreDefinition(QStringLiteral("g-1"), QStringLiteral("Marketing"), 0, true, QStringLiteral("CLIENT"));
    StoreDefinition(QStringLiteral("g-1-a"), QStringLiteral("Newsletter"), 5, false, QStringLiteral("CLIENT"),
                    QStringLiteral("g-1"));
    // Two values on the same attribute, so the save has to remove more than one row.
    StoreValue(QStringLiteral("g-1-a"), QStringLiteral("C1"), QStringLiteral("CLIENT"), QStringLiteral("True"));
    StoreValue(QStringLiteral("g-1-a"), QStringLiteral("C2"), QStringLiteral("CLIENT"), QStringLiteral("False"));
    std::unique_ptr<TAttributeDefinition> d = AttributeManager()->NewAttributeDefinition();
    d->LoadAllAttributeDefinitions();
    ASSERT_TRUE(d->Locate(QStringLiteral("ATTRIBUTE_DEFINITION_ID"), QStringLiteral("g-1")));
    try {
        d->Delete();
        FAIL() << "no exception";
    } catch (const EAttributeManager& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Unable to delete attribute group \"Marketing\", has dependent child attributes."));
    }
    // The refused deletion leaves both the group and its child in the loaded set.
    EXPECT_EQ(d->GetDataset()->RecordCount(), 2);

    ASSERT_TRUE(d->Locate(QStringLiteral("ATTRIBUTE_DEFINITION_ID"), QStringLiteral("g-1-a")));
    // Takes the record out of the loaded set only; the tables change at Save.
    d->Delete();
    // Nothing is stored before the save: the values go in the definition's transaction.
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM ATTRIBUTE_VALUES")), 2);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM ATTRIBUTE_DEFINITION")), 2);
    d->Save();
    // One Save removes the definition together with its two values, and leaves the group as the
    // one remaining definition.
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM ATTRIBUTE_VALUES")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM ATTRIBUTE_DEFINITION")), 1);
    // The group is now empty and goes.
    ASSERT_TRUE(d->Locate(QStringLiteral("ATTRIBUTE_DEFINITION_ID"), QStringLiteral("g-1")));
    // The same call that was refused above now succeeds, because the child has gone from the
    // loaded set and from the table.
    d->Delete();
    d->Save();
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM ATTRIBUTE_DEFINITION")), 0);
}

TEST_F(AttributeValueTest, InternalSystemAttributesReadAndWriteTheRecordsOwnFields)
{
    // The last argument names the internal field. The stored data type is 0 here, since the real
    // type is taken from the registry.
    StoreDefinition(QStringLiteral("i-miles"), QStringLiteral("Mileage"), 0, false, QStringLiteral("VEHICLE"), {}, {},
                    {}, {}, false, false, false, QStringLiteral("MILEAGE"));
    StoreDefinition(QStringLiteral("i-pool"), QStringLiteral("Pool"), 0, false, QStringLiteral("VEHICLE"), {}, {}, {},
                    {}, false, false, false, QStringLiteral("POOL_HIRE"));
    StoreDefinition(QStringLiteral("i-client"), QStringLiteral("Odd"), 0, false, QStringLiteral("CLIENT"), {}, {}, {},
                    {}, false, false, false, QStringLiteral("MILEAGE"));
    // Each table stands in for a record's dataset: `stats` holds the mileage field, while
    // `vehicle` and `closed` both hold the pool field.
    TkbmMemTable stats, vehicle, closed;
    stats.FieldDefs().Add(QStringLiteral("Miles to Date"), ftInteger);
    stats.Open();
    stats.AppendRecord({12345});
    for (TkbmMemTable* t : {&vehicle, &closed}) {
        t->FieldDefs().Add(QStringLiteral("Pool Car"), ftSmallint);
        t->Open();
        t->AppendRecord({0});
    }
    // It keeps its "Pool Car" field definition but is no longer open, so having it in the list
    // must not disturb the reads and writes below.
    closed.Close();
    const QList<TDataSet*> datasets{&stats, &vehicle, &closed};

    std::unique_ptr<TAttributeDefinition> d = Definitions(QStringLiteral("VEHICLE"));
    std::unique_ptr<TAttributeValueReadWriter> rw = AttributeManager()->NewValueReadWriter();
    ASSERT_TRUE(d->Locate(QStringLiteral("ATTRIBUTE_DEFINITION_ID"), QStringLiteral("i-miles")));
    // Stored as 0, yet reported as 3: the type comes from the registration of MILEAGE for
    // vehicles.
    EXPECT_EQ(d->GetDataType(), 3);
    QVariant miles;
    rw->ReadValue(d.get(), QStringLiteral("DEMO1"), miles, datasets);
    // The value is the one in the "Miles to Date" field; the entity id has no row in the values
    // table to supply it.
    EXPECT_EQ(miles.toInt(), 12345);

    ASSERT_TRUE(d->Locate(QStringLiteral("ATTRIBUTE_DEFINITION_ID"), QStringLiteral("i-pool")));
    // Texts in any case and real booleans are accepted, and true becomes -1 in the smallint field.
    // The entries alternate between true and false, starting from a field that holds 0, so a write
    // that did nothing would be noticed at each step.
    const struct
    {
        QVariant Written;
        int Stored;
    } writes[] = {{QStringLiteral("True"), -1}, {QStringLiteral("False"), 0}, {true, -1},
                  {QStringLiteral("false"), 0}, {QStringLiteral("TRUE"), -1}, {QStringLiteral("FALSE"), 0},
                  {QStringLiteral("true"), -1}};
    for (const auto& w : writes) {
        EXPECT_TRUE(rw->WriteValue(d.get(), QStringLiteral("DEMO1"), w.Written, datasets));
        EXPECT_EQ(vehicle.FieldByName(QStringLiteral("Pool Car"))->AsInteger(), w.Stored);
    }
    // With no dataset that has the pool field, the write reports false instead of raising.
    EXPECT_FALSE(rw->WriteValue(d.get(), QStringLiteral("DEMO1"), QStringLiteral("True"), {&stats}));
    rw->ApplyUpdates();
    // Internal values went straight into the record's field, so even after ApplyUpdates the values
    // table stays empty.
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM ATTRIBUTE_VALUES")), 0);

    // Registered for vehicles only: a client definition naming it has no type.
    std::unique_ptr<TAttributeDefinition> c = Definitions(QStringLiteral("CLIENT"));
    // Guards the calls below, which use the current record. This test stores one client
    // definition, so no Locate is needed after loading.
    ASSERT_FALSE(c->IsEmpty());
    EXPECT_FALSE(AttributeManager()->IsInternalSystemAttribute(c.get()));
    QVariant v;
    try {
        // The read raises instead of giving a start value, because without a registration neither
        // the field nor the type is known.
        rw->ReadValue(c.get(), QStringLiteral("C1"), v, {});
        FAIL() << "no exception";
    } catch (const EAttributeManager& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unable to write internal system field \"MILEAGE\" for attribute "
                                              "\"i-client\", field not found in registry."));
    }
}

// Uses a registry of its own, so the registrations made here do not touch the one the attribute
// manager works with.
TEST_F(AttributeValueTest, AnInternalAttributePairRegistersOnce)
{
    TInternalSystemAttributeRegistry registry;
    registry.Register(QStringLiteral("MILEAGE"), QStringLiteral("Mileage"), QStringLiteral("Miles to Date"), 3,
                      QStringLiteral("VEHICLE"));
    try {
        // Name and entity type together form the key; the different caption and field do not make
        // this a new entry.
        registry.Register(QStringLiteral("MILEAGE"), QStringLiteral("Again"), QStringLiteral("x"), 3,
                          QStringLiteral("VEHICLE"));
        FAIL() << "no exception";
    } catch (const EqmRegistry& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Attribute \"MILEAGE\" for Entity Type \"VEHICLE\" already Registered"));
    }
    // The same name is accepted for another entity type, and it may point to a different field
    // there.
    registry.Register(QStringLiteral("MILEAGE"), QStringLiteral("Mileage"), QStringLiteral("Miles"), 3,
                      QStringLiteral("CLIENT"));
    // Two entries, so the refused registration left nothing behind; the caption checked next is
    // still "Mileage" and not "Again".
    EXPECT_EQ(registry.GetCount(), 2);
    EXPECT_EQ(registry.Find(QStringLiteral("MILEAGE"), QStringLiteral("VEHICLE"))->Caption, QStringLiteral("Mileage"));
    // Names are matched by exact case, and an unknown pair gives nullptr, so callers have to test
    // the result before using it.
    EXPECT_EQ(registry.Find(QStringLiteral("mileage"), QStringLiteral("VEHICLE")), nullptr);
}

} // namespace
