/*
 * The process-wide access to data: looks up named SQL texts in a catalogue, opens queries with
 * parameters and row limits, sends changed datasets back to the server and edits SQL texts. A
 * factory must be registered first; QuorvelDataLayer then builds the layer, opens the catalogue
 * and registers the data packages. To save, datasets with changes are gathered in an array, which
 * ResolveDatasetArray hands over as one transaction before it clears their pending changes. The
 * catalogue is shared, so its lock is held while a record is sought and read.
 */
#include "vcl/ScopeExit.h"
#include "Common/uQuorvelDataLayer.h"

#include "Common/qmErrorController.h"
#include "Common/qmExceptions.h"
#include "Common/qmUtils.h"
#include "Common/quorvel.common.logging.h"
#include "Common/uQVExceptions.h"
#include "Common/uQuorvelApplication.h"
#include "Common/uQuorvelBusinessObject.h"
#include "Common/uQuorvelDataProvider.h"
#include "Common/uVCLApplication.h"
#include "middleware/mwClientQuery.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "vcl/StrUtils.h"
#include "vcl/Variants.h"
#include "contracts/RetrievalContract.h"

#include <QDebug>
#include <QScopeGuard>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace {

QString AlreadyRegistered(const QString& name)
{
    return QStringLiteral("DataPackage with name \"%1\" already registered").arg(name);
}

QString NotRegistered(const QString& name)
{
    return QStringLiteral("DataPackage with name \"%1\" not registered").arg(name);
}

// Both states hold values that are not yet in the table and need a Post before the changes are
// counted.
bool IsEditing(const TDataSet* ds)
{
    return ds->State() == dsEdit || ds->State() == dsInsert;
}

} // namespace

TDataPackageRegistration::TDataPackageRegistration(TComponent* AOwner) : TComponent(AOwner) {}

TDataPackageParameterRegistration::TDataPackageParameterRegistration(TComponent* AOwner) : TComponent(AOwner) {}

namespace {

TQuorvelDataLayer* instance = nullptr;
TQuorvelDataLayerClass dataLayerClass;

QString Quoted(const QString& name)
{
    return u'"' + name + u'"';
}

} // namespace

// The parameter table is owned by the request and goes with it.
TDataPackageRequest::TDataPackageRequest(TComponent* AOwner) : TComponent(AOwner), Params(new TkbmMemTable(this)) {}

void RegisterQuorvelDataLayerClass(TQuorvelDataLayerClass AClass)
{
    dataLayerClass = std::move(AClass);
}

// The constructor sets instance, so code that runs during Initialize and calls this function gets
// the same layer, not yet fully initialized, instead of starting a second one.
TQuorvelDataLayer* QuorvelDataLayer()
{
    if (instance)
        return instance;
    if (!dataLayerClass)
        throw EQuorvelDataLayer(QStringLiteral("No DataLayerClass registered"));
    // Held by a unique_ptr until Initialize is through. If that throws, the layer is deleted, its
    // destructor clears instance, and the next call starts afresh.
    std::unique_ptr<TQuorvelDataLayer> layer(dataLayerClass());
    layer->Initialize();
    return layer.release();
}

// The destructor clears instance, so QuorvelDataLayer can build a new layer afterwards.
void FreeQuorvelDataLayer()
{
    delete instance;
}

TQuorvelDataLayer::TQuorvelDataLayer(TComponent* AOwner) : TComponent(AOwner)
{
    if (instance)
        throw EQuorvelDataLayer(QStringLiteral("Singleton violation for TQuorvelDataLayer"));
    // Set after the singleton test, so a refused second layer leaves the pointer to the first as
    // it was.
    instance = this;
    // Package names are found without regard to case: "invoice" finds "Invoice". The case rule is
    // set before sorting is switched on, so the order and the search follow the same rule.
    m_dataPackages.SetCaseSensitive(false);
    m_dataPackages.SetSorted(true);
}

TQuorvelDataLayer::~TQuorvelDataLayer()
{
    // The catalogue goes first, while instance still points to this layer.
    delete m_catalogue;
    if (instance == this)
        instance = nullptr;
}

// Without the catalogue no named query can be found, so a failure to open it is logged and passed
// on, and QuorvelDataLayer gives up the layer. The packages are registered only after the
// catalogue is open.
void TQuorvelDataLayer::Initialize()
{
    m_catalogue = CreateRawQuery(false);
    SetSQL(m_catalogue, QString::fromLatin1(QUERY_CATALOGUE_SQL));
    try {
        OpenQuery(m_catalogue, {}, true, rlkFromComment);
    } catch (const std::exception& e) {
        TQuorvelLogger::GetLogger()->Error(ExceptionMessage(e));
        throw;
    }
    RegisterDataPackages();
}

TkbmCustomStreamFormat* TQuorvelDataLayer::BinaryStreamFormat()
{
    // The binary format holds no state beyond its flags: one serves every table.
    static TkbmBinaryStreamFormat binaryFormat;
    return &binaryFormat;
}

// A format already set on the table wins; the shared binary one is for tables without their own
// and for datasets that are not memory tables.
TkbmCustomStreamFormat* TQuorvelDataLayer::GetStreamFormat(TDataSet* AQuery)
{
    auto* table = qobject_cast<TkbmCustomMemTable*>(AQuery);
    if (table && table->AllDataFormat())
        return table->AllDataFormat();
    return BinaryStreamFormat();
}

// Works before a main form exists, with an empty title. AException may be nullptr when there is
// only a message to report.
void TQuorvelDataLayer::LogError(const QString& AMessage, const std::exception* AException)
{
    QWidget* mainForm = Application().MainForm();
    std::unique_ptr<TqmErrorController> controller(TqmErrorControllerManager::GetInstance()->CreateErrorController(
        mainForm ? mainForm->windowTitle() : QString()));
    controller->AddError(AMessage, AException);
}

// --- the catalogue and named queries

TQueryItem* TQuorvelDataLayer::GetQueryItem(const QString& AQueryName)
{
    // The caller owns the result. An unknown name and a failed read both return nullptr after
    // logging, so callers must test for it; GetQueryText and PrepareQuery turn it into an
    // exception.
    const QString name = Quoted(AQueryName);
    // Locate moves the cursor of the one shared catalogue, so the lock is held from the search
    // until the fields have been read. It is released by hand: a new early return needs its own
    // Unlock, like the one after a failed Locate.
    m_catalogue->Lock();
    TQueryItem* result = nullptr;
    try {
        bool found = false;
        try {
            found = m_catalogue->Locate(QString::fromLatin1(QUERY_CATALOGUE_NAME_FIELD), AQueryName, loCaseInsensitive);
        } catch (const std::exception& e) {
            LogError(QStringLiteral("#1 : AQueryName = ") + name + QStringLiteral(": "), &e);
            m_catalogue->Unlock();
            return nullptr;
        }
        if (found) {
            auto item = std::make_unique<TQueryItem>();
            try {
                item->QueryText =
                    Trim(m_catalogue->FieldByName(QString::fromLatin1(QUERY_CATALOGUE_TEXT_FIELD))->AsString());
                // A query that is not marked as completed is only logged; it is still returned and
                // can be used.
                if (m_catalogue->FieldByName(QString::fromLatin1(QUERY_CATALOGUE_COMPLETED_FIELD))->AsInteger() != -1)
                    LogError(
                        QStringLiteral("#1.5 : ASSIGN AQueryName = ") + name + QStringLiteral(" - dev not completed "),
                        nullptr);
                item->ResolveKeyFields =
                    m_catalogue->FieldByName(QString::fromLatin1(QUERY_CATALOGUE_KEYS_FIELD))->AsString();
                item->ResolveTableName =
                    m_catalogue->FieldByName(QString::fromLatin1(QUERY_CATALOGUE_TABLE_FIELD))->AsString();
                // Released only when all fields have been read. An exception before that frees the
                // item and leaves result as nullptr.
                result = item.release();
            } catch (const std::exception& e) {
                LogError(QStringLiteral("#2 : AQueryName = ") + name + QStringLiteral(": "), &e);
            }
        } else {
            LogError(QStringLiteral("#3 : AQueryName = ") + name + QStringLiteral(": "), nullptr);
        }
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Outer : AQueryName = ") + name + QStringLiteral(": "), &e);
        result = nullptr;
    }
    m_catalogue->Unlock();
    return result;
}

namespace {

// Works on a copy, so the item keeps its text. The replacement is case-sensitive and changes only
// the lower-case word.
QString CatalogueText(const TQueryItem& item)
{
    return QString(item.QueryText).replace(QStringLiteral("localtimestamp"), QStringLiteral("current_timestamp"));
}

[[noreturn]] void RaiseCannotFind(const QString& name)
{
    throw Exception(QStringLiteral("Cannot find query ") + QuotedStr(name));
}

} // namespace

// Returns the text alone; the key fields and table name needed for saving are set only by
// PrepareQuery.
QString TQuorvelDataLayer::GetQueryText(const QString& AQueryName)
{
    std::unique_ptr<TQueryItem> item(GetQueryItem(AQueryName));
    if (!item) {
        LogError(QStringLiteral("ERROR GetQueryText - Qry Name = ") + Quoted(AQueryName), nullptr);
        RaiseCannotFind(AQueryName);
    }
    return CatalogueText(*item);
}

void TQuorvelDataLayer::PrepareQuery(TMWClientQuery* AQuery, const QString& AQueryName, const QString& AExtraCondition)
{
    // The old statement is cleared first, so if the name is not found the query is left empty and
    // cannot run its previous SQL by mistake.
    SetSQL(AQuery, QString());
    std::unique_ptr<TQueryItem> item(GetQueryItem(AQueryName));
    if (!item)
        RaiseCannotFind(AQueryName);
    QString text = CatalogueText(*item);
    // The extra condition is joined with AND and placed before any grouping or ordering, see
    // AddWhereClause.
    if (!AExtraCondition.isEmpty())
        text = AddWhereClause(text, AExtraCondition, true);
    SetSQL(AQuery, text);
    SetResolveInfo(AQuery, item.get());
}

// The session must be available, since it is attached here. A stream format the query already has
// is kept, because GetStreamFormat returns that one first.
void TQuorvelDataLayer::ConfigureClientQuery(TMWClientQuery* AQuery)
{
    AQuery->SetParamCheck(true);
    AQuery->SetClient(GetSession());
    AQuery->SetAllDataFormat(GetStreamFormat(AQuery));
}

// Without an item both are cleared. Such a query can be read, but ResolveDatasetArray refuses it
// for want of key fields.
void TQuorvelDataLayer::SetResolveInfo(TMWClientQuery* AQuery, const TQueryItem* AItem)
{
    SetTableName(AQuery, AItem ? AItem->ResolveTableName : QString());
    SetKeyFields(AQuery, AItem ? AItem->ResolveKeyFields : QString());
}

// A blank key becomes Null, because an empty text would be compared as a key value. For
// pclient_pkey a value of blanks gives Null, while pname keeps its blanks.
void TQuorvelDataLayer::AssignParam(QVariant& AParam, const QString& AName, const QVariant& AValue)
{
    if (AName.endsWith(QLatin1String("_pkey"), Qt::CaseInsensitive) && Trim(VarToStr(AValue)).isEmpty())
        AParam = Null();
    else
        AParam = AValue;
}

// Places values by position. The owner key may be left out of the values when it is the first or
// the last parameter. It is then filled with Null, through the blank-key rule of AssignParam.
void TQuorvelDataLayer::SetQueryParams(const TParamVariantArray& AValues, TMWClientQuery* AQuery)
{
    // Depends on the populate flag, so OpenOrExec has to set that flag before it calls this.
    if (!AQuery->AutoPopulateOnOpen())
        return;
    QList<TMWParam>& params = AQuery->Params();
    const int n = int(AValues.size());
    const int count = int(params.size());
    auto assign = [&](int param, const QVariant& value) {
        AssignParam(params[param].Value, params[param].Name, value);
    };
    static const QString owner = QStringLiteral("powner_pkey");
    // With as many values as parameters the owner key gets no special treatment and takes the
    // value at its position.
    if (count == n) {
        for (int i = 0; i < n; ++i)
            assign(i, AValues[i]);
        return;
    }
    // Values for a query without parameters, or more values than parameters besides the
    // owner key, cannot be placed.
    if (count > 0 && n < count) {
        // For parameters powner_pkey and pclient_pkey with the one value X, X goes to pclient_pkey
        // and powner_pkey becomes Null.
        if (params.first().Name.compare(owner, Qt::CaseInsensitive) == 0) {
            for (int i = 0; i < n; ++i)
                assign(i + 1, AValues[i]);
            assign(0, QString());
            return;
        }
        if (params.last().Name.compare(owner, Qt::CaseInsensitive) == 0) {
            for (int i = 0; i < n; ++i)
                assign(i, AValues[i]);
            assign(count - 1, QString());
            return;
        }
    }
    // Reached when the values could not be placed. It is an error if there were any values, or if
    // a parameter is still without one. With no values passed and all parameters filled
    // beforehand, the query runs with what it has.
    bool anyNull = n > 0;
    for (const TMWParam& p : params)
        if (VarIsNull(p.Value) || VarIsEmpty(p.Value))
            anyNull = true;
    if (anyNull)
        throw Exception(QStringLiteral("Invalid owner_pkey param position !"));
}

bool TQuorvelDataLayer::OpenQuery(TMWClientQuery* AQuery, const TParamVariantArray& AParams, bool AAutoPopulate,
                                  int ARowLimitKind)
{
    return OpenOrExec(true, AQuery, AParams, AAutoPopulate, ARowLimitKind);
}

bool TQuorvelDataLayer::ExecQuery(TMWClientQuery* AQuery, const TParamVariantArray& AParams, bool AAutoPopulate,
                                  int ARowLimitKind)
{
    return OpenOrExec(false, AQuery, AParams, AAutoPopulate, ARowLimitKind);
}

// The shared path of OpenQuery and ExecQuery. For an opened query the result says whether the rows
// reached the LIMIT of the statement, so that the caller can tell that more rows may exist.
bool TQuorvelDataLayer::OpenOrExec(bool AOpen, TMWClientQuery* AQuery, const TParamVariantArray& AParams,
                                   bool AAutoPopulate, int ARowLimitKind)
{
    bool changed = false;
    // When the text changes it is stored back in the query, so the statement that runs, the logged
    // one and the one searched for a limit are the same.
    QString text = RewriteForRowLimit(GetSQL(AQuery), ARowLimitKind, changed);
    if (changed)
        SetSQL(AQuery, text);
    else
        text = GetSQL(AQuery);
    // The order matters: the query is closed before its parameters change, and the populate flag
    // is set before SetQueryParams, which does nothing when the flag is off.
    AQuery->Close();
    AQuery->SetAutoPopulateOnOpen(AAutoPopulate);
    SetQueryParams(AParams, AQuery);
    int limit = GetRowLimit(text);
    if (AAutoPopulate)
        TQuorvelLogger::GetLogger()->Debug(QStringLiteral("Opened : ") + GetSQL(AQuery));
    if (AOpen) {
        AQuery->Open();
    } else {
        AQuery->ExecSQL();
        limit = 0;
    }
    // With LIMIT 500, 500 loaded rows give true and 499 give false. GetRowLimit reports -1 for a
    // statement without a usable limit, which gives false whatever the number of rows.
    return limit >= 0 && AQuery->Active() && AQuery->RecordCount() == limit;
}

// --- resolving

namespace {

// The current record's required fields all have a value.
void CheckMandatoryFields(TDataSet* ds)
{
    // A table without rows has no current record to check, so one whose rows were all deleted can
    // still be sent.
    if (ds->IsEmpty())
        return;
    for (TField* f : ds->Fields())
        if (f->Required() && f->IsNull())
            throw Exception(QStringLiteral("Field [") + f->FieldName()
                            + QStringLiteral("] is mandatory but is currently NUll !"));
}

} // namespace

// Returns true only when the dataset was added. Closed datasets, those that are not memory tables
// and those without changes are passed over; the same dataset twice is an error, since its changes
// would be sent twice.
bool TQuorvelDataLayer::AddToResolveArray(TDataSet* ADataSet, TResolveArray& AResolveArray)
{
    if (!ADataSet->Active())
        return false;
    // Pending input is posted first, as HasChanges sees only what is in the table. The state is
    // tested again afterwards because posting can change it.
    if (IsEditing(ADataSet))
        ADataSet->Post();
    auto* table = qobject_cast<TkbmCustomMemTable*>(ADataSet);
    // Rows deleted down to an empty table are changes too: they are sent.
    if (!ADataSet->Active() || !table || !table->HasChanges())
        return false;
    if (AResolveArray.contains(ADataSet))
        throw Exception(QStringLiteral("[") + ADataSet->Name()
                        + QStringLiteral("] - QUERY ALREADY IN RESOLVE ARRAY ! ..PLEASE CONTACT OBERLAUN BEFORE "
                                         "DOING ANYTHING ELSE !"));
    CheckMandatoryFields(ADataSet);
    AResolveArray.append(ADataSet);
    return true;
}

// Compared with AddToResolveArray this also takes closed queries whose transaction operation is to
// execute, and it checks neither for duplicates nor for mandatory fields.
bool TQuorvelDataLayer::AddChangedToResolveArray(TDataSet* ADataSet, TResolveArray& AResolveArray, bool ALogIt)
{
    auto* query = qobject_cast<TMWClientQuery*>(ADataSet);
    if (!ADataSet->Active() && !(query && query->TransactionOperation() == TMWClientQuery::mwtoExecute))
        return false;
    // Read before the Post, which ends the editing state; the log line below needs the state as it
    // was.
    const bool wasEditing = ADataSet->State() == dsEdit;
    if (IsEditing(ADataSet))
        ADataSet->Post();
    if (!ALogIt) {
        AResolveArray.append(ADataSet);
        return true;
    }
    TLogger* log = TQuorvelLogger::GetLogger();
    log->Info(ADataSet->Name() + QStringLiteral(" : ")
              + (wasEditing ? QStringLiteral("Edit") : QStringLiteral("Insert")));
    auto* table = qobject_cast<TkbmCustomMemTable*>(ADataSet);
    if (IsEditing(ADataSet) || (table && table->HasChanges())) {
        log->Info(ADataSet->Name() + QStringLiteral(" : ") + GetSQL(ADataSet));
        AResolveArray.append(ADataSet);
        return true;
    }
    return false;
}

// Saves the datasets as one transaction. Returns false only for an empty array; a refused
// transaction raises EQVException, so a true result means everything was stored.
bool TQuorvelDataLayer::ResolveDatasetArray(const TResolveArray& AResolveArray)
{
    if (AResolveArray.isEmpty())
        return false;
    QList<TBookmark> bookmarks;
    for (TDataSet* ds : AResolveArray) {
        // Checked for the whole array before anything is sent, so one dataset without keys stops
        // the transaction while the server is still untouched.
        const QString keys = GetKeyFields(ds);
        if (keys.isEmpty())
            throw Exception(QStringLiteral(
                "The table must have at least one key field defined to be able to resolve it back to the DB !"));
        // Resolving can move the cursor; the bookmark brings the dataset back to its row
        // afterwards. One is stored per dataset, at the same index as in AResolveArray.
        bookmarks.append(ds->GetBookmark());
        // The keys invoice_pkey become invoice_pkey;transaction_no when the dataset has such a
        // field. The test for an existing entry keeps a second save from adding it again.
        static const QString transactionNo = QStringLiteral("transaction_no");
        // A key list item of its own; "old_transaction_no" is another field.
        if (FieldIndex(ds, transactionNo) >= 0 && !keys.split(u';').contains(transactionNo))
            SetKeyFields(ds, keys + u';' + transactionNo);
    }
    // Stays false if DoResolveDatasets throws, and the scope guard then keeps the pending changes
    // so the user can try again.
    bool ok = false;
    {
        // Also when the transaction raises: the datasets go back to their rows, and only a
        // stored transaction clears their pending changes.
        const auto settle = qScopeGuard([&] {
            for (int i = 0; i < AResolveArray.size(); ++i) {
                TDataSet* ds = AResolveArray[i];
                if (!ds->Active())
                    continue;
                if (ok)
                    if (auto* table = qobject_cast<TkbmCustomMemTable*>(ds)) {
                        // Makes the stored rows the new starting point: the changes just sent no
                        // longer count as changes, and the next save sends only later ones.
                        table->ClearModified();
                        table->CheckPoint();
                    }
                // The marked row may be gone after the save, hence the validity test before the
                // jump.
                if (!bookmarks[i].IsNull() && ds->BookmarkValid(bookmarks[i]))
                    ds->GotoBookmark(bookmarks[i]);
            }
        });
        // Cleared before each transaction, so the reason given for a failure is not left over from
        // an earlier one.
        m_resolveRefusal.clear();
        ok = DoResolveDatasets(AResolveArray);
    }
    if (!ok) {
        // The first line is what callers know the failure by; the second is the reason.
        const QString reason = m_resolveRefusal.trimmed();
        throw EQVException(QStringLiteral("Failed To Resolve Transaction")
                           + (reason.isEmpty() ? QString() : u'\n' + reason));
    }
    return true;
}

// Unchanged datasets drop out in AddToResolveArray, so callers may list every dataset of a form.
// False means there was nothing to save, not that saving failed. The pointers must not be null.
bool TQuorvelDataLayer::ResolveDatasets(std::initializer_list<TDataSet*> ADataSets)
{
    TResolveArray array;
    for (TDataSet* ds : ADataSets)
        AddToResolveArray(ds, array);
    if (array.isEmpty())
        return false;
    return ResolveDatasetArray(array);
}

// --- batch open

bool TQuorvelDataLayer::OpenQueries(std::initializer_list<TMWClientQuery*> AQueries, bool AAutoPopulate,
                                    int ARowLimitKind)
{
    TDataSetItems items;
    for (TMWClientQuery* q : AQueries) {
        TDataSetItem item;
        item.Dataset = q;
        // The parameters keep the values they have now. A null query is still put in the list, so
        // that OpenDatasetItems can reject the whole batch.
        if (q)
            for (const TMWParam& p : q->Params())
                item.Params.append(p.Value);
        items.append(item);
    }
    return OpenDatasetItems(items, AAutoPopulate, ARowLimitKind);
}

bool TQuorvelDataLayer::OpenDatasetItems(const TDataSetItems& AItems, bool AAutoPopulate, int ARowLimitKind)
{
    // All items are tested before the first one is opened, so a missing dataset does not leave a
    // half-opened batch.
    for (const TDataSetItem& item : AItems)
        if (!item.Dataset)
            throw EQuorvelDataLayer(
                QStringLiteral("Unabled to open queries, one of the datasetitems has a nil dataset property"));
    return DoOpenQueries(AItems, AAutoPopulate, ARowLimitKind);
}

void TQuorvelDataLayer::LoadQueryFromPackage(TqmBusinessComponent* AObject, const QVariant& APackage)
{
    // Another kind of object, or a package that is not a list, is ignored without an error.
    auto* object = qobject_cast<TQuorvelBusinessObject*>(AObject);
    if (!object || APackage.typeId() != QMetaType::QVariantList)
        return;
    // The package lands in the object's own dataset: a named query the object opened before
    // keeps its SQL, so loading by that name works again afterwards.
    if (TQuorvelDataProvider* provider = object->GetDataProvider())
        provider->SelectDefaultDataset();
    TMWClientQuery* query = object->GetQuery();
    if (!query)
        return;
    using Package = RetrievalContract::BusinessObjects::Package;
    // The package is read by position: SQL, key fields, table name and rows. The rows come last,
    // so when they arrive the query already has what it needs to save them.
    const QVariantList package = APackage.toList();
    SetSQL(query, At(package, Package::Sql).toString());
    SetKeyFields(query, At(package, Package::ResolveKeys).toString());
    SetTableName(query, At(package, Package::ResolveTable).toString());
    object->LoadFromVariant(At(package, Package::Rows));
}

// Replaces the rows without leaving pending changes. The controls are off during the load and come
// back on even when it throws.
void TQuorvelDataLayer::LoadDatasetFromVariant(TkbmMemTable* ADataSet, const QVariant& AValue)
{
    ADataSet->DisableControls();
    {
        const auto enable = ScopeExit([&] { ADataSet->EnableControls(); });
        // Looking at the last field is enough to find added calculated or lookup fields, since a
        // field joins at the end of the list when it is attached to its dataset.
        const bool codeFieldLast =
            ADataSet->FieldCount() > 0 && ADataSet->Fields()[ADataSet->FieldCount() - 1]->FieldKind() != fkData;
        if (codeFieldLast) {
            // Calculated and lookup fields stay; the rows come over by field name.
            TkbmMemTable temp;
            TkbmBinaryStreamFormat format;
            temp.SetAllDataFormat(&format);
            temp.LoadFromVariant(AValue);
            // When the value holds no table, the temporary one stays closed and the target keeps
            // its rows.
            if (temp.Active()) {
                if (!ADataSet->Active())
                    ADataSet->Open();
                ADataSet->LoadFromDataSet(&temp);
            }
        } else {
            ADataSet->LoadFromVariant(AValue);
        }
    }
    // Loading fills the table as edits would; without this reset the freshly loaded rows would be
    // sent back at the next save.
    ADataSet->ClearModified();
    ADataSet->CheckPoint();
}

// --- data packages

void TQuorvelDataLayer::RegisterDataPackages()
{
    // The order counts: the parts must be known before the composed package, and that before its
    // dependent parameter. For InvoiceAndLines, the invoice_header_pkey of the loaded Invoice is
    // passed as the first parameter, index 0, of InvoiceLines.
    RegisterDataPackage(QStringLiteral("Invoice"), QStringLiteral("TInvoiceDataProvider.LoadInvoiceByInvoiceID"), 1);
    RegisterDataPackage(QStringLiteral("InvoiceLines"), QStringLiteral("TDetailLineDataProvider.LoadInvoiceLines"), 0);
    RegisterComposedDataPackage(QStringLiteral("InvoiceAndLines"),
                                {QStringLiteral("Invoice"), QStringLiteral("InvoiceLines")}, false);
    RegisterDependentParameter(QStringLiteral("InvoiceAndLines"), QStringLiteral("Invoice"),
                               QStringLiteral("InvoiceLines"), QStringLiteral("invoice_header_pkey"), 0);
}

// The object list holds only TDataPackageRegistration objects, which the cast relies on. An
// unknown name gives nullptr.
TDataPackageRegistration* TQuorvelDataLayer::FindDataPackage(const QString& AName) const
{
    const int i = m_dataPackages.IndexOf(AName);
    return i < 0 ? nullptr : static_cast<TDataPackageRegistration*>(m_dataPackages.Objects(i));
}

bool TQuorvelDataLayer::IsDataPackageRegistered(const QString& AName) const
{
    return FindDataPackage(AName) != nullptr;
}

QString TQuorvelDataLayer::GetDataPackageProviderMethod(const QString& AName) const
{
    TDataPackageRegistration* reg = FindDataPackage(AName);
    if (!reg)
        throw EQuorvelDataLayer(NotRegistered(AName));
    return reg->ProviderMethod;
}

void TQuorvelDataLayer::RegisterDataPackage(const QString& AName, const QString& AProviderMethod, int AParamCount)
{
    if (IsDataPackageRegistered(AName))
        throw EQuorvelDataLayer(AlreadyRegistered(AName));
    // Owned by the layer; the list holds only a pointer to it.
    auto* reg = new TDataPackageRegistration(this);
    reg->PackageName = AName;
    reg->ProviderMethod = AProviderMethod;
    reg->ParamCount = AParamCount;
    m_dataPackages.AddObject(AName, reg);
}

void TQuorvelDataLayer::RegisterComposedDataPackage(const QString& AName, const QStringList& APartNames,
                                                    bool AComposedFlag)
{
    if (IsDataPackageRegistered(AName))
        throw EQuorvelDataLayer(AlreadyRegistered(AName));
    if (APartNames.isEmpty())
        throw EQuorvelDataLayer(QStringLiteral("DataPackageRegistration must be registered with DataPackages"));
    auto* reg = new TDataPackageRegistration(this);
    // The registration is freed when a part is unknown or itself composed, so a failed call leaves
    // nothing behind. The guard is dismissed once all parts have been accepted.
    auto undo = ScopeExit([&] { delete reg; });
    reg->PackageName = AName;
    reg->ComposedFlag = AComposedFlag;
    for (const QString& partName : APartNames) {
        TDataPackageRegistration* part = FindDataPackage(partName);
        if (!part)
            throw EQuorvelDataLayer(NotRegistered(partName));
        // An empty provider method is the mark of a composed package, since this method leaves it
        // unset. Composed packages can therefore not be nested.
        if (part->ProviderMethod.isEmpty())
            throw EQuorvelDataLayer(QStringLiteral("ComposedDatapackages cannot contain ComposedDataPackages"));
        // Parts are shared, not copied: the composed package points to the registration of the
        // simple one.
        reg->Parts.AddObject(partName, part);
    }
    undo.Dismiss();
    m_dataPackages.AddObject(AName, reg);
}

void TQuorvelDataLayer::RegisterDependentParameter(const QString& APackage, const QString& ASourcePart,
                                                   const QString& ATargetPart, const QString& ASourceField,
                                                   int AIndexPosition)
{
    // An unknown package is ignored here, unlike in the other registration methods, which throw.
    TDataPackageRegistration* reg = FindDataPackage(APackage);
    if (!reg)
        return;
    int index = AIndexPosition;
    // -1 asks for the next position after the highest one in use: with 0 and 2 taken it is 3, with
    // none it is 0. An explicit position must still be free, as two sources cannot fill the same
    // parameter.
    if (index == -1) {
        index = 0;
        for (const auto* p : reg->Parameters)
            index = std::max(index, p->IndexPosition + 1);
    } else {
        for (const auto* p : reg->Parameters)
            if (p->IndexPosition == index)
                throw EQuorvelDataLayer(
                    QStringLiteral("Dependent Parameter already registered in IndexPosition \"%1\"").arg(index));
    }
    // Owned by its package registration, so it is freed together with it.
    auto* param = new TDataPackageParameterRegistration(reg);
    param->SourceField = ASourceField;
    param->IndexPosition = index;
    param->SourcePackage = ASourcePart;
    param->TargetPackage = ATargetPart;
    reg->Parameters.append(param);
}

// --- SQL texts

QString TQuorvelDataLayer::StripTrailingSemicolon(const QString& AText)
{
    // Takes off one semicolon at most. AddWhereClause needs the bare text, since it appends
    // clauses and then its own semicolon.
    QString s = Trim(AText);
    if (s.endsWith(u';'))
        s.chop(1);
    return s;
}

// Counts from 1, with 0 for not found: "ab" in "abcab" gives 4. An empty sub-text is handled first
// because lastIndexOf would report the end of the text for it.
int TQuorvelDataLayer::LastPos(const QString& ASubText, const QString& AText)
{
    if (ASubText.isEmpty())
        return 0;
    return int(AText.lastIndexOf(ASubText)) + 1;
}

// O'Neil becomes 'O''Neil'. The condition builder and AppendQuotedValue both quote through here,
// so the rule has a single place.
QString TQuorvelDataLayer::SQLQuotedValue(const QString& AValue)
{
    return QuotedStr(AValue);
}

void TQuorvelDataLayer::AppendQuotedValue(QString& AList, const QString& AValue)
{
    // Always a literal with inner quotes doubled: a value can never end the string early.
    if (!AList.isEmpty())
        AList += u',';
    AList += SQLQuotedValue(AValue);
}

// The reverse of AppendQuotedValue: 'O''Neil','A,B' gives O'Neil and A,B. Unquoted items are
// accepted too, but lose their blanks.
QStringList TQuorvelDataLayer::ParseQuotedValues(const QString& AQuotedList)
{
    QStringList values;
    QString current;
    bool inQuotes = false;
    // Tells an empty literal from nothing at all: '' gives an empty value, while two commas in a
    // row or a trailing comma give none.
    bool had = false;
    for (qsizetype i = 0; i < AQuotedList.size(); ++i) {
        const QChar c = AQuotedList[i];
        if (inQuotes) {
            // A doubled quote stands for one quote inside the value; the index steps over the
            // second so that it does not end the literal.
            if (c == u'\'' && i + 1 < AQuotedList.size() && AQuotedList[i + 1] == u'\'') {
                current += c;
                ++i;
            } else if (c == u'\'') {
                inQuotes = false;
            } else {
                current += c;
            }
        } else if (c == u'\'') {
            inQuotes = true;
            had = true;
        } else if (c == u',') {
            if (had)
                values.append(current);
            current.clear();
            had = false;
        } else if (!c.isSpace()) {
            current += c;
            had = true;
        }
    }
    // The last item has no comma after it and is added here.
    if (had)
        values.append(current);
    return values;
}

namespace {

// The text begins with the word, not with a longer name that starts with its letters.
bool StartsWithWord(const QString& AText, const QString& AWord, Qt::CaseSensitivity ACase)
{
    // For the word OR, the text ORDER_NO = 1 fails because a letter follows, while OR A = 1
    // passes.
    if (!AText.startsWith(AWord, ACase))
        return false;
    if (AText.size() == AWord.size())
        return true;
    const QChar next = AText.at(AWord.size());
    return !(next.isLetterOrNumber() || next == u'_' || next == u'$');
}

} // namespace

namespace {

bool IsNameChar(QChar AChar)
{
    return AChar.isLetterOrNumber() || AChar == u'_' || AChar == u'$';
}

// The clause keywords of the outer query, found only as whole words outside quoted text,
// quoted names, comments and parentheses: a name like SOMEWHERE_FLAG or an ORDER BY of a
// sub-select is not the outer query's.
struct TOuterClauses
{
    // Positions of the first occurrence, counted from 0, or -1 for a clause that is absent. They
    // belong to the scanned text and stay valid after a cut as long as they lie before it.
    qsizetype Where = -1, GroupBy = -1, Having = -1, OrderBy = -1, Limit = -1;
    bool EndsInLineComment = false;

    // Reads the text once from left to right and jumps over quoted parts and comments. The jumps
    // leave the index on the last skipped character, since the loop adds one itself. In a UNION it
    // would report the first clause of any part, which is why ApplyCriteriaToUnionParts hands over
    // one part at a time.
    static TOuterClauses Of(const QString& ASQL)
    {
        TOuterClauses found;
        int depth = 0;
        const qsizetype n = ASQL.size();
        // Returns the position behind the word, or -1. It checks only the character after the
        // word; the one before is checked in the main loop.
        const auto wordAt = [&](qsizetype AAt, QLatin1String AWord) {
            if (ASQL.mid(AAt, AWord.size()).compare(AWord, Qt::CaseInsensitive) != 0)
                return qsizetype(-1);
            const qsizetype after = AAt + AWord.size();
            return after < n && IsNameChar(ASQL.at(after)) ? qsizetype(-1) : after;
        };
        // "GROUP BY" and "ORDER BY" with any blanks between the two words.
        const auto pairAt = [&](qsizetype AAt, QLatin1String AFirst) {
            qsizetype after = wordAt(AAt, AFirst);
            if (after < 0)
                return false;
            qsizetype k = after;
            while (k < n && ASQL.at(k).isSpace())
                ++k;
            return k > after && wordAt(k, QLatin1String("BY")) >= 0;
        };
        for (qsizetype i = 0; i < n; ++i) {
            const QChar c = ASQL.at(i);
            if (c == u'\'' || c == u'"' || c == u'`') {
                // A doubled quote stays inside the text.
                for (++i; i < n; ++i)
                    if (ASQL.at(i) == c) {
                        if (i + 1 < n && ASQL.at(i + 1) == c)
                            ++i;
                        else
                            break;
                    }
                continue;
            }
            if (c == u'-' && i + 1 < n && ASQL.at(i + 1) == u'-') {
                while (i < n && ASQL.at(i) != u'\n')
                    ++i;
                // True only when the text ends inside the comment. A line break followed by more
                // text makes it false, and a later line comment decides anew.
                found.EndsInLineComment = i >= n;
                continue;
            }
            if (c == u'/' && i + 1 < n && ASQL.at(i + 1) == u'*') {
                const qsizetype close = ASQL.indexOf(QLatin1String("*/"), i + 2);
                // An unclosed comment swallows the rest of the text, so the scan ends there.
                i = close < 0 ? n : close + 1;
                continue;
            }
            if (c == u'(') {
                ++depth;
                continue;
            }
            if (c == u')') {
                // A surplus closing parenthesis must not push the depth below zero, or the next
                // opening one would seem to be on the outer level.
                depth = std::max(0, depth - 1);
                continue;
            }
            // Only a letter that starts a word on the outer level can begin a keyword. The look at
            // the previous character keeps the end of a longer name from matching.
            if (depth > 0 || !c.isLetter() || (i > 0 && IsNameChar(ASQL.at(i - 1))))
                continue;
            if (found.Where < 0 && wordAt(i, QLatin1String("WHERE")) >= 0)
                found.Where = i;
            else if (found.GroupBy < 0 && pairAt(i, QLatin1String("GROUP")))
                found.GroupBy = i;
            else if (found.Having < 0 && wordAt(i, QLatin1String("HAVING")) >= 0)
                found.Having = i;
            else if (found.OrderBy < 0 && pairAt(i, QLatin1String("ORDER")))
                found.OrderBy = i;
            else if (found.Limit < 0 && wordAt(i, QLatin1String("LIMIT")) >= 0)
                found.Limit = i;
        }
        return found;
    }
};

// The smallest position that is not -1, or -1 when none of the clauses is present.
qsizetype FirstOf(std::initializer_list<qsizetype> APositions)
{
    qsizetype first = -1;
    for (qsizetype p : APositions)
        if (p >= 0 && (first < 0 || p < first))
            first = p;
    return first;
}

} // namespace

// Puts the condition behind the existing WHERE, or starts one, and keeps grouping, ordering and
// limit after it. With "select * from t where a=1 order by b" and "c=2" the result, apart from
// extra blanks, is "select * from t where a=1 AND c=2 order by b;". ACondition goes in as it
// stands, so one with its own OR must come in parentheses.
QString TQuorvelDataLayer::AddWhereClause(const QString& ASQL, const QString& ACondition, bool AUseAnd)
{
    QString cond = StripTrailingSemicolon(ACondition);
    QString sql = StripTrailingSemicolon(ASQL);
    // The result ends with exactly one added semicolon, even without a condition. Only an empty
    // statement with a condition gives an empty text.
    if (cond.isEmpty())
        return sql + u';';
    if (sql.isEmpty())
        return QString();
    const QString joiner = AUseAnd ? QStringLiteral(" AND ") : QStringLiteral(" OR ");

    // Scanned after the semicolon is gone and before the tail is cut, because the positions are
    // used on this very text.
    const TOuterClauses clauses = TOuterClauses::Of(sql);
    // The grouping (with what follows it) or else the ordering and limit stay after the condition.
    QString groupTail;
    QString orderTail;
    // The grouping is looked for first because ordering and limit follow it in a statement: one
    // cut there takes them along, and orderTail stays empty.
    if (const qsizetype g = FirstOf({clauses.GroupBy, clauses.Having}); g >= 0) {
        groupTail = sql.mid(g);
        sql = sql.left(g);
    } else if (const qsizetype o = FirstOf({clauses.OrderBy, clauses.Limit}); o >= 0) {
        orderTail = sql.mid(o);
        sql = sql.left(o);
    }

    // Only the keyword itself: ORDER_NO = 1 and ANDERSON = 'x' are conditions of their own.
    if (StartsWithWord(cond, QStringLiteral("AND"), Qt::CaseInsensitive))
        cond.remove(0, 3);
    // The joiner is chosen by AUseAnd, so a leading one in the condition is dropped; otherwise the
    // statement would hold two in a row.
    if (StartsWithWord(cond, QStringLiteral("OR"), Qt::CaseInsensitive))
        cond.remove(0, 2);

    // Text added after a closing line comment would be commented out.
    if (clauses.EndsInLineComment && groupTail.isEmpty() && orderTail.isEmpty())
        sql += u'\n';
    const bool hasWhere = clauses.Where >= 0 && clauses.Where < sql.size();
    // 5 is the length of WHERE. A statement that ends with a bare WHERE gets the condition without
    // a joiner, since there is nothing before it to join.
    const bool extend = hasWhere && clauses.Where + 5 < sql.length();

    // A condition that brings its own WHERE loses it when the statement has one already, and
    // otherwise keeps it, so the keyword appears once.
    if (StartsWithWord(cond, QStringLiteral("WHERE"), Qt::CaseSensitive)) {
        if (hasWhere)
            cond.remove(0, 5);
    } else if (!hasWhere) {
        cond = QStringLiteral("WHERE ") + cond;
    }
    sql = extend ? sql + joiner + cond : sql + u' ' + cond;
    return sql + u' ' + groupTail + u' ' + orderTail + u';';
}

// Every SELECT of a UNION needs the condition, or the unfiltered part would still bring all its
// rows. The text is cut before each UNION, the condition is added to every piece, and the pieces
// are joined again.
QString TQuorvelDataLayer::ApplyCriteriaToUnionParts(const QString& ASQL, const QString& ACondition)
{
    QStringList pieces;
    QString rest = ASQL;
    for (;;) {
        // The search starts at 1 because each later piece begins with UNION itself; from 0 it
        // would find the same word forever.
        const qsizetype k = rest.indexOf(QLatin1String("UNION"), 1, Qt::CaseInsensitive);
        if (k <= 0) {
            pieces << rest;
            break;
        }
        pieces << rest.left(k);
        rest = rest.mid(k);
    }
    QString result;
    for (int i = 0; i < pieces.size(); ++i) {
        QString part = AddWhereClause(pieces[i], ACondition, true);
        if (i < pieces.size() - 1) {
            // AddWhereClause ends each part with a semicolon, which inside the statement would end
            // it early. Only the last part keeps it.
            part.chop(1);
            part += QStringLiteral("\r\n");
        }
        result += part;
    }
    return result;
}

QString TQuorvelDataLayer::RewriteForRowLimit(const QString& AText, int ARowLimitKind, bool& AChanged)
{
    QString text = AText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text = Trim(text);
    while (text.contains(QLatin1String("  ")))
        text.replace(QStringLiteral("  "), QStringLiteral(" "));
    AChanged = false;
    // Without a leading comment the text comes back with its blanks reduced but AChanged false,
    // and OpenOrExec then keeps the query's own text.
    if (!text.startsWith(QLatin1String("/*")))
        return text;

    const int p = Pos(QStringLiteral("*/"), text);
    // An unclosed comment holds no count and no statement to place it in.
    if (p == 0)
        return AText;
    AChanged = true;
    QString n;
    // Only rlkFromComment reads the number in the comment. The other kinds bring their own, but
    // the comment must still be there for a limit to be placed.
    switch (ARowLimitKind) {
    case rlkFromComment: n = p > 2 ? text.mid(2, p - 3) : QStringLiteral("1000"); break;
    case rlkTenThousand: n = QStringLiteral("10000"); break;
    case rlkHundredThousand: n = QStringLiteral("100000"); break;
    case rlkMillion: n = QStringLiteral("1000000"); break;
    case rlkTenMillion: n = QStringLiteral("10000000"); break;
    default: n = QStringLiteral("1000"); break;
    }
    // The text is the comment, a blank, then "select" (or "select distinct") and a blank.
    if (text.contains(QLatin1String("select")) && !text.contains(QLatin1String(" top "))) {
        // p + 17 skips the blank and "select distinct"; p + 8 below does the same for "select". A
        // text that already has " top " is left as it is, so a query opened again keeps the limit
        // it got the first time.
        if (text.contains(QLatin1String("select distinct")))
            return text.left(p + 1) + QStringLiteral("select distinct top ") + n + u' ' + text.mid(p + 17);
        return text.left(p + 1) + QStringLiteral("select top ") + n + u' ' + text.mid(p + 8);
    }
    return text;
}

// Reads the number after the first " LIMIT ", in capitals: "... LIMIT 500;" gives 500. Without a
// limit the result is -1, which OpenOrExec takes as nothing to compare.
int TQuorvelDataLayer::GetRowLimit(const QString& AText)
{
    static const QString limit = QStringLiteral(" LIMIT ");
    if (!AText.contains(limit))
        return -1;
    const QString text = Trim(AText);
    QString n = text.mid(text.indexOf(limit) + limit.length());
    if (n.endsWith(u';'))
        n.chop(1);
    // " LIMIT n OFFSET m", a parameter or a sub-select's limit: no row limit to compare.
    bool ok = false;
    const int rows = Trim(n).toInt(&ok);
    return ok ? rows : -1;
}

// --- fields and values

bool TQuorvelDataLayer::SetFieldValue(TDataSet* ADataSet, const QString& AFieldName, const QVariant& AValue,
                                      bool APostAfter)
{
    // Returns true only when a new value was written. A missing field is not an error here, so
    // callers can set fields that some queries lack.
    TField* field = ADataSet->FindField(AFieldName);
    if (!field)
        return false;
    const QVariant current = field->Value();
    // Null and unassigned count as the same, and an equal value is not written. This keeps the
    // dataset from being put into edit, and from showing a change, for nothing.
    const bool same = (VarIsNull(current) || VarIsEmpty(current))
                          ? (VarIsNull(AValue) || VarIsEmpty(AValue))
                          : (!VarIsNull(AValue) && !VarIsEmpty(AValue) && VarSameValue(current, AValue));
    if (same)
        return false;
    const bool wasEditing = IsEditing(ADataSet);
    if (!wasEditing)
        ADataSet->Edit();
    field->SetValue(AValue);
    // A record that was already being edited is not posted even when APostAfter is set; that is
    // left to whoever began the edit.
    if (APostAfter && !wasEditing) {
        try {
            ADataSet->Post();
        } catch (const Exception& e) {
            if (!e.Message().contains(QLatin1String("must have a value")))
                throw;
            // The record stays in edit with the value, but nothing was stored.
            return false;
        }
    }
    return true;
}

bool TQuorvelDataLayer::SetReadOnlyFieldValue(TDataSet* ADataSet, const QString& AFieldName, const QVariant& AValue,
                                              bool APostAfter)
{
    // A missing field is an error here, unlike in SetFieldValue.
    TField* field = ADataSet->FieldByName(AFieldName);
    const bool readOnly = field->ReadOnly();
    field->SetReadOnly(false);
    // Puts the old read-only state back also when the write or the Post throws.
    const auto restore = qScopeGuard([&] { field->SetReadOnly(readOnly); });
    return SetFieldValue(ADataSet, AFieldName, AValue, APostAfter);
}

bool TQuorvelDataLayer::SetFieldValueIfEmpty(TDataSet* ADataSet, const QString& AFieldName, const QVariant& AValue,
                                             bool APostAfter)
{
    TField* field = ADataSet->FindField(AFieldName);
    if (!field)
        return false;
    // Empty depends on the type: a blank text, a number equal to 0, a date that is null. For types
    // not listed it stays false, so such fields are never filled by this method.
    bool empty = false;
    switch (field->DataType()) {
    case ftString:
    case ftWideString: empty = Trim(field->AsString()).isEmpty(); break;
    case ftSmallint:
    case ftInteger:
    case ftWord: empty = field->AsInteger() == 0; break;
    case ftFloat:
    case ftCurrency:
    case ftBCD: empty = field->AsFloat() == 0; break;
    case ftDate:
    case ftTime:
    case ftDateTime: empty = field->IsNull(); break;
    default: break;
    }
    return empty && SetFieldValue(ADataSet, AFieldName, AValue, APostAfter);
}

void TQuorvelDataLayer::SetFieldRequired(TDataSet* ADataSet, const QString& AFieldName, bool ARequired)
{
    ADataSet->FieldByName(AFieldName)->SetRequired(ARequired);
}

// Without provider flags and origin the field has no column to be written to. AddLookupField uses
// this for fields that only show data from elsewhere.
void TQuorvelDataLayer::ClearFieldOrigin(TField* AField)
{
    if (!AField)
        return;
    AField->SetProviderFlags({});
    AField->SetOrigin(QString());
}

void TQuorvelDataLayer::ExcludeFieldFromUpdates(TField* AField)
{
    if (!AField)
        return;
    // Keeps the other flags, such as the key flag, and the origin; the field is just no longer
    // written or compared.
    AField->SetProviderFlags(AField->ProviderFlags() & ~TProviderFlags(pfInUpdate | pfInWhere));
}

void TQuorvelDataLayer::NewGuidKey(QString& AKey)
{
    AKey = CreateGUIDString(false, true);
}

// The first field has to be the key field, since the key goes in by position. The record stays in
// insert state and the caller posts it.
void TQuorvelDataLayer::InsertRecord(TDataSet* ADataSet, const QString& AKey)
{
    ADataSet->Insert();
    QString key = AKey;
    if (key.isEmpty())
        NewGuidKey(key);
    ADataSet->Fields()[0]->SetValue(key);
    ZeroNullNumericFields(ADataSet);
}

// Writes to the current record, so the dataset must be in edit or insert. Only the three listed
// types are set; currency, BCD and date fields stay null.
void TQuorvelDataLayer::ZeroNullNumericFields(TDataSet* ADataSet)
{
    for (TField* f : ADataSet->Fields()) {
        const TFieldType t = f->DataType();
        if ((t == ftSmallint || t == ftInteger || t == ftFloat) && f->IsNull())
            f->SetValue(0);
    }
}

// Not a pure question: a record being edited is posted first, so that its values count as changes.
// A dataset that is not a memory table gives false.
bool TQuorvelDataLayer::IsDataModified(TDataSet* ADataSet)
{
    if (IsEditing(ADataSet))
        ADataSet->Post();
    auto* table = qobject_cast<TkbmCustomMemTable*>(ADataSet);
    return table && table->HasChanges();
}

int TQuorvelDataLayer::FieldIndex(TDataSet* ADataSet, const QString& AFieldName)
{
    // Compares the exact name with regard to case; -1 when there is no such field.
    for (int i = 0; i < ADataSet->FieldCount(); ++i)
        if (ADataSet->Fields()[i]->FieldName() == AFieldName)
            return i;
    return -1;
}

QVariant TQuorvelDataLayer::DefaultValueForType(int AKind)
{
    switch (AKind) {
    case 3:
    case 6: return QVariant(0);
    case 5: return QVariant(false);
    default: return QVariant(QString());
    }
}

QString TQuorvelDataLayer::GetFieldTypeName(TFieldType AFieldType)
{
    // Indexed by the number of the field type, so the order must follow TFieldType. A type beyond
    // the end gives "Unknown" instead of reading outside the table.
    static const char* const names[] = {
        "Unknown",     "String",       "SmallInt",    "Number",        "Word",     "Yes/No",       "Decimal",
        "Currency",    "BCD",          "Date",        "Time",          "DateTime", "Bytes",        "VarBytes",
        "AutoInc",     "Blob",         "Memo",        "Graphic",       "FmtMemo",  "ParadoxOle",   "dBaseOle",
        "TypedBinary", "Cursor",       "FixedChar",   "WideString",    "LargeInt", "ADT",          "List",
        "Reference",   "DataSet",      "HugeBlob",    "HugeClob",      "Variant",  "Interface",    "Dispatch",
        "Guid",        "SQLTimeStamp", "FMTBcdField", "FixedWideChar", "WideMemo", "SQLTimeStamp", "String"};
    const int i = int(AFieldType);
    if (i < 0 || i >= int(std::size(names)))
        return QStringLiteral("Unknown");
    return QString::fromLatin1(names[i]);
}

// --- field factories

void TQuorvelDataLayer::CreateFieldsFromDefs(TDataSet* ADataSet)
{
    // Only a closed query with neither fields nor definitions is opened, so further fields added
    // later do not cost another trip to the server.
    auto* query = qobject_cast<TMWClientQuery*>(ADataSet);
    if (query && !query->Active() && query->FieldCount() == 0 && query->FieldDefs().Count() == 0) {
        // The definitions come from the server: open once with the row limit in place.
        const QString before = query->SQL();
        const bool autoPopulate = query->AutoPopulateOnOpen();
        bool changed = false;
        const QString limited = RewriteForRowLimit(before, rlkFromComment, changed);
        if (changed)
            query->SetSQL(limited);
        {
            // The query gets its own SQL and populate flag back even when Open throws; otherwise
            // the limited text would stay in place for the real open.
            const auto restore = ScopeExit([&] {
                if (changed)
                    query->SetSQL(before);
                query->SetAutoPopulateOnOpen(autoPopulate);
            });
            query->SetAutoPopulateOnOpen(true);
            query->Open();
            query->Close();
        }
        if (query->FieldDefs().Count() == 0)
            throw EAssertionFailed(QStringLiteral("pDataSet.FieldDefs.Count = 0"));
    }
    // An open dataset already has its fields.
    if (!ADataSet->Active())
        ADataSet->CreateFields();
}

void TQuorvelDataLayer::CreateFields(TDataSet* ADataSet)
{
    CreateFieldsFromDefs(ADataSet);
}

// Makes a field that does not yet belong to a dataset; the caller finishes its settings and then
// attaches it. "Unit Price" for a dataset qryLines gives the component name qryLinesunitprice, the
// field name "unit price" and, without a label, the same text as label.
template <class F>
F* TQuorvelDataLayer::NewField(TDataSet* ADataSet, const QString& AName, const QString& ALabel, bool AStripDash)
{
    QString component = AName.toLower().remove(u' ');
    // A dash is not allowed in a component name; the field name keeps it.
    if (AStripDash)
        component.remove(u'-');
    auto* field = new F();
    field->SetName(ADataSet->Name() + component);
    field->SetFieldName(AName.toLower());
    field->SetDisplayLabel(ALabel.isEmpty() ? AName.toLower() : ALabel);
    return field;
}

TBooleanField* TQuorvelDataLayer::AddBooleanCalcField(TDataSet* ADataSet, bool AInternalCalc, const QString& AName,
                                                      bool AForceNew)
{
    CreateFields(ADataSet);
    // An existing field is reused only when it is a boolean one; one of another type is treated as
    // absent.
    if (!AForceNew)
        if (auto* existing = dynamic_cast<TBooleanField*>(ADataSet->FindField(AName.toLower())))
            return existing;
    auto* field = NewField<TBooleanField>(ADataSet, AName, QString(), false);
    // The kind is set before the field is attached, so the dataset never sees it as a data field.
    field->SetFieldKind(AInternalCalc ? fkInternalCalc : fkCalculated);
    field->SetDataSet(ADataSet);
    return field;
}

TStringField* TQuorvelDataLayer::AddStringCalcField(TDataSet* ADataSet, bool AInternalCalc, const QString& AName,
                                                    int ASize, bool AForceNew)
{
    CreateFields(ADataSet);
    // The field found is returned with the size it already has; ASize counts only for a new one.
    if (auto* existing = dynamic_cast<TStringField*>(ADataSet->FindField(AName.toLower())))
        return existing;
    auto* field = NewField<TStringField>(ADataSet, AName, QString(), false);
    field->SetSize(ASize);
    field->SetFieldKind(AInternalCalc ? fkInternalCalc : fkCalculated);
    field->SetDataSet(ADataSet);
    return field;
}

// The shared path of the typed factories below. It does not look for an existing field of that
// name, and a size of 0 keeps the default of the field class.
template <class F>
F* TQuorvelDataLayer::AddDataField(TDataSet* ADataSet, const QString& AName, const QString& ALabel, bool AStripDash,
                                   int ASize)
{
    CreateFields(ADataSet);
    auto* field = NewField<F>(ADataSet, AName, ALabel, AStripDash);
    if (ASize > 0)
        field->SetSize(ASize);
    // Attached last, when name and size are in place.
    field->SetDataSet(ADataSet);
    return field;
}

TBooleanField* TQuorvelDataLayer::AddBooleanField(TDataSet* ADataSet, const QString& AName, const QString& ALabel)
{
    return AddDataField<TBooleanField>(ADataSet, AName, ALabel, true);
}

TCurrencyField* TQuorvelDataLayer::AddCurrencyField(TDataSet* ADataSet, const QString& AName, const QString& ALabel)
{
    return AddDataField<TCurrencyField>(ADataSet, AName, ALabel, false);
}

TDateTimeField* TQuorvelDataLayer::AddDateTimeField(TDataSet* ADataSet, const QString& AName, const QString& ALabel)
{
    return AddDataField<TDateTimeField>(ADataSet, AName, ALabel, false);
}

TIntegerField* TQuorvelDataLayer::AddIntegerField(TDataSet* ADataSet, const QString& AName, const QString& ALabel)
{
    return AddDataField<TIntegerField>(ADataSet, AName, ALabel, false);
}

TStringField* TQuorvelDataLayer::AddStringField(TDataSet* ADataSet, const QString& AName, int ASize,
                                                const QString& ALabel)
{
    return AddDataField<TStringField>(ADataSet, AName, ALabel, false, ASize);
}

// The field shows AResultField of the lookup record whose ALookupKeyFields match AKeyFields in
// this dataset. The names are put in lower case, as NewField does with field names.
TStringField* TQuorvelDataLayer::AddLookupField(TDataSet* ADataSet, const QString& AName, int ASize,
                                                const QString& AKeyFields, TDataSet* ALookupDataSet,
                                                const QString& ALookupKeyFields, const QString& AResultField)
{
    CreateFields(ADataSet);
    auto* field = NewField<TStringField>(ADataSet, AName, QString(), false);
    field->SetSize(ASize);
    field->SetFieldKind(fkLookup);
    field->SetKeyFields(AKeyFields.toLower());
    field->SetLookupDataSet(ALookupDataSet);
    field->SetLookupKeyFields(ALookupKeyFields.toLower());
    field->SetLookupResultField(AResultField.toLower());
    // The value belongs to the lookup dataset, so the field is kept out of what is written back
    // when this dataset is saved.
    ClearFieldOrigin(field);
    field->SetDataSet(ADataSet);
    return field;
}
