/*
 * Supplies the frog list of a kind and writes the picked frog into a record. Choose gets its list
 * from List, which keeps a fetched list for later calls.
 */
#include "uVehicleFrogs.h"

#include "Source/catalogue/UfrmFrogList.h"
#include "Source/catalogue/uFrogList.h"
#include "Source/vehicleops/uWEXMobile.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "ui/Dialogs.h"

TVehicleFrogs::TVehicleFrogs(TFrogList* AExterior, TFrogList* AInterior)
    : Fetch([](const QString& AName) { return TWEXMobile::GetInstance()->GetFrogs(AName); }),
      m_lists{AExterior, AInterior}
{}

// Defined here, where TFrogList is complete; the header only declares it, and unique_ptr needs the
// full type to delete it.
TVehicleFrogs::~TVehicleFrogs() = default;

TFrogList* TVehicleFrogs::List(TKind AKind)
{
    // If Fetch throws, nothing is stored and the next call fetches again.
    if (!m_lists[AKind]) {
        // Pictures are fetched one at a time, as the picker rests on a frog.
        m_own[AKind] = std::make_unique<TFrogList>(
            Fetch(AKind == fkExterior ? QStringLiteral("EXTERIOR") : QStringLiteral("INTERIOR")), false);
        m_lists[AKind] = m_own[AKind].get();
    }
    return m_lists[AKind];
}

bool TVehicleFrogs::Choose(TKind AKind, TDataSet* ARecord, const QString& AField)
{
    QString id;
    if (TfrmFrogList::PickFrog(List(AKind), id) != mrOk || id.isEmpty())
        return false;
    // Picking the id already held leaves the record's state untouched.
    TField* field = ARecord->FieldByName(AField);
    if (field->AsString() == id)
        return false;
    if (ARecord->State() != dsEdit && ARecord->State() != dsInsert)
        ARecord->Edit();
    field->SetAsString(id);
    return true;
}
