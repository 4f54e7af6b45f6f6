/*
 * Passes navigation, field access and editing on to a data provider that the subclass supplies.
 * Calls reach it through DataProvider(), which makes it on first use, so even a plain query such
 * as IsEmpty can create it or raise. Public methods such as First and Post go through virtual Do
 * methods, which a subclass overrides to change a step, while Append and Save add hooks around
 * theirs.
 */
#include "Common/qmBusinessComponent.h"

#include "Common/qmDataProvider.h"
#include "memtable/DataSet.h"
#include "vcl/Variants.h"

// AParent is only remembered; AOwner is what the base class receives.
TqmBusinessComponent::TqmBusinessComponent(TqmBusinessComponent* AParent, TComponent* AOwner)
    : TQmComponent(AOwner), m_parent(AParent)
{}

TqmBusinessComponent::~TqmBusinessComponent()
{
    // Still null when the component was never used, which delete accepts. A subclass must not free
    // the provider itself.
    delete m_dataProvider;
}

TqmDBDataProvider* TqmBusinessComponent::DataProvider()
{
    // Made on first use: a constructor cannot reach the subclass's CreateDataProvider.
    if (!m_dataProvider) {
        // The component takes ownership, so CreateDataProvider must return an object nobody else
        // frees. After a null result the pointer stays null and the next call tries again.
        m_dataProvider = CreateDataProvider();
        if (!m_dataProvider)
            throw EqmBusinessComponent(QStringLiteral("%1 has no data provider").arg(ClassName()));
    }
    return m_dataProvider;
}

TDataSet* TqmBusinessComponent::GetDataset()
{
    return DataProvider()->CurrentDataset();
}
bool TqmBusinessComponent::IsEmpty()
{
    return DataProvider()->IsEmpty();
}
void TqmBusinessComponent::DuplicateRecord()
{
    DataProvider()->DuplicateRecord();
}

void TqmBusinessComponent::Append()
{
    // The hook runs second so that it finds the new record in place, for instance to fill in
    // starting values.
    DoAppend();
    DoAfterAppend();
}

void TqmBusinessComponent::Save(bool ARunAfterSave)
{
    // An exception stops the cycle: one from DoBeforeSave keeps the updates from being applied,
    // one from DoApplyUpdates keeps DoAfterSave from running.
    DoBeforeSave();
    DoApplyUpdates();
    if (ARunAfterSave)
        DoAfterSave();
}

bool TqmBusinessComponent::Eof()
{
    return DataProvider()->Eof();
}
bool TqmBusinessComponent::Bof()
{
    return DataProvider()->Bof();
}
bool TqmBusinessComponent::IsActive()
{
    return DataProvider()->Connected();
}
bool TqmBusinessComponent::IsModified(TDataSet* ADataSet)
{
    // ADataSet is passed on as it is, null included; the provider settles which dataset that
    // means. The field methods below do the same.
    return DataProvider()->IsModified(ADataSet);
}

bool TqmBusinessComponent::Locate(const QString& AFieldNames, const QVariant& AValues, TDataSet* ADataSet)
{
    return DataProvider()->LocateIn(AFieldNames, AValues, ADataSet);
}

bool TqmBusinessComponent::FieldExists(const QString& AName, TDataSet* ADataSet)
{
    return DataProvider()->FieldExists(AName, ADataSet);
}

QVariant TqmBusinessComponent::GetFieldValue(const QString& AName, TDataSet* ADataSet)
{
    return DataProvider()->GetFieldValue(AName, ADataSet);
}

QString TqmBusinessComponent::GetFieldAsString(const QString& AName, TDataSet* ADataSet)
{
    return DataProvider()->GetFieldAsString(AName, ADataSet);
}

double TqmBusinessComponent::GetFieldAsFloat(const QString& AName, TDataSet* ADataSet)
{
    return DataProvider()->GetFieldAsFloat(AName, ADataSet);
}

TDateTime TqmBusinessComponent::GetFieldAsDateTime(const QString& AName, TDataSet* ADataSet)
{
    return DataProvider()->GetFieldAsDateTime(AName, ADataSet);
}

int TqmBusinessComponent::GetFieldAsInteger(const QString& AName, TDataSet* ADataSet)
{
    return DataProvider()->GetFieldAsInteger(AName, ADataSet);
}

bool TqmBusinessComponent::GetFieldAsBoolean(const QString& AName, TDataSet* ADataSet)
{
    return DataProvider()->GetFieldAsBoolean(AName, ADataSet);
}

void TqmBusinessComponent::SetFieldValue(const QString& AName, const QVariant& AValue, TDataSet* ADataSet)
{
    DataProvider()->SetFieldValue(AName, AValue, ADataSet);
}

void TqmBusinessComponent::SetFieldAsString(const QString& AName, const QString& AValue, TDataSet* ADataSet,
                                            bool ANullIfEmpty)
{
    // Without the flag an empty text is stored as an empty string, not as Null.
    if (ANullIfEmpty && AValue.isEmpty())
        SetFieldValue(AName, Null(), ADataSet);
    else
        SetFieldValue(AName, AValue, ADataSet);
}

void TqmBusinessComponent::SetFieldAsPkey(const QString& AName, const QString& AValue, TDataSet* ADataSet)
{
    // Only the length is tested, not the characters. An empty text raises too, so a key cannot be
    // cleared this way.
    if (AValue.length() != 36 && AValue.length() != 38)
        throw EqmBusinessComponent(QStringLiteral("Pkey value \"%1\" is invalid").arg(AValue));
    SetFieldValue(AName, AValue, ADataSet);
}

void TqmBusinessComponent::DoFirst()
{
    DataProvider()->First();
}
void TqmBusinessComponent::DoNext()
{
    DataProvider()->Next();
}
void TqmBusinessComponent::DoPrior()
{
    DataProvider()->Prior();
}
void TqmBusinessComponent::DoLast()
{
    DataProvider()->Last();
}
void TqmBusinessComponent::DoPost()
{
    DataProvider()->Post();
}
void TqmBusinessComponent::DoDelete()
{
    DataProvider()->Delete();
}
void TqmBusinessComponent::DoDeleteAll()
{
    DataProvider()->DeleteAll();
}
void TqmBusinessComponent::DoAppend()
{
    DataProvider()->Append();
}
void TqmBusinessComponent::DoApplyUpdates()
{
    DataProvider()->ApplyUpdates();
}
// Not virtual and without a public counterpart, so only the class and its subclasses can call it.
void TqmBusinessComponent::DoUnimplementedOperation()
{
    DataProvider()->UnimplementedOperation();
}
void TqmBusinessComponent::DoCancel()
{
    DataProvider()->Cancel();
}
void TqmBusinessComponent::DoEdit()
{
    DataProvider()->Edit();
}
