#pragma once

#include "Common/qmClasses.h"

#include <QList>

class TDataSet;

// A real field of a record that attribute definitions may stand for (INTERNAL_FIELD = Name).
class TInternalSystemAttributeRegistration : public TqmRegistration
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TInternalSystemAttributeRegistration(TComponent* AOwner = nullptr) : TqmRegistration(AOwner) {}

    QString Caption;
    QString FieldName;
    quint8 DataType = 0;
    QString EntityType;
};

// The usable fields, keyed by the pair (Name, EntityType), in the order of registration.
class TInternalSystemAttributeRegistry : public TQmRegistry
{
    Q_OBJECT
public:
    explicit TInternalSystemAttributeRegistry(TComponent* AOwner = nullptr);

    // EqmRegistry "Attribute "%s" for Entity Type "%s" already Registered" for a known pair.
    TInternalSystemAttributeRegistration* Register(const QString& AName, const QString& ACaption,
                                                   const QString& AFieldName, quint8 ADataType,
                                                   const QString& AEntityType);
    // Exact, case-sensitive comparison of both; nullptr when there is none.
    TInternalSystemAttributeRegistration* Find(const QString& AName, const QString& AEntityType) const;
    bool IsRegistered(const QString& AName, const QString& AEntityType) const;
    // The registrations of one entity type, in registration order.
    QList<TInternalSystemAttributeRegistration*> ForEntityType(const QString& AEntityType) const;
};

// Reads and writes the field of a registration in a record's own datasets.
class TInternalSystemAttributeFiler : public TQmComponent
{
    Q_OBJECT
public:
    explicit TInternalSystemAttributeFiler(TInternalSystemAttributeRegistry* ARegistry, TComponent* AOwner = nullptr)
        : TQmComponent(AOwner), m_registry(ARegistry)
    {}

    // The value of the last open dataset that has the field; AValue stays as it was when none has.
    void ReadField(const QString& AName, const QString& AEntityType, QVariant& AValue,
                   const QList<TDataSet*>& ADataSets);
    // Writes the value into every open dataset that has the field; true when one took it.
    bool WriteField(const QString& AName, const QString& AEntityType, const QVariant& AValue,
                    const QList<TDataSet*>& ADataSets);

private:
    TInternalSystemAttributeRegistry* m_registry;
};
