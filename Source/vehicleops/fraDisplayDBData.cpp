/*
 * Shows the records of a memory table side by side as property grids and writes edits back to it.
 * RefreshGrid builds the columns anew from the table; an edit goes through CellEdited, which posts
 * it and then refreshes, so the table decides what is shown. m_building keeps values set during a
 * build from being taken for edits, and m_updating puts refreshes off. The columns share the
 * table's one current record, so code must move to its own record before it reads or writes.
 * Subclasses can change styles, rows and button clicks through the virtual methods.
 */
#include "Source/vehicleops/fraDisplayDBData.h"

#include "Source/vehicleops/uDisplayDBData.h"
#include "Source/vehicleops/uFieldTypeControlIdentifier.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "ui/Dialogs.h"
#include "ui/PropertyGrid.h"
#include "vcl/Exceptions.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The grid's editor of a field: its pick list's kind, else its field-type code's.
TPropertyRowKind RowKind(const TDisplayData& AField)
{
    // A button stays a button even if the field carries a pick list, so this test comes first.
    if (AField.DataType == ddkButton)
        return prkButton;
    // A pick list outranks the field type: a text field with "Jack,Triangle,Vest" and
    // cbtMultiSelect becomes a check combo. With cbtUnknown the items are passed over and the type
    // code below decides.
    if (!AField.PickListData.isEmpty()) {
        if (AField.PickListType == cbtMultiSelect)
            return prkCheckCombo;
        if (AField.PickListType != cbtUnknown)
            return prkPickList;
    }
    switch (TFieldTypeControlIdentifier::EditorFor(AField.DataType)) {
    case fekSpin: return prkInteger;
    case fekCheckBox: return prkBoolean;
    case fekSpinFloat: return prkFloat;
    case fekCurrency: return prkCurrency;
    case fekDate: return prkDate;
    case fekTime: return prkTime;
    case fekMemo: return prkMemo;
    // Without items a check combo could hold nothing: the text is kept editable.
    case fekCheckCombo: return AField.PickListData.isEmpty() ? prkText : prkCheckCombo;
    default: return prkText;
    }
}

// The caption colour fading to the right, as category rows are drawn.
QBrush CategoryBrush(const QPalette& APalette)
{
    // In object mode the coordinates run from 0 to 1 across the painted item, so the fade fits a
    // row of whatever width.
    QLinearGradient gradient(0, 0, 1, 0);
    gradient.setCoordinateMode(QGradient::ObjectMode);
    const QColor caption = APalette.highlight().color();
    gradient.setColorAt(0, caption);
    gradient.setColorAt(1, caption.lighter(140));
    return QBrush(gradient);
}

} // namespace

TframeDisplayDBData::TframeDisplayDBData(QWidget* AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("frameDisplayDBData"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

TframeDisplayDBData::~TframeDisplayDBData() = default;

// Keeps a plain pointer and takes no ownership: the sheet must stay alive until Clear or another
// call replaces it. Binding also lifts an earlier SetAllReadOnly, so that call has to come after
// this one.
void TframeDisplayDBData::SetDisplayData(TDisplayDBData* AData, int AReadOnlyRecord, int ADisplayOption)
{
    Q_UNUSED(ADisplayOption);
    m_data = AData;
    m_readOnlyRecord = AReadOnlyRecord;
    m_allReadOnly = false;
    RefreshGrid();
}

// With no sheet bound, the refresh only takes the old columns away.
void TframeDisplayDBData::Clear()
{
    m_data = nullptr;
    RefreshGrid();
}

void TframeDisplayDBData::SetAllReadOnly()
{
    m_allReadOnly = true;
    RefreshGrid();
}

// Calls nest: after two BeginUpdate calls the first EndUpdate only counts down and the second
// builds the grid. An EndUpdate without a matching BeginUpdate is ignored.
void TframeDisplayDBData::EndUpdate()
{
    if (m_updating > 0 && --m_updating == 0)
        RefreshGrid();
}

// Returns an invalid variant for an unbound or closed table, a record past the end, an unknown
// field or a null. It leaves the table standing on the record it read.
QVariant TframeDisplayDBData::RecordValue(int ARecord, const QString& AFieldName) const
{
    TkbmMemTable* table = m_data ? m_data->GetDataSet() : nullptr;
    if (!table || !table->Active() || ARecord >= table->RecordCount())
        return QVariant();
    // Records count from 0 here and from 1 in the table, so column 0 is record number 1.
    table->SetRecNo(ARecord + 1);
    TField* f = table->FindField(AFieldName);
    return f && !f->IsNull() ? f->Value() : QVariant();
}

// The order of the tests sets the priority: a locked record wins over a mandatory field, and a
// read-only field is not marked mandatory even when its column is required. This version does not
// return csDiffering; RefreshGrid paints it red for an override that does.
TframeDisplayDBData::TCellStyle TframeDisplayDBData::ContentStyle(int ARecord, const TDisplayDataVehicleCheck& AField,
                                                                  const QVariant&) const
{
    if (ARecord == m_readOnlyRecord || m_allReadOnly)
        return csReadOnly;
    TkbmMemTable* table = m_data ? m_data->GetDataSet() : nullptr;
    TField* field = table ? table->FindField(AField.FieldName) : nullptr;
    if (field && field->Required() && !AField.Read_Only)
        return csMandatory;
    return AField.Read_Only ? csRequired : csNone;
}

void TframeDisplayDBData::RowCreated(int, TPropertyRow*, const TDisplayDataVehicleCheck&) {}
void TframeDisplayDBData::ButtonClicked(int, const TDisplayDataVehicleCheck&) {}

// Works the style out from the table as it stands now, so it can differ from the painted colour
// until the next refresh. An unknown field gives csNone.
TframeDisplayDBData::TCellStyle TframeDisplayDBData::CellStyle(int ARecord, const QString& AFieldName) const
{
    const TDisplayDataVehicleCheck* field = m_data ? m_data->GetFieldList()->Find(AFieldName) : nullptr;
    return field ? ContentStyle(ARecord, *field, RecordValue(ARecord, AFieldName)) : csNone;
}

void TframeDisplayDBData::SetCellValue(int ARecord, const QString& AFieldName, const QVariant& AValue)
{
    TPropertyGrid* grid = RecordGrid(ARecord);
    TPropertyRow* row = grid ? grid->Row(AFieldName) : nullptr;
    if (!row)
        throw Exception(QStringLiteral("No cell %1 in record %2").arg(AFieldName).arg(ARecord));
    // Unless updates are suspended, the grid is replaced within CellEdited, so the row must not be
    // used after that call.
    row->SetValue(AValue);
    CellEdited(ARecord, row);
}

// Takes the edit from the row to the table in one Edit and Post. A failure is shown to the user
// and not passed on, and the refresh at the end then brings the stored value back into the cell.
void TframeDisplayDBData::CellEdited(int ARecord, TPropertyRow* ARow)
{
    if (m_building || !m_data)
        return;
    TkbmMemTable* table = m_data->GetDataSet();
    try {
        table->SetRecNo(ARecord + 1);
        table->Edit();
        // With the items Jack, Triangle and Vest, ticking the first and last stores "Jack;Vest".
        TField* f = table->FieldByName(ARow->Name());
        // A multi-select is kept as its ticked items split by ";", as it is read.
        const QVariant v = ARow->Kind() == prkCheckCombo ? QVariant(ARow->CheckedItems().join(u';')) : ARow->Value();
        // Empty text is stored as null, which also covers a multi-select with nothing ticked. A
        // tick for a text column is written as the same lower-case words that RefreshGrid uses.
        if (v.typeId() == QMetaType::QString && v.toString().isEmpty())
            f->Clear();
        else if (v.typeId() == QMetaType::Bool && f->DataType() == ftString)
            f->SetAsString(v.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        else
            f->SetValue(v);
        table->Post();
    } catch (const Exception& e) {
        // A failed step can leave the record in edit state; Cancel drops the half-made change so
        // that the table can be moved and edited again.
        if (table->State() != dsBrowse)
            table->Cancel();
        MessageDlg(e.Message(), mtError, {mbOK});
    }
    if (!m_updating)
        RefreshGrid();
}

// Throws the columns away and builds them from the table, one per record. Pointers to rows or
// grids taken before a refresh must be fetched again afterwards.
void TframeDisplayDBData::RefreshGrid()
{
    if (m_updating)
        return;
    // Must be reset on each way out, or CellEdited would ignore later edits.
    m_building = true;
    // A cell's edit signal may be what called us: the old grids live until the event ends.
    for (QWidget* column : std::as_const(m_columns)) {
        layout()->removeWidget(column);
        column->hide();
        column->setParent(nullptr);
        column->deleteLater();
    }
    m_columns.clear();
    m_grids.clear();
    m_headers.clear();
    TkbmMemTable* table = m_data ? m_data->GetDataSet() : nullptr;
    if (!table || !table->Active()) {
        m_building = false;
        return;
    }
    // Sorted before the loops below, since the rows follow the order of the category list.
    m_data->SortCategories();
    TDisplayDataVehicleCheckList* fields = m_data->GetFieldList();
    const int records = table->RecordCount();
    for (int record = 0; record < records; ++record) {
        auto* column = new QWidget(this);
        auto* columnLayout = new QVBoxLayout(column);
        columnLayout->setContentsMargins(0, 0, 0, 0);
        auto* header = new QLabel(column);
        header->setAlignment(Qt::AlignCenter);
        auto* grid = new TPropertyGrid(column);
        grid->setObjectName(QStringLiteral("vgGrid%1").arg(record));
        // The captions show once, beside the first record.
        if (record > 0)
            grid->setColumnHidden(0, true);
        columnLayout->addWidget(header);
        columnLayout->addWidget(grid);
        // The first column gets 3 parts of the width against 2 because it also holds the captions.
        static_cast<QHBoxLayout*>(layout())->addWidget(column, record == 0 ? 3 : 2);
        m_columns << column;
        m_grids << grid;
        m_headers << header;
        // The empty entry at the front gathers the "NONE" fields, so they come before the named
        // categories. A field whose category is not in this list gets no row.
        QList<QString> categories{QString()};
        for (const TDisplayDataCategory& c : m_data->GetCategories())
            categories << c.ID;
        for (const QString& category : categories) {
            QTreeWidgetItem* categoryRow = nullptr;
            for (int i = 0; i < fields->Count(); ++i) {
                const TDisplayDataVehicleCheck& field = *fields->At(i);
                // "NONE" is the sheet's header, above every category.
                const bool header = field.CategoryID.compare(QLatin1String("NONE"), Qt::CaseInsensitive) == 0;
                if (!field.Visible
                    || (header ? QString() : field.CategoryID).compare(category, Qt::CaseInsensitive) != 0)
                    continue;
                // The category row is made with its first visible field, so a category without one
                // does not appear.
                if (!categoryRow) {
                    categoryRow = grid->AddCategory(category);
                    categoryRow->setBackground(0, CategoryBrush(palette()));
                    categoryRow->setForeground(0, palette().highlightedText());
                    // The header's group has no caption of its own: its row is kept out of sight.
                    if (category.isEmpty()) {
                        for (int column : {0, 1})
                            categoryRow->setSizeHint(column, QSize(0, 1));
                        // With uniform heights the tree would give all rows the same height, and
                        // the one-pixel size hint would have no effect.
                        grid->setUniformRowHeights(false);
                    }
                }
                TPropertyRow* row = grid->AddRow(categoryRow, field.FieldName, field.DisplayName, RowKind(field));
                // The sheet's header row stands out in the categories' colour.
                if (header)
                    for (int column : {0, 1}) {
                        QFont font(QStringLiteral("Tahoma"), 8);
                        font.setBold(true);
                        row->setFont(column, font);
                        row->setBackground(column, palette().highlight());
                        row->setForeground(column, palette().highlightedText());
                    }
                // The items go in before the value, because the multi-select bits below are worked
                // out from the row's own pick list.
                if (row->Kind() == prkPickList || row->Kind() == prkCheckCombo)
                    row->SetPickList(field.PickListData.split(u','));
                if (row->Kind() == prkMemo)
                    row->SetHeight(TFieldTypeControlIdentifier::RowHeightFor(field.DataType));
                QVariant value = RecordValue(record, field.FieldName);
                // A yes/no kept as text is kept as "true" or "false".
                if (row->Kind() == prkBoolean && value.typeId() == QMetaType::QString) {
                    const QString text = TFieldTypeControlIdentifier::BooleanText(value.toString());
                    if (text != value.toString() && (text == u"true" || text == u"false")) {
                        table->SetRecNo(record + 1);
                        table->Edit();
                        table->FieldByName(field.FieldName)->SetAsString(text);
                        table->Post();
                        value = text;
                    }
                }
                // Each item stands for one bit by its place: "Triangle;Vest" out of Jack,
                // Triangle, Vest is 2 + 4 = 6.
                if (row->Kind() == prkCheckCombo)
                    row->SetValue(TFieldTypeControlIdentifier::MultiSelectBits(row->PickList(), value.toString()));
                else
                    row->SetValue(value.isValid() ? value
                                                  : (field.DataType == ddkButton ? QVariant(field.DefaultValue) : value));
                const TCellStyle style = ContentStyle(record, field, value);
                // The style counts too, so an override that returns csReadOnly locks the row as
                // well as greying it.
                row->SetReadOnly(field.Read_Only || record == m_readOnlyRecord || style == csReadOnly);
                // The header keeps its colour.
                if (!header && (style == csReadOnly || style == csRequired))
                    row->setBackground(1, palette().button());
                else if (!header && style == csMandatory)
                    row->setBackground(1, QColor(Qt::yellow));
                else if (!header && style == csDiffering)
                    row->setBackground(1, QColor(Qt::red));
                // Called last, when the row has its value, style and lock, so an override can
                // still change them.
                RowCreated(record, row, field);
            }
        }
        TField* title = table->FindField(QStringLiteral("check_type_str"));
        // Moved explicitly, because a record without visible fields would not have been read by
        // the loops above.
        table->SetRecNo(record + 1);
        header->setText(title ? title->AsString() : QString());
        // The record number is captured by value; it stays right because a refresh makes new grids
        // with new connections.
        connect(grid, &TPropertyGrid::ValueChanged, this,
                [this, record](TPropertyRow* ARow) { CellEdited(record, ARow); });
        connect(grid, &TPropertyGrid::ButtonClicked, this, [this, record](TPropertyRow* ARow) {
            if (const TDisplayDataVehicleCheck* field = m_data->GetFieldList()->Find(ARow->Name()))
                ButtonClicked(record, *field);
        });
    }
    m_building = false;
}
