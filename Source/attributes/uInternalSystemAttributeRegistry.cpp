/*
 * Records which real fields of an entity can act as attributes, and moves values between those
 * fields and a record's open datasets. Entries are identified by name and entity type together, so
 * one name may serve several entity types. The filer looks up the entry first and then uses its
 * FieldName, not the attribute name, to find the field in the datasets it is given.
 */
#include "Source/attributes/uInternalSystemAttributeRegistry.h"

#include "Common/qmExceptions.h"
#include "memtable/DataSet.h"

TInternalSystemAttributeRegistry::TInternalSystemAttributeRegistry(TComponent* AOwner)
    : TQmRegistry(AOwner, &TInternalSystemAttributeRegistration::staticMetaObject)
{}

TInternalSystemAttributeRegistration* TInternalSystemAttributeRegistry::Register(const QString& AName,
                                                                                 const QString& ACaption,
                                                                                 const QString& AFieldName,
                                                                                 quint8 ADataType,
                                                                                 const QString& AEntityType)
{
    // The check comes before anything is created, so a refused duplicate leaves the registry
    // unchanged.
    if (IsRegistered(AName, AEntityType))
        throw EqmRegistry(
            QStringLiteral("Attribute \"%1\" for Entity Type \"%2\" already Registered").arg(AName, AEntityType));
    auto* registration = qobject_cast<TInternalSystemAttributeRegistration*>(CreateRegistration());
    registration->SetName(AName);
    registration->SetRegistry(this);
    registration->Caption = ACaption;
    registration->FieldName = AFieldName;
    registration->DataType = ADataType;
    registration->EntityType = AEntityType;
    // The entry is added once its fields are filled. It is filed under the name alone, which is
    // why Find compares the entity type as well.
    AddRegistration(AName, registration);
    return registration;
}

TInternalSystemAttributeRegistration* TInternalSystemAttributeRegistry::Find(const QString& AName,
                                                                             const QString& AEntityType) const
{
    for (int i = 0; i < GetCount(); ++i) {
        // The cast relies on the registry holding entries of this one class, whose meta object the
        // constructor passes to the base.
        auto* r = static_cast<TInternalSystemAttributeRegistration*>(GetRegistration(i));
        if (r->Name() == AName && r->EntityType == AEntityType)
            return r;
    }
    return nullptr;
}

bool TInternalSystemAttributeRegistry::IsRegistered(const QString& AName, const QString& AEntityType) const
{
    return Find(AName, AEntityType) != nullptr;
}

QList<TInternalSystemAttributeRegistration*> TInternalSystemAttributeRegistry::ForEntityType(
    const QString& AEntityType) const
{
    // The list holds pointers to the registry's own entries, not copies; an unknown entity type
    // gives an empty list.
    QList<TInternalSystemAttributeRegistration*> found;
    for (int i = 0; i < GetCount(); ++i) {
        auto* r = static_cast<TInternalSystemAttributeRegistration*>(GetRegistration(i));
        if (r->EntityType == AEntityType)
            found << r;
    }
    return found;
}

void TInternalSystemAttributeFiler::ReadField(const QString& AName, const QString& AEntityType, QVariant& AValue,
                                              const QList<TDataSet*>& ADataSets)
{
    const TInternalSystemAttributeRegistration* r = m_registry->Find(AName, AEntityType);
    if (!r)
        return;
    // The loop does not stop at a match: if the first and third datasets both have the field, the
    // third one's value is returned. Null and closed datasets are skipped.
    for (TDataSet* ds : ADataSets)
        if (ds && ds->Active())
            if (TField* f = ds->FindField(r->FieldName))
                AValue = f->Value();
}

bool TInternalSystemAttributeFiler::WriteField(const QString& AName, const QString& AEntityType, const QVariant& AValue,
                                               const QList<TDataSet*>& ADataSets)
{
    const TInternalSystemAttributeRegistration* r = m_registry->Find(AName, AEntityType);
    if (!r)
        return false;
    bool written = false;
    // Unlike reading, where the last dataset wins, writing reaches each open dataset with the
    // field, so copies of the same field stay equal.
    for (TDataSet* ds : ADataSets) {
        if (!ds || !ds->Active())
            continue;
        TField* f = ds->FindField(r->FieldName);
        if (!f)
            continue;
        // A dataset already being edited or inserted keeps its state, so changes pending in that
        // row are posted together with this value.
        if (ds->State() != dsEdit && ds->State() != dsInsert)
            ds->Edit();
        f->SetValue(AValue);
        ds->Post();
        written = true;
    }
    // False means the pair is not registered or no open dataset has the field; WriteValue passes
    // this result on to its caller.
    return written;
}
