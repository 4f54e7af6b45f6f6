#pragma once

#include "Common/qmClasses.h"
#include "Common/qmComponentManager.h"
#include "vcl/DateTime.h"

#include <QVariant>

class TDataSet;
class TqmDBDataProvider;

// A record-like facade over the current dataset of its data provider: navigation, typed
// field access and a save cycle with hooks. The provider is made on first use by
// CreateDataProvider and freed with the component.
class TqmBusinessComponent : public TQmComponent
{
    Q_OBJECT
public:
    explicit TqmBusinessComponent(TqmBusinessComponent* AParent = nullptr, TComponent* AOwner = nullptr);
    ~TqmBusinessComponent() override;

    TqmBusinessComponent* Parent() const { return m_parent; }
    // EqmBusinessComponent when the class makes no provider.
    TqmDBDataProvider* DataProvider();

    virtual QVariant GetKeyValue() { return QString(); }
    virtual TDataSet* GetDataset();
    virtual bool IsEmpty();
    virtual void DuplicateRecord();

    void First() { DoFirst(); }
    void Next() { DoNext(); }
    void Prior() { DoPrior(); }
    void Last() { DoLast(); }
    void Post() { DoPost(); }
    void Delete() { DoDelete(); }
    void DeleteAll() { DoDeleteAll(); }
    void Cancel() { DoCancel(); }
    void Edit() { DoEdit(); }
    // DoAppend, then DoAfterAppend on the new record.
    void Append();
    // DoBeforeSave, DoApplyUpdates, and DoAfterSave when ARunAfterSave.
    void Save(bool ARunAfterSave = true);

    bool Eof();
    bool Bof();
    bool IsActive();
    bool IsModified(TDataSet* ADataSet = nullptr);
    bool Locate(const QString& AFieldNames, const QVariant& AValues, TDataSet* ADataSet = nullptr);

    bool FieldExists(const QString& AName, TDataSet* ADataSet = nullptr);
    QVariant GetFieldValue(const QString& AName, TDataSet* ADataSet = nullptr);
    QString GetFieldAsString(const QString& AName, TDataSet* ADataSet = nullptr);
    double GetFieldAsFloat(const QString& AName, TDataSet* ADataSet = nullptr);
    TDateTime GetFieldAsDateTime(const QString& AName, TDataSet* ADataSet = nullptr);
    int GetFieldAsInteger(const QString& AName, TDataSet* ADataSet = nullptr);
    bool GetFieldAsBoolean(const QString& AName, TDataSet* ADataSet = nullptr);
    void SetFieldValue(const QString& AName, const QVariant& AValue, TDataSet* ADataSet = nullptr);
    // With ANullIfEmpty an empty text is stored as Null.
    void SetFieldAsString(const QString& AName, const QString& AValue, TDataSet* ADataSet = nullptr,
                          bool ANullIfEmpty = false);
    // EqmBusinessComponent "Pkey value "%s" is invalid" unless the text has 36 or 38
    // characters; the field is then left untouched.
    void SetFieldAsPkey(const QString& AName, const QString& AValue, TDataSet* ADataSet = nullptr);

protected:
    virtual TqmDBDataProvider* CreateDataProvider() { return nullptr; }
    virtual void DoFirst();
    virtual void DoNext();
    virtual void DoPrior();
    virtual void DoLast();
    virtual void DoPost();
    virtual void DoDelete();
    virtual void DoDeleteAll();
    virtual void DoAppend();
    virtual void DoBeforeSave() {}
    virtual void DoApplyUpdates();
    void DoUnimplementedOperation();
    virtual void DoAfterSave() {}
    virtual void DoCancel();
    virtual void DoEdit();
    virtual void DoAfterAppend() {}

private:
    TqmBusinessComponent* m_parent;
    TqmDBDataProvider* m_dataProvider = nullptr;
};

// The manager singleton of a business component class: makes its components.
class TqmBusinessComponentManager : public TQmComponentManager
{
    Q_OBJECT
public:
    explicit TqmBusinessComponentManager(TComponent* AOwner = nullptr) : TQmComponentManager(AOwner, staticMetaObject)
    {}

    virtual TqmBusinessComponent* CreateBusinessComponent() = 0;

protected:
    TqmBusinessComponentManager(TComponent* AOwner, const QMetaObject& AClass) : TQmComponentManager(AOwner, AClass) {}
    // A manager family that raises its singleton violation as its own exception.
    TqmBusinessComponentManager(TComponent* AOwner, const QMetaObject& AClass, TRaiseSingletonViolation ARaise)
        : TQmComponentManager(AOwner, AClass, ARaise)
    {}
};
