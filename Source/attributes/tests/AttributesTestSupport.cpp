/*
 * Seeds the attribute and list tables for the tests by sending plain SQL text. SetUp lets the base
 * fixture prepare itself, then empties the five tables, so a test sees only the rows it stores
 * itself. The Store helpers turn their arguments into SQL literals with Literal and Bool and
 * insert straight away, so rows must be stored before a record under test loads them.
 */
#include "AttributesTestSupport.h"

#include "AppServer/ServerDatabase.h"

namespace {

// A null text becomes NULL, but an empty text that is not null becomes ''. Quotes are doubled, so
// O'Neil is written as 'O''Neil'.
QString Literal(const QString& AText)
{
    return AText.isNull() ? QStringLiteral("NULL")
                          : u'\'' + QString(AText).replace(u'\'', QStringLiteral("''")) + u'\'';
}

// True is -1 because LoadSearchableByEntityType compares the flag columns with exactly that value.
QString Bool(bool AValue)
{
    return AValue ? QStringLiteral("-1") : QStringLiteral("0");
}

} // namespace

void AttributeServerTest::SetUp()
{
    ClientServerTest::SetUp();
    // A skip raised in the base SetUp only leaves that function, so it is checked here before any
    // SQL is sent.
    if (IsSkipped())
        return;
    for (const char* table : {"ATTRIBUTE_DEFINITION", "ATTRIBUTE_VALUES", "LISTS", "LIST_ITEMS", "LIST_ASSIGNMENT"})
        Sql(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
}

void AttributeServerTest::StoreDefinition(const QString& AKey, const QString& AName, int AType, bool AGroup,
                                          const QString& AEntityType, const QString& AParent, const QString& ASubType,
                                          const QString& ASubTypeID, const QString& ADefault, bool AMandatory,
                                          bool ASearchable, bool AMultiSelect, const QString& AInternalField)
{
    // Counts on across calls and tests, so later definitions get a higher GROUP_INDEX.
    static int index = 0;
    // Literal would store an empty text as '', which the "is NULL" conditions on the sub type
    // columns do not match.
    auto nullIfEmpty = [](const QString& s) { return s.isEmpty() ? QString() : s; };
    // The first arg call fills %1 to %9 and the second the remaining %10 to %14, so the values
    // must keep the order of the columns.
    Sql(QStringLiteral(
            "INSERT INTO ATTRIBUTE_DEFINITION (ATTRIBUTE_DEFINITION_ID, ATTRIBUTE_NAME, ATTRIBUTE_DATA_TYPE, "
            "ATTRIBUTE_GROUP, PARENT_GROUP_ID, GROUP_INDEX, DEFAULT_VALUE, MANDATORY, SEARCHABLE, "
            "MULTI_SELECT, INTERNAL_FIELD, ENTITY_TYPE, ENTITY_SUB_TYPE, ENTITY_SUB_TYPE_ID) VALUES "
            "(%1, %2, %3, %4, %5, %6, %7, %8, %9, %10, %11, %12, %13, %14)")
            .arg(Literal(AKey), Literal(AName), AType ? QString::number(AType) : QStringLiteral("NULL"), Bool(AGroup),
                 Literal(nullIfEmpty(AParent)), QString::number(++index), Literal(nullIfEmpty(ADefault)),
                 Bool(AMandatory), Bool(ASearchable))
            .arg(Bool(AMultiSelect), Literal(nullIfEmpty(AInternalField)), Literal(AEntityType),
                 Literal(nullIfEmpty(ASubType)), Literal(nullIfEmpty(ASubTypeID))));
}

void AttributeServerTest::StoreValue(const QString& ADefinition, const QString& AEntityID, const QString& AEntityType,
                                     const QString& AValue)
{
    // Never reset, so each stored value gets a key of its own: value-1, value-2 and so on.
    static int key = 0;
    Sql(QStringLiteral("INSERT INTO ATTRIBUTE_VALUES (ATTRIBUTE_VALUE_ID, ATTRIBUTE_DEFINITION_ID, ENTITY_ID, "
                       "ENTITY_TYPE, ATTRIBUTE_VALUE) VALUES ('value-%1', %2, %3, %4, %5)")
            .arg(QString::number(++key), Literal(ADefinition), Literal(AEntityID), Literal(AEntityType),
                 Literal(AValue)));
}

void AttributeServerTest::StoreList(const QString& AListID, const QString& AName, const QStringList& AItems,
                                    const QString& AAttributeID)
{
    Sql(QStringLiteral("INSERT INTO LISTS (LIST_ID, LIST_NAME) VALUES (%1, %2)").arg(Literal(AListID), Literal(AName)));
    // The position serves as both order and key suffix: the items of L1 get the keys L1-0, L1-1,
    // L1-2 and the orders 0, 1, 2.
    for (int i = 0; i < AItems.size(); ++i)
        Sql(QStringLiteral("INSERT INTO LIST_ITEMS (LIST_ITEM_ID, LIST_ID, LIST_ITEM_VALUE, LIST_ORDER) VALUES "
                           "(%1, %2, %3, %4)")
                .arg(Literal(AListID + u'-' + QString::number(i)), Literal(AListID), Literal(AItems[i]),
                     QString::number(i)));
    if (!AAttributeID.isEmpty())
        Sql(QStringLiteral("INSERT INTO LIST_ASSIGNMENT (LIST_ASSIGMENT_ID, LIST_ID, RELATED_ITEM_ID, "
                           "RELATED_ITEM_TYPE) VALUES (%1, %2, %3, 'ATTRIBUTE')")
                .arg(Literal(AListID + QStringLiteral("-assign")), Literal(AListID), Literal(AAttributeID)));
}
