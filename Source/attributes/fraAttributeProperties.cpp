/*
 * Edits one attribute definition together with the value list assigned to it. Load keeps pointers
 * to the caller's records and fills the controls through Cancel; Save checks the entries, posts
 * the definition, brings the list assignment into line and calls OnSaved. The default value has an
 * editor built for the selected data type, and its text form carries the value over when the type
 * or the list changes. The lists and their items are loaded when first needed and then kept,
 * shared by the list label, the default value's choices and the list window.
 */
#include "Source/attributes/fraAttributeProperties.h"

#include "Source/attributes/uAttributeDefinition.h"
#include "Source/attributes/uAttributeManager.h"
#include "Source/attributes/uAttributeValueReadWriter.h"
#include "Source/attributes/uInternalSystemAttributeRegistry.h"
#include "Source/attributes/uListAssignment.h"
#include "Source/attributes/uListItemRecord.h"
#include "Source/attributes/uListManager.h"
#include "Source/attributes/uListRecord.h"
#include "Source/attributes/uListUIManager.h"
#include "memtable/DataSet.h"
#include "ui/Dialogs.h"
#include "vcl/Currency.h"
#include "vcl/DateTime.h"
#include "vcl/DateTimeFormat.h"
#include "vcl/NumberFormat.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

namespace {

// The RELATED_ITEM_TYPE of assignments that belong to attributes. Together with the attribute's
// key it forms the pair by which Cancel and Save find the assignment row.
const QString AttributeItemType = QStringLiteral("ATTRIBUTE");
// A date edit at its minimum shows blank.
const QDate BlankDate(1899, 12, 30);

} // namespace

TframeAttributeProperties::TframeAttributeProperties(QWidget* AParent)
    : QGroupBox(QStringLiteral("Attribute Details"), AParent)
{
    setObjectName(QStringLiteral("frameAttributeProperties"));
    edtCaption = new QLineEdit(this);
    edtCaption->setObjectName(QStringLiteral("edtCaption"));
    chkSearchable = new QCheckBox(QStringLiteral("Searchable"), this);
    chkSearchable->setObjectName(QStringLiteral("chkSearchable"));
    chkMandatory = new QCheckBox(QStringLiteral("Mandatory"), this);
    chkMandatory->setObjectName(QStringLiteral("chkMandatory"));
    chkInternalField = new QCheckBox(QStringLiteral("Internal Field"), this);
    chkInternalField->setObjectName(QStringLiteral("chkInternalField"));

    pnlInternal = new QWidget(this);
    cbInternalField = new QComboBox(pnlInternal);
    cbInternalField->setObjectName(QStringLiteral("cbInternalField"));
    auto* internal = new QFormLayout(pnlInternal);
    internal->addRow(QStringLiteral("Internal Field"), cbInternalField);

    pnlField = new QWidget(this);
    cbFieldType = new QComboBox(pnlField);
    cbFieldType->setObjectName(QStringLiteral("cbFieldType"));
    // The type code is kept as item data, so the selection is read and set by code and does not
    // depend on the order or wording of the entries.
    for (int i = 0; i < TAttributeManager::GetAllowedDataTypeCount(); ++i) {
        const quint8 type = TAttributeManager::GetAllowedDataType(i);
        cbFieldType->addItem(TAttributeManager::DataTypeName(type), int(type));
    }
    pnlList = new QWidget(pnlField);
    lblListName = new QLabel(pnlList);
    lblListName->setObjectName(QStringLiteral("lblListName"));
    btnSelectList = new QToolButton(pnlList);
    btnSelectList->setObjectName(QStringLiteral("btnSelectList"));
    btnSelectList->setText(QStringLiteral("..."));
    chkMultiSelect = new QCheckBox(QStringLiteral("Multi Select"), pnlList);
    chkMultiSelect->setObjectName(QStringLiteral("chkMultiSelect"));
    auto* list = new QHBoxLayout(pnlList);
    list->setContentsMargins(0, 0, 0, 0);
    list->addWidget(new QLabel(QStringLiteral("List"), pnlList));
    list->addWidget(lblListName, 1);
    list->addWidget(btnSelectList);
    list->addWidget(chkMultiSelect);
    auto* field = new QFormLayout(pnlField);
    field->addRow(QStringLiteral("Field Type"), cbFieldType);
    // The holder keeps its place in the form while the editor inside it is swapped.
    // MakeDefaultEditor finds it by its object name, so the two names must agree.
    auto* holder = new QWidget(pnlField);
    holder->setObjectName(QStringLiteral("pnlDefaultValue"));
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    field->addRow(QStringLiteral("Default Value"), holder);
    field->addRow(pnlList);

    btnSave = new QPushButton(QStringLiteral("&Save"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* layout = new QVBoxLayout(this);
    auto* top = new QFormLayout;
    top->addRow(QStringLiteral("Caption"), edtCaption);
    layout->addLayout(top);
    layout->addWidget(chkSearchable);
    layout->addWidget(chkMandatory);
    layout->addWidget(chkInternalField);
    layout->addWidget(pnlInternal);
    layout->addWidget(pnlField);
    layout->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    connect(chkInternalField, &QCheckBox::toggled, this, &TframeAttributeProperties::UpdatePanels);
    // A type chosen by the user rebuilds the default editor. The text is read from the old editor
    // before it is replaced, so a default of 12 in a Number editor arrives as 12 in a text editor.
    // During loading Cancel builds the editor itself.
    connect(cbFieldType, &QComboBox::currentIndexChanged, this, [this] {
        if (m_loading)
            return;
        MakeDefaultEditor(DefaultValueText());
        UpdatePanels();
    });
    connect(btnSelectList, &QToolButton::clicked, this, &TframeAttributeProperties::ChooseList);
    connect(btnSave, &QPushButton::clicked, this, &TframeAttributeProperties::Save);
    connect(btnCancel, &QPushButton::clicked, this, &TframeAttributeProperties::Cancel);
}

// Defined here because deleting the records held by the unique_ptr members needs their complete
// types, which the header only forward declares.
TframeAttributeProperties::~TframeAttributeProperties() = default;

void TframeAttributeProperties::EnsureLists()
{
    // m_lists stands for both records, as they are created and loaded together.
    if (m_lists)
        return;
    m_lists = TListManager::GetInstance()->NewListRecord();
    m_lists->LoadLists();
    m_items = TListManager::GetInstance()->NewListItemRecord();
    m_items->LoadAll(true);
}

QString TframeAttributeProperties::ListName(const QString& AListID)
{
    if (AListID.isEmpty())
        return QString();
    EnsureLists();
    // Lookup reads the name without moving to the found row, so the current list stays where it
    // is. An ID that is not found gives an empty name.
    const QVariant name =
        m_lists->GetDataset()->Lookup(QStringLiteral("LIST_ID"), AListID, QStringLiteral("LIST_NAME"));
    return name.toString();
}

quint8 TframeAttributeProperties::SelectedDataType() const
{
    // With no entry selected, as when Cancel does not find the stored type in the combo, the type
    // counts as String and the default value gets a plain text editor.
    return cbFieldType->currentIndex() < 0 ? AttributeDataType::String : quint8(cbFieldType->currentData().toInt());
}

void TframeAttributeProperties::Load(TAttributeDefinition* ADefinitions, TListAssignment* AAssignments)
{
    m_definitions = ADefinitions;
    m_assignments = AAssignments;
    Cancel();
}

void TframeAttributeProperties::Cancel()
{
    if (!m_definitions)
        return;
    // While this is set, selecting the type below does not rebuild the default editor, which would
    // otherwise work with the previous attribute's text and list.
    m_loading = true;
    // A pending assignment row is dropped before Locate moves the dataset to another row.
    TDataSet* assignments = m_assignments ? m_assignments->GetDataset() : nullptr;
    if (assignments && assignments->Active() && (assignments->State() == dsEdit || assignments->State() == dsInsert))
        assignments->Cancel();
    const QString entityType = m_definitions->GetEntityType();
    edtCaption->setText(m_definitions->GetAttributeName());
    chkSearchable->setChecked(m_definitions->GetSearchable());
    chkMandatory->setChecked(m_definitions->GetMandatory());
    const bool internal = m_definitions->IsInternal();
    chkInternalField->setChecked(internal);
    // The choices depend on the entity type, so they are rebuilt on each load. The item data is
    // the registered name, which is what the definition stores. A stored name that is no longer
    // registered leaves nothing selected, and Save then asks for a field.
    cbInternalField->clear();
    for (TInternalSystemAttributeRegistration* r :
         AttributeManager()->InternalSystemAttributes()->ForEntityType(entityType))
        cbInternalField->addItem(r->Caption, r->Name());
    cbInternalField->setCurrentIndex(internal ? cbInternalField->findData(m_definitions->GetInternalField()) : -1);
    const int typeIndex = cbFieldType->findData(int(m_definitions->GetAttributeDataType()));
    cbFieldType->setCurrentIndex(typeIndex);
    // Cleared before the search, so that an attribute without an assignment does not take over the
    // list of the one shown before.
    m_listID.clear();
    if (m_assignments && m_assignments->IsActive()
        && m_assignments->GetDataset()->Locate(QStringLiteral("RELATED_ITEM_ID;RELATED_ITEM_TYPE"),
                                               QVariantList{m_definitions->GetPkey(), AttributeItemType}))
        m_listID = m_assignments->GetListID();
    lblListName->setText(ListName(m_listID));
    chkMultiSelect->setChecked(m_definitions->GetMultiSelect());
    // Must follow the search for the list, because the editor of a List attribute takes its
    // choices from m_listID.
    MakeDefaultEditor(m_definitions->GetDefaultValue());
    m_loading = false;
    UpdatePanels();
}

void TframeAttributeProperties::UpdatePanels()
{
    const bool internal = chkInternalField->isChecked();
    pnlInternal->setVisible(internal);
    pnlField->setVisible(!internal);
    // This panel follows the type alone; as a child of pnlField it is hidden along with it for an
    // internal field.
    pnlList->setVisible(SelectedDataType() == AttributeDataType::List);
}

// Builds the editor for the selected type, fills it from the text form and puts it in place of the
// old one. Text that does not suit the type falls back: numbers to 0, a check box to unticked
// unless the text is exactly True, a list to its blank entry.
void TframeAttributeProperties::MakeDefaultEditor(const QString& AText)
{
    const quint8 type = SelectedDataType();
    auto* holder = pnlField->findChild<QWidget*>(QStringLiteral("pnlDefaultValue"));
    QWidget* editor = nullptr;
    switch (type) {
    case AttributeDataType::Number: {
        auto* spin = new QSpinBox(pnlField);
        spin->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        // The text is read as a floating point number and then cut to a whole one, so 12.7 taken
        // over from a Decimal editor becomes 12.
        spin->setValue(int(StrToFloatDef(AText, 0)));
        editor = spin;
        break;
    }
    case AttributeDataType::Decimal: {
        auto* spin = new QDoubleSpinBox(pnlField);
        // Range and decimals are set before the value, because a spin box clamps and rounds what
        // it is given: with Qt's defaults of 99.99 and two places, 123.4567 would end up as 99.99.
        spin->setRange(-1e12, 1e12);
        spin->setDecimals(4);
        spin->setValue(StrToFloatDef(AText, 0));
        editor = spin;
        break;
    }
    case AttributeDataType::YesNo: {
        auto* check = new QCheckBox(pnlField);
        check->setChecked(AText == QLatin1String("True"));
        editor = check;
        break;
    }
    case AttributeDataType::Currency: {
        auto* spin = new QDoubleSpinBox(pnlField);
        spin->setRange(-1e12, 1e12);
        spin->setDecimals(2);
        spin->setValue(StrToCurrDef(AText, Currency()).ToDouble());
        editor = spin;
        break;
    }
    case AttributeDataType::Date: {
        auto* date = new QDateEdit(pnlField);
        // A QDateEdit has no empty state, so its minimum date stands for no default, and
        // DefaultValueText turns it back into empty text.
        date->setMinimumDate(BlankDate);
        // A single space, since Qt takes an empty special value text as none and would show the
        // minimum date itself.
        date->setSpecialValueText(QStringLiteral(" "));
        date->setCalendarPopup(true);
        date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        date->setDate(AText.isEmpty() ? BlankDate : TAttributeValueReadWriter::ISOToDateTime(AText).ToQDate());
        editor = date;
        break;
    }
    case AttributeDataType::Time: {
        auto* time = new QTimeEdit(pnlField);
        TDateTime t;
        if (TryStrToTime(AText, t))
            time->setTime(t.ToQDateTime().time());
        editor = time;
        break;
    }
    case AttributeDataType::List: {
        auto* combo = new QComboBox(pnlField);
        // The blank first entry stands for no default. findText gives -1 for text that the list
        // does not hold, and max raises that to 0, so a value from another list falls back to this
        // entry.
        combo->addItem(QString());
        if (!m_listID.isEmpty()) {
            EnsureLists();
            combo->addItems(m_items->ItemValuesOfList(m_listID));
        }
        combo->setCurrentIndex(std::max(0, combo->findText(AText)));
        editor = combo;
        break;
    }
    default: {
        auto* edit = new QLineEdit(pnlField);
        edit->setText(AText);
        editor = edit;
    }
    }
    editor->setObjectName(QStringLiteral("edtDefaultValue"));
    // The caller has read the old editor's text by now, so the widget can go before its successor
    // takes its place in the holder.
    if (edtDefaultValue)
        delete edtDefaultValue;
    editor->setParent(holder);
    holder->layout()->addWidget(editor);
    edtDefaultValue = editor;
    // Kept for DefaultValueText: Decimal and Currency share one widget class and differ only in
    // their text form. When the user changes the type, the combo already shows the new one while
    // the old editor is still to be read.
    m_editorType = type;
}

QString TframeAttributeProperties::DefaultValueText() const
{
    if (!edtDefaultValue)
        return QString();
    // The editor is recognised by its widget class. None of the classes tested derives from
    // another, so the order of the tests does not matter.
    if (auto* e = qobject_cast<QLineEdit*>(edtDefaultValue))
        return e->text();
    if (auto* s = qobject_cast<QSpinBox*>(edtDefaultValue))
        return QString::number(s->value());
    if (auto* c = qobject_cast<QCheckBox*>(edtDefaultValue))
        return c->isChecked() ? QStringLiteral("True") : QStringLiteral("False");
    if (auto* d = qobject_cast<QDateEdit*>(edtDefaultValue))
        return d->date() == BlankDate ? QString()
                                      : TAttributeValueReadWriter::DateTimeToISO(TDateTime::FromQDate(d->date()));
    if (auto* t = qobject_cast<QTimeEdit*>(edtDefaultValue))
        return TimeToStr(EncodeTime(t->time().hour(), t->time().minute(), t->time().second(), 0));
    if (auto* c = qobject_cast<QComboBox*>(edtDefaultValue))
        return c->currentText();
    if (auto* s = qobject_cast<QDoubleSpinBox*>(edtDefaultValue))
        return m_editorType == AttributeDataType::Currency ? CurrToStr(Currency(s->value())) : FloatToStr(s->value());
    return QString();
}

void TframeAttributeProperties::SetList(const QString& AListID)
{
    // Read while the editor for the old list still exists. The rebuilt editor keeps the value if
    // the new list holds it too and otherwise shows the blank entry.
    const QString typed = DefaultValueText();
    m_listID = AListID;
    lblListName->setText(ListName(m_listID));
    MakeDefaultEditor(typed);
}

void TframeAttributeProperties::ChooseList()
{
    EnsureLists();
    // Makes the attribute's present list the current one, so that the window opens on it.
    if (!m_listID.isEmpty())
        m_lists->Locate(QStringLiteral("LIST_ID"), m_listID);
    // The window works on these same two records, so after OK the choice is simply the current row
    // of m_lists.
    if (TListUIManager::GetInstance()->SelectList(m_lists.get(), m_items.get()) == mrOk) {
        if (!m_lists->IsEmpty())
            SetList(m_lists->GetPkey());
        return;
    }
    // What the window changed and did not store is dropped, or a later save would send it.
    m_lists->LoadLists();
    m_items->LoadAll(true);
    // Loading again loses the position, so the attribute's list is made current once more.
    if (!m_listID.isEmpty())
        m_lists->Locate(QStringLiteral("LIST_ID"), m_listID);
}

void TframeAttributeProperties::Save()
{
    if (!m_definitions)
        return;
    const bool internal = chkInternalField->isChecked();
    const quint8 type = SelectedDataType();
    // The checks come before Edit, so a refused save leaves the definition row untouched and the
    // entries in the controls. For an internal field the data type is not used, so a missing list
    // does not matter there.
    if (edtCaption->text().trimmed().isEmpty())
        throw EAttributeManager(QStringLiteral("Please enter a Caption"));
    if (!internal && type == AttributeDataType::List && m_listID.isEmpty())
        throw EAttributeManager(QStringLiteral("A list must be selected"));
    if (internal && cbInternalField->currentIndex() < 0)
        throw EAttributeManager(QStringLiteral("An internal field must be selected"));
    m_definitions->Edit();
    m_definitions->SetAttributeName(edtCaption->text().trimmed());
    m_definitions->SetSearchable(chkSearchable->isChecked());
    m_definitions->SetMandatory(chkMandatory->isChecked());
    // Cleared for each attribute and set again below for list attributes alone, so a change away
    // from List does not leave the flag behind.
    m_definitions->SetMultiSelect(false);
    if (internal) {
        m_definitions->SetInternalField(cbInternalField->currentData().toString());
        // A definition has either an internal field or a data type with a default value; each
        // branch clears what belongs to the other.
        m_definitions->SetAttributeDataType(0);
        m_definitions->SetDefaultValue(QString());
    } else {
        m_definitions->SetAttributeDataType(type);
        m_definitions->SetInternalField(QString());
        m_definitions->SetDefaultValue(DefaultValueText());
    }
    m_definitions->Post();

    const QString key = m_definitions->GetPkey();
    const bool listType = !internal && type == AttributeDataType::List;
    if (listType) {
        m_definitions->Edit();
        m_definitions->SetMultiSelect(chkMultiSelect->isChecked());
        m_definitions->Post();
    }
    if (m_assignments && m_assignments->IsActive()) {
        const bool found = m_assignments->GetDataset()->Locate(QStringLiteral("RELATED_ITEM_ID;RELATED_ITEM_TYPE"),
                                                               QVariantList{key, AttributeItemType});
        // An existing assignment is edited only when the list differs, so saving an unchanged
        // attribute does not mark the assignment as changed. A list attribute without an
        // assignment gets a new one, and an attribute that is no longer a list loses the one it
        // had.
        if (listType && found) {
            if (m_assignments->GetListID() != m_listID) {
                m_assignments->Edit();
                m_assignments->SetListID(m_listID);
                m_assignments->Post();
            }
        } else if (listType) {
            m_assignments->Append();
            m_assignments->SetRelatedItemID(key);
            m_assignments->SetRelatedItemType(AttributeItemType);
            m_assignments->SetListID(m_listID);
            m_assignments->Post();
        } else if (found)
            m_assignments->Delete();
    }
    // Runs last, when the definition and its assignment are both posted, so the handler sees the
    // finished rows.
    if (OnSaved)
        OnSaved();
}
