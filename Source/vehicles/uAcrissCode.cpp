/*
 * Loads the mapped ACRISS codes through the data provider and answers questions about the loaded
 * rows. LoadMappedAcrissCodes comes first: HasSiteAvailability and ValidateAges walk the object's
 * current dataset and run no query of their own. A missing or closed dataset is not an error
 * there, it just ends the check early. The lookup of availability types is separate, an in-memory
 * table that needs no load.
 */
#include "uAcrissCode.h"

#include "Common/qmExceptions.h"
#include "Common/qmUtils.h"
#include "Common/uQuorvelDataProvider.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"

#include <QScopeGuard>

TKTNAcrissCode::~TKTNAcrissCode()
{
    delete m_availabilityTypes;
}

void TKTNAcrissCode::LoadMappedAcrissCodes()
{
    try {
        TDataSet* query =
            GetDataProvider()->SelectDataset(QStringLiteral("TAcrissCode.LoadMappedAcrissCodes"), QString(), false);
        GetDataProvider()->OpenWithParams(query, {});
    } catch (const std::exception& e) {
        throw EQuorvelBusinessObject(QStringLiteral("Unable to load Acriss Codes: %1").arg(ExceptionMessage(e)));
    }
}

TkbmMemTable* TKTNAcrissCode::GetAvailabilityTypes()
{
    // Later calls return the same table, so callers must not delete it.
    if (!m_availabilityTypes) {
        auto* table = new TkbmMemTable();
        table->FieldDefs().Add(QStringLiteral("ID"), ftInteger);
        table->FieldDefs().Add(QStringLiteral("VALUE"), ftString, 20);
        table->Open();
        table->AppendRecord({1, QStringLiteral("Fleet")});
        table->AppendRecord({2, QStringLiteral("Site")});
        m_availabilityTypes = table;
    }
    return m_availabilityTypes;
}

bool TKTNAcrissCode::HasSiteAvailability()
{
    TDataSet* codes = GetDataset();
    if (!codes || !codes->Active())
        return false;
    // The scan moves the dataset's own cursor, so the record number is taken before First() and
    // put back on both ways out, the early return included.
    const auto restore = qScopeGuard([codes, mark = codes->RecNo()] { codes->SetRecNo(mark); });
    for (codes->First(); !codes->Eof(); codes->Next())
        if (codes->FieldByName(QStringLiteral("AVAILABILITY_TYPE"))->AsInteger() == 2)
            return true;
    return false;
}

void TKTNAcrissCode::ValidateAges(TValidationResult& AResult)
{
    // Clearing the result first drops what an earlier check left; a closed or empty dataset
    // returns this fresh result.
    AResult = TValidationResult();
    TDataSet* codes = GetDataset();
    if (!codes || !codes->Active())
        return;
    for (codes->First(); !codes->Eof(); codes->Next()) {
        const int minimum = codes->FieldByName(QStringLiteral("HOI_MIN_AGE"))->AsInteger();
        const int young = codes->FieldByName(QStringLiteral("HOI_YOUNG_DRIVER_AGE"))->AsInteger();
        // An age of 0 counts as not filled in and is tested first: 0 and 25 give this message, 25
        // and 21 the next one, 21 and 25 pass.
        if (minimum == 0 || young == 0) {
            AResult = {false, QStringLiteral("Please ensure that all the ages have been filled in.")};
            return;
        }
        if (young < minimum) {
            AResult = {false, QStringLiteral("Please ensure that young driver age is greater than minimum age.")};
            return;
        }
    }
}

TAcrissCodesManager::TAcrissCodesManager(TComponent* AOwner) : TQuorvelBusinessObjectManager(AOwner, staticMetaObject)
{}

TAcrissCodesManager* TAcrissCodesManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TAcrissCodesManager>();
}
