#pragma once

#include "Common/qmExceptions.h"
#include "vcl/Classes.h"
#include "vcl/DateTime.h"

#include <QMap>
#include <QPointer>
#include <QRecursiveMutex>
#include <QString>
#include <QVariant>
#include <QVariantList>

class TDataSet;

// The storage behind a business component or a configuration repository: keyed values,
// a cursor over records and named datasets. Every public operation but Open, Close and
// Locate first checks the connection: EqmDataProvider "Unable to perform operation,
// dataprovider not connected".
class TqmDataProvider : public TComponent
{
    Q_OBJECT
public:
    explicit TqmDataProvider(TComponent* AOwner = nullptr) : TComponent(AOwner) {}

    QString OpenedName() const { return m_openedName; }
    bool Connected() { return IsConnected(); }

    void CheckConnected();
    void ApplyUpdates();
    // EqmDataProvider "Not Implemented!".
    void UnimplementedOperation();
    void Open(const QString& AName);
    void Close();

    void WriteString(const QString& AName, const QString& AValue);
    void WriteFloat(const QString& AName, double AValue);
    void WriteInteger(const QString& AName, int AValue);
    void WriteDateTime(const QString& AName, TDateTime AValue);
    void WriteBool(const QString& AName, bool AValue);
    QString ReadString(const QString& AName, const QString& ADefault);
    double ReadFloat(const QString& AName, double ADefault);
    int ReadInteger(const QString& AName, int ADefault);
    TDateTime ReadDateTime(const QString& AName, TDateTime ADefault);
    bool ReadBool(const QString& AName, bool ADefault);

    virtual QVariant GetFieldValue(const QString& AName);
    virtual void DuplicateRecord() {}

protected:
    virtual bool IsConnected() = 0;
    virtual void DoApplyUpdates() = 0;
    virtual void DoOpen(const QString& AName) = 0;
    virtual void DoClose() = 0;
    virtual void DoWriteString(const QString& AName, const QString& AValue) = 0;
    virtual void DoWriteFloat(const QString& AName, double AValue) = 0;
    virtual void DoWriteInteger(const QString& AName, int AValue) = 0;
    virtual void DoWriteDateTime(const QString& AName, TDateTime AValue) = 0;
    virtual void DoWriteBool(const QString& AName, bool AValue) = 0;
    virtual QString DoReadString(const QString& AName, const QString& ADefault) = 0;
    virtual double DoReadFloat(const QString& AName, double ADefault) = 0;
    virtual int DoReadInteger(const QString& AName, int ADefault) = 0;
    virtual TDateTime DoReadDateTime(const QString& AName, TDateTime ADefault) = 0;
    virtual bool DoReadBool(const QString& AName, bool ADefault) = 0;

private:
    QString m_openedName;
};

// A provider with a cursor over records.
class TqmCursorDataProvider : public TqmDataProvider
{
    Q_OBJECT
public:
    using TqmDataProvider::TqmDataProvider;

    bool Eof();
    bool Bof();
    bool IsEmpty();
    void First();
    void Next();
    void Prior();
    void Last();
    void Append();
    void Delete();
    void DeleteAll();
    void Post();
    void Cancel();
    void Edit();
    // Not checked: the Post it runs first does the check.
    bool Locate(const QString& AFieldNames, const QVariant& AValues);

    // The unchecked cursor operations.
    virtual bool DoEof() = 0;
    virtual bool DoBof() = 0;
    virtual bool DoIsEmpty() = 0;
    virtual void DoFirst() = 0;
    virtual void DoNext() = 0;
    virtual void DoPrior() = 0;
    virtual void DoLast() = 0;
    virtual void DoAppend() = 0;
    virtual void DoDelete() = 0;
    virtual void DoDeleteAll() = 0;
    virtual void DoPost() = 0;
    virtual void DoCancel() = 0;
    virtual void DoEdit() = 0;
    virtual bool DoLocate(const QString& AFieldNames, const QVariant& AValues) = 0;
};

// A provider over datasets it owns, keyed by name (ignoring case); the current one is the
// one every cursor and field operation acts on. It starts with "DefaultDataset" current,
// made on first use.
class TqmDBDataProvider : public TqmCursorDataProvider
{
    Q_OBJECT
public:
    // The owner is ignored: whoever creates a provider frees it.
    explicit TqmDBDataProvider(TComponent* AOwner = nullptr);
    ~TqmDBDataProvider() override;

    TDataSet* CurrentDataset();
    // Makes "DefaultDataset" current again (made when missing) and returns it.
    TDataSet* SelectDefaultDataset();
    TDataSet* SelectDataset(const QString& AQueryName, const QString& ADatasetName, bool ARecreate);
    TDataSet* GetOrCreateDataset(const QString& AQueryName, const QString& ADatasetName, bool ARecreate);
    // Frees the dataset of the key; an unknown key does nothing. When it was the current
    // one, "DefaultDataset" becomes current again.
    void RemoveDataset(const QString& AKey);
    void FreeDatasets();
    int DatasetCount() const;

    // Typed access to a dataset, the current one when nullptr. A closed dataset reads as
    // Null (0, empty, false).
    QVariant GetFieldValue(const QString& AName) override;
    QVariant GetFieldValue(const QString& AName, TDataSet* ADataSet);
    QString GetFieldAsString(const QString& AName, TDataSet* ADataSet = nullptr);
    double GetFieldAsFloat(const QString& AName, TDataSet* ADataSet = nullptr);
    TDateTime GetFieldAsDateTime(const QString& AName, TDataSet* ADataSet = nullptr);
    int GetFieldAsInteger(const QString& AName, TDataSet* ADataSet = nullptr);
    bool GetFieldAsBoolean(const QString& AName, TDataSet* ADataSet = nullptr);
    // Enters edit mode unless editing or inserting, then assigns.
    void SetFieldValue(const QString& AName, const QVariant& AValue, TDataSet* ADataSet = nullptr);
    bool FieldExists(const QString& AName, TDataSet* ADataSet = nullptr);
    bool IsEditing(TDataSet* ADataSet = nullptr);
    bool LocateIn(const QString& AFieldNames, const QVariant& AValues, TDataSet* ADataSet = nullptr);
    bool IsModified(TDataSet* ADataSet = nullptr);

    void DuplicateRecord() override;

    virtual QVariant GetDBTrueValue() = 0;
    virtual bool OpenWithParams(TDataSet* ADataSet, const QVariantList& AParams) = 0;
    virtual void Lock() {}
    virtual void Unlock() {}

    bool DoEof() override;
    bool DoBof() override;
    bool DoIsEmpty() override;
    void DoFirst() override;
    void DoNext() override;
    void DoPrior() override;
    void DoLast() override;
    void DoAppend() override;
    void DoDelete() override;
    void DoDeleteAll() override;
    void DoPost() override;
    void DoCancel() override;
    void DoEdit() override;
    bool DoLocate(const QString& AFieldNames, const QVariant& AValues) override;

protected:
    virtual TDataSet* CreateDefaultDataset() { return nullptr; }
    virtual TDataSet* CreateDataset(const QString& AQueryName) { return nullptr; }
    virtual bool IsDatasetModified(TDataSet* ADataSet);
    virtual bool ReuseDatasets() { return true; }

    bool IsConnected() override;
    void DoOpen(const QString& AName) override;
    void DoClose() override;
    // The keyed writes assign the field of that name on the current dataset.
    void DoWriteString(const QString& AName, const QString& AValue) override;
    void DoWriteFloat(const QString& AName, double AValue) override;
    void DoWriteInteger(const QString& AName, int AValue) override;
    void DoWriteDateTime(const QString& AName, TDateTime AValue) override;
    void DoWriteBool(const QString& AName, bool AValue) override;
    // The keyed reads are the typed getters; the default is not used.
    QString DoReadString(const QString& AName, const QString& ADefault) override;
    double DoReadFloat(const QString& AName, double ADefault) override;
    int DoReadInteger(const QString& AName, int ADefault) override;
    TDateTime DoReadDateTime(const QString& AName, TDateTime ADefault) override;
    bool DoReadBool(const QString& AName, bool ADefault) override;

private:
    TDataSet* Target(TDataSet* ADataSet);
    bool InBrowse();

    QMap<QString, TDataSet*> m_datasets; // lower-case key -> owned dataset
    mutable QRecursiveMutex m_datasetsLock;
    QPointer<TDataSet> m_current;
};
