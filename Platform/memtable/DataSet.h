#pragma once

#include "memtable/DBTypes.h"
#include "memtable/Field.h"
#include "memtable/FieldDefs.h"
#include "vcl/Classes.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

struct TTextView;

class TDataSource;
class TRecordStore;
class TDataView;
class TFilterExpression;
struct TRecord;

// The dataset: fields over rows with one cursor, states, navigation, editing, search,
// filters, sort orders, master-detail, calculated and lookup fields and the events the
// program hooks. The rows live in a record store that attached tables share (see
// TkbmMemTable); each dataset keeps its own view of them: its cursor, order and filter.
//
// Rules that hold everywhere:
// - Navigation, Locate, Lookup, RecordCount and bookmarks see the visible rows only:
//   those accepted by the text filter and OnFilterRecord while Filtered is set, and by
//   the master record in a master-detail link, in the order of the current index.
// - Scrolling or searching while editing posts the pending edit first (CheckBrowseMode).
// - Every failure raises EDatabaseError (EConvertError for a value that does not convert).
// - While controls are disabled no notification goes out; EnableControls at nesting 0
//   sends one DataSetChanged when anything happened meanwhile.
class TDataSet : public TComponent
{
    Q_OBJECT
public:
    ~TDataSet() override;

    // --- structure
    TFieldDefs& FieldDefs() { return m_fieldDefs; }
    const TFieldDefs& FieldDefs() const { return m_fieldDefs; }
    TFields& Fields() { return m_fields; }
    const TFields& Fields() const { return m_fields; }
    int FieldCount() const { return m_fields.Count(); }
    TField* FindField(const QString& fieldName) const { return m_fields.FindField(fieldName); }
    TField* FieldByName(const QString& fieldName) const { return m_fields.FieldByName(fieldName); }
    QStringList FieldNames() const;
    // One value, or a QVariantList for "A;B".
    QVariant FieldValues(const QString& fieldNames) const;
    void SetFieldValues(const QString& fieldNames, const QVariant& values);
    // Creates a kept (persistent) field for every definition that has none yet.
    void CreateFields();

    // --- open and close
    bool Active() const { return m_state != dsInactive; }
    void SetActive(bool value);
    void Open();
    void Close();
    TDataSetState State() const { return m_state; }
    bool IsEmpty() const;
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool value);
    bool CanModify() const;
    // The edit buffer changed since Edit / Insert / Append.
    bool Modified() const { return m_modified; }

    // --- navigation
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance); // the number of rows actually moved
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    int RecordCount() const; // visible rows
    int RecNo() const;       // 1-based position of the current row; -1 when none
    void SetRecNo(int value);
    void Refresh(); // re-applies filter, order and master link

    TBookmark GetBookmark() const; // null when there is no current row
    TBookmark Bookmark() const { return GetBookmark(); }
    void GotoBookmark(TBookmark bookmark); // EDatabaseError "Record not found" when gone
    void SetBookmark(TBookmark bookmark) { GotoBookmark(bookmark); }
    bool BookmarkValid(TBookmark bookmark) const; // exists and is visible here
    void FreeBookmark(TBookmark) {}
    int CompareBookmarks(TBookmark a, TBookmark b) const; // by position in this view

    // --- search. keyFields "A;B" with one value per field (a QVariantList when there are
    // several). Case-insensitive compares texts ignoring case; partial key matches texts
    // that begin with the value. Only visible rows are searched.
    bool Locate(const QString& keyFields, const QVariant& keyValues, TLocateOptions options = {});
    // The result field(s) of the first matching row without moving the cursor; Null when none.
    QVariant Lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields);

    // --- editing
    void Edit();
    void Insert(); // before the current row
    void Append(); // after the last row
    // Posts the edit buffer: OnUpdateRecord of controls, BeforePost, required fields
    // ("Field '%s' must have a value"), store, AfterPost.
    void Post();
    void Cancel();
    void Delete();
    void AppendRecord(const QVariantList& values); // values in field order; missing stay empty
    void InsertRecord(const QVariantList& values);
    void CheckBrowseMode();             // posts (or cancels an unmodified) pending edit
    void UpdateRecord();                // asks bound controls to write their pending values
    TUpdateStatus UpdateStatus() const; // of the active record

    // --- bound controls
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }
    int DisableCount() const { return m_disableCount; }

    // --- filters. The text filter is an expression over fields (= <> < <= > >=, AND, OR,
    // NOT, parentheses, IS [NOT] NULL, quoted strings with doubled quotes, numbers, dates
    // written as short-date strings, TRUE/FALSE); a string compared with = ending in *
    // matches by prefix unless foNoPartialCompare is set. Field names with blanks go in
    // [brackets] or "double quotes". A bad filter raises EDatabaseError when set.
    const QString& Filter() const { return m_filterText; }
    void SetFilter(const QString& value);
    bool Filtered() const { return m_filtered; }
    void SetFiltered(bool value);
    TFilterOptions FilterOptions() const { return m_filterOptions; }
    void SetFilterOptions(TFilterOptions value);
    const TFilterRecordEvent& OnFilterRecord() const { return m_onFilterRecord; }
    void SetOnFilterRecord(const TFilterRecordEvent& handler); // re-filters when Filtered
    // Whether the active record passes the filters (used inside handlers and by controls).
    bool FindRecordAccepted() const;

    // --- order. IndexFieldNames: ascending, case-sensitive order on "A;B". IndexName:
    // one of the named indexes; "" is the row order. SortOn makes a temporary order.
    QString IndexFieldNames() const;
    void SetIndexFieldNames(const QString& fieldNames);
    QString IndexName() const;
    void SetIndexName(const QString& name); // EDatabaseError "Index '%s' not found"
    void AddIndex(const QString& name, const QString& fields, TIndexOptions options = {},
                  const QString& descFields = QString(), const QString& caseInsFields = QString());
    void DeleteIndex(const QString& name);
    const QList<TIndexDef>& IndexDefs() const { return m_indexDefs; }
    void SortOn(const QString& fields, TIndexOptions options = {});

    // --- master-detail: the visible rows are those whose DetailFields equal the
    // MasterFields of the master's current row; a new detail row takes the master values.
    TDataSource* MasterSource() const { return m_masterSource; }
    void SetMasterSource(TDataSource* value);
    const QString& MasterFields() const { return m_masterFields; }
    void SetMasterFields(const QString& value);
    const QString& DetailFields() const { return m_detailFields; }
    void SetDetailFields(const QString& value);

    bool AutoCalcFields() const { return m_autoCalcFields; }
    void SetAutoCalcFields(bool value) { m_autoCalcFields = value; }

    // --- rows of the view without moving the cursor (for grids and models)
    int CurrentRow() const; // 0-based, -1 when none
    QVariant RowValue(int row, const TField* field) const;
    QString RowDisplayText(int row, const TField* field) const;
    // The stored text of a text field in a row, without a copy; valid until the dataset
    // changes. False when the row has no text there or the value is not read from the store
    // (a row being edited, a calculated field): RowValue gives it then.
    bool RowText(int row, const TField* field, TTextView& text) const;
    TUpdateStatus RowUpdateStatus(int row) const;

    // --- events
    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    TDataSetNotifyEvent BeforeRefresh, AfterRefresh;
    TDataSetNotifyEvent OnNewRecord;  // a new record exists, before AfterInsert
    TDataSetNotifyEvent OnCalcFields; // assign the calculated fields of the active record

signals:
    // Notifications for data sources, models and master-detail links; none while
    // controls are disabled. Rows are 0-based positions in this dataset's view.
    void StateChanged();
    void DataSetChanged();             // anything may have changed: reset
    void RecordChanged(TField* field); // a field of the active record (nullptr: all)
    void Scrolled();                   // the current row moved
    void RowAboutToBeInserted(int row);
    void RowInserted(int row);
    void RowAboutToBeRemoved(int row);
    void RowRemoved(int row);
    void RowChanged(int row);
    void UpdateRecordRequested(); // controls write their pending edits now
    void LayoutChanged();         // fields opened, closed or shown/hidden

protected:
    explicit TDataSet(TComponent* AOwner = nullptr);

    // Opening: the store is built from the field definitions unless a subclass (or a
    // stream load) already filled it; the fields are bound to its columns.
    virtual void InternalOpen();
    virtual void InternalClose();
    // Called while the dataset opens, after the fields are bound and before AfterOpen.
    virtual void DoAfterOpenCursor() {}

    // The store shared by attached tables; created on demand.
    std::shared_ptr<TRecordStore> Store() const { return m_store; }
    void SetStore(std::shared_ptr<TRecordStore> store);
    // Rebuilds the columns of a fresh store from the field definitions and fields.
    void BuildStoreFromDefs();
    // Binds the fields to the store's columns (creating default fields as needed).
    void BindFields();
    // Reorders, refilters and notifies (after bulk changes of the store).
    void ResyncView(bool keepPosition);
    void SetStateInternal(TDataSetState value);
    void CheckActive() const;
    void CheckInactive() const;
    void NotifyDataSetChanged();

private:
    friend class TField;
    friend class TFieldDefs;
    friend class TRecordStore;
    friend class TDataSource;
    friend class TkbmCustomMemTable;
    friend class TkbmBinaryStreamFormat;
    friend class TkbmCSVStreamFormat;

    // field values of the active record
    QVariant GetFieldValue(const TField* field) const;
    void SetFieldValue(TField* field, const QVariant& value);
    QVariant GetOldFieldValue(const TField* field) const;
    const QVariant* ActiveStored() const;
    void CalculateInto(const QVariant* stored, std::vector<QVariant>& calc) const;
    QVariant ComputedValue(const QVariant* stored, const TField* field) const;
    QVariant LookupValue(const TField* field) const;

    // cursor and view
    TRecord* CurrentRecord() const;
    void MoveTo(int row);
    bool AcceptRecord(const TRecord* rec) const;
    void RebuildView(const TRecord* keep);
    void ApplyOrder();
    void CompileFilter();
    void MasterChanged();
    void ReadMasterValues();
    int FindRow(const QString& keyFields, const QVariant& keyValues, TLocateOptions options) const;
    void InitInsertBuffer();
    void BeginInsertAppend(bool append);
    void CheckCanModify() const;
    void CheckEditing(const TField* field) const;
    void CheckRequiredFields() const;
    void FreeDefaultFields();
    void ClearView();

    // the store tells every dataset viewing it
    void StoreRecordInserted(TRecord* rec);
    void StoreRecordChanging(TRecord* rec);
    void StoreRecordChanged(TRecord* rec);
    void StoreRecordRemoved(TRecord* rec);
    void StoreReset();

    bool Notifying() const { return m_disableCount == 0; }
    void Emit(void (TDataSet::*signal)());
    void EmitRow(void (TDataSet::*signal)(int), int row);
    void EmitRecordChanged(TField* field);

    TFieldDefs m_fieldDefs;
    TFields m_fields;
    std::shared_ptr<TRecordStore> m_store;
    std::unique_ptr<TDataView> m_view;
    std::unique_ptr<TFilterExpression> m_filterExpr;
    TDataSetState m_state = dsInactive;
    int m_pos = -1; // row of the view, -1 when empty
    bool m_bof = true;
    bool m_eof = true;
    bool m_modified = false;
    bool m_readOnly = false;
    bool m_filtered = false;
    bool m_autoCalcFields = true;
    bool m_pendingNotify = false;
    mutable bool m_calcValid = false;
    mutable bool m_tempCalcValid = false;
    int m_disableCount = 0;
    int m_calcSlots = 0;
    int m_changingPos = -1;
    bool m_changingCurrent = false;
    std::vector<QVariant> m_editBuffer;             // stored columns during edit / insert
    mutable std::vector<QVariant> m_calcBuffer;     // calculated slots of the active record
    mutable const TRecord* m_calcRecord = nullptr;  // record the calc buffer belongs to
    mutable const QVariant* m_tempStored = nullptr; // record under filter / calculation
    mutable std::vector<QVariant>* m_tempCalc = nullptr;
    mutable std::vector<QVariant> m_tempCalcBuffer;
    TRecord* m_editRecord = nullptr; // record being edited
    qint64 m_insertBefore = -1;      // ordinal the insert goes before (-1: append)
    QString m_filterText;
    TFilterOptions m_filterOptions;
    TFilterRecordEvent m_onFilterRecord;
    QList<TIndexDef> m_indexDefs;
    QString m_indexName;
    QString m_indexFieldNames;
    TIndexOptions m_sortOptions;
    TDataSource* m_masterSource = nullptr;
    QString m_masterFields;
    QString m_detailFields;
    bool m_masterLinked = false; // a master with rows restricts the view
    std::vector<int> m_detailColumns;
    std::vector<QVariant> m_masterValues;
    QList<QMetaObject::Connection> m_masterConnections;
};
