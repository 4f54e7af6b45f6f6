#pragma once

#include "Common/qmBusinessComponent.h"

class TMWClientQuery;
class TQuorvelDataProvider;

// The base of the program's domain business objects: bound to the data layer's named
// queries and identified by a text key.
class TQuorvelBusinessObject : public TqmBusinessComponent
{
    Q_OBJECT
public:
    using TqmBusinessComponent::TqmBusinessComponent;

    QVariant GetKeyValue() override { return GetPkey(); }
    virtual QString GetKeyFieldName() { return QString(); }
    virtual QString GetPkey();
    virtual void SetPkey(const QString& AValue);
    virtual TMWClientQuery* GetQuery();

    TQuorvelDataProvider* GetDataProvider();
    void LoadFromVariant(const QVariant& AValue);
    // A new lower-case GUID text of 36 characters.
    static void GeneratePkey(QString& AKey);

protected:
    TqmDBDataProvider* CreateDataProvider() override;
};

class TQuorvelBusinessObjectManager : public TqmBusinessComponentManager
{
    Q_OBJECT
public:
    explicit TQuorvelBusinessObjectManager(TComponent* AOwner = nullptr)
        : TqmBusinessComponentManager(AOwner, staticMetaObject)
    {}

    TqmBusinessComponent* CreateBusinessComponent() override { return CreateBusinessObject(); }
    // EQuorvelBusinessObjectManager "Not implemented!" unless a manager makes its objects.
    virtual TQuorvelBusinessObject* CreateBusinessObject();

protected:
    TQuorvelBusinessObjectManager(TComponent* AOwner, const QMetaObject& AClass)
        : TqmBusinessComponentManager(AOwner, AClass)
    {}
    TQuorvelBusinessObjectManager(TComponent* AOwner, const QMetaObject& AClass, TRaiseSingletonViolation ARaise)
        : TqmBusinessComponentManager(AOwner, AClass, ARaise)
    {}
};
