/*
 * Shows the attributes of an entity in a property grid and writes the entered values back.
 * InitialiseWithSubTypes loads the list items and walks the definitions level by level through
 * AddLevel, first for the entity type itself and then for each subtype. Nodes tie definition keys
 * to grid rows and keep what a row does not hold, such as the multi-select mask and whether there
 * is a value. SaveValues checks the mandatory rows, writes through the reader/writer and applies
 * the result or adds it to a batch. These walks move and refilter the caller's definitions record,
 * so its position does not survive them.
 */
#include "Source/attributes/fraEntityAttributeEditor.h"

#include "Source/attributes/uAttributeDefinition.h"
#include "Source/attributes/uAttributeManager.h"
#include "Source/attributes/uAttributeValueReadWriter.h"
#include "Source/attributes/uListItemRecord.h"
#include "Source/attributes/uListManager.h"
#include "memtable/DataSet.h"
#include "ui/PropertyGrid.h"
#include "vcl/Currency.h"
#include "vcl/DateTime.h"
#include "vcl/NumberFormat.h"
#include "vcl/Variants.h"

#include <QCursor>
#include <QHeaderView>
#include <QMenu>
#include <QVBoxLayout>

namespace {

// The colour of mandatory value cells (clYellow).
const QColor MandatoryColour(255, 255, 0);

// A multi-select list gets a button row, whose click leads to ChooseMultiSelect; a type without a
// case here, such as Time, is edited as text.
TPropertyRowKind EditorKind(quint8 AType, bool AMultiSelect)
{
    switch (AType) {
    case AttributeDataType::Number: return prkInteger;
    case AttributeDataType::YesNo: return prkBoolean;
    case AttributeDataType::Decimal: return prkFloat;
    case AttributeDataType::Currency: return prkCurrency;
    case AttributeDataType::Date: return prkDate;
    case AttributeDataType::List: return AMultiSelect ? prkButton : prkPickList;
    default: return prkText;
    }
}

// A value as read (text in the type's text form, or the type's own value) in the form of
// the row's editor; null when there is none to show.
QVariant ToRowValue(quint8 AType, const QVariant& AValue)
{
    if (VarIsNull(AValue) || VarIsEmpty(AValue))
        return {};
    const bool text = AValue.metaType().id() == QMetaType::QString;
    const QString s = AValue.toString();
    // Empty text counts as no value, so the row stays blank and HasValue false; parsing it would
    // give 0 or False instead.
    if (text && s.isEmpty())
        return {};
    switch (AType) {
    case AttributeDataType::Number: return text ? QVariant(s.toInt()) : QVariant(AValue.toInt());
    case AttributeDataType::Decimal: return text ? QVariant(StrToFloatDef(s, 0)) : QVariant(AValue.toDouble());
    case AttributeDataType::Currency: return text ? QVariant::fromValue(StrToCurrDef(s, Currency())) : AValue;
    case AttributeDataType::YesNo: return text ? QVariant(s == QLatin1String("True")) : QVariant(AValue.toBool());
    default: return AValue;
    }
}

} // namespace

namespace AttributeGrid {

QTreeWidgetItem* AddCategory(TPropertyGrid* AGrid, QTreeWidgetItem* AParent, const QString& ACaption)
{
    if (!AParent)
        return AGrid->AddCategory(ACaption);
    // The item is created under its parent first, because Qt applies spanning and expanding only
    // to an item that is already in a tree.
    auto* category = new QTreeWidgetItem(AParent);
    category->setText(0, ACaption);
    category->setFirstColumnSpanned(true);
    // Enabled is the only flag, so the heading can be neither selected nor edited.
    category->setFlags(Qt::ItemIsEnabled);
    QFont font = category->font(0);
    font.setBold(true);
    category->setFont(0, font);
    AParent->setExpanded(true);
    category->setExpanded(true);
    return category;
}

TPropertyRow* AddRow(TPropertyGrid* AGrid, QTreeWidgetItem* AParent, const QString& AName, const QString& ACaption,
                     int AKind)
{
    TPropertyRow* row = AGrid->AddRow(AParent, AName, ACaption, TPropertyRowKind(AKind));
    // A row without a parent is placed in the tree here, as a top level item.
    if (!AParent)
        AGrid->addTopLevelItem(row);
    return row;
}

void HideEmptyCategories(const QList<QTreeWidgetItem*>& ACategories)
{
    for (QTreeWidgetItem* category : ACategories) {
        // A category counts as empty when it has no children or all of them are hidden; the search
        // stops at the first visible one.
        bool visible = false;
        for (int i = 0; i < category->childCount() && !visible; ++i)
            visible = !category->child(i)->isHidden();
        if (!visible)
            category->setHidden(true);
    }
}

// Collects the keys of the list attributes across the whole definitions record, leaving out groups
// and internal fields, and loads their items in one call. AddLevel later picks each attribute's
// items from that result by its key.
void LoadListItems(TAttributeDefinition* ADefinitions, TListItemRecord* AItems)
{
    QStringList keys;
    ADefinitions->ClearFilter();
    for (ADefinitions->First(); !ADefinitions->Eof(); ADefinitions->Next())
        if (!ADefinitions->GetAttributeGroup() && !ADefinitions->IsInternal()
            && ADefinitions->GetAttributeDataType() == AttributeDataType::List)
            keys << ADefinitions->GetPkey();
    // Without list attributes there is nothing to ask for, so the record is opened empty and not
    // queried with an empty key list.
    if (keys.isEmpty())
        AItems->LoadEmpty();
    else
        AItems->LoadByRelatedItemID(QStringLiteral("ATTRIBUTE"), keys);
}

} // namespace AttributeGrid

TframeEntityAttributeEditor::TframeEntityAttributeEditor(QWidget* AParent)
    : QFrame(AParent), m_grid(new TPropertyGrid(this))
{
    setObjectName(QStringLiteral("frameEntityAttributeEditor"));
    m_grid->setObjectName(QStringLiteral("vgAttributes"));
    m_grid->header()->resizeSection(0, 170);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
    // An edit turns a row that had no value into one that has, so RowValue returns what was
    // entered and no longer null.
    connect(m_grid, &TPropertyGrid::ValueChanged, this, [this](TPropertyRow* row) {
        if (TAttributeNode* node = m_nodes.FindByRow(row))
            node->HasValue = true;
    });
    connect(m_grid, &TPropertyGrid::ButtonClicked, this, &TframeEntityAttributeEditor::ChooseMultiSelect);
}

TframeEntityAttributeEditor::~TframeEntityAttributeEditor() = default;

void TframeEntityAttributeEditor::InitialiseWithSubTypes(const QString& AEntityType, const QStringList& AEntitySubTypes,
                                                         const QStringList& AEntitySubTypeIDs,
                                                         TAttributeDefinition* ADefinitions,
                                                         TAttributeValueReadWriter* AReadWriter,
                                                         const QString& AEntityID, const QList<TDataSet*>& ADataSets,
                                                         const QStringList&)
{
    m_entityType = AEntityType;
    m_definitions = ADefinitions;
    m_readWriter = AReadWriter;
    m_entityID = AEntityID;
    m_dataSets = ADataSets;
    // Nodes and categories point to items of the grid, so they are emptied before the grid deletes
    // those items.
    m_nodes.Clear();
    m_categories.clear();
    m_grid->clear();
    // Names and IDs of the subtypes are parallel lists, read by the same index below. A mismatch
    // is refused after the old rows are gone, so the grid is then empty.
    if (AEntitySubTypes.size() != AEntitySubTypeIDs.size())
        throw EframeEntityAttributeEditor(QStringLiteral("EntitySubTypeArray Count <> AEntitySubTypeIDArray Count"));
    m_listItems = TListManager::GetInstance()->NewListItemRecord();
    AttributeGrid::LoadListItems(ADefinitions, m_listItems.get());
    // Definitions without a subtype come first, with merging off. Each subtype follows with
    // merging on, a flag that FindMatch receives when it looks for an existing row to share.
    AddLevel(QString(), nullptr, false, QString(), QString());
    for (int i = 0; i < AEntitySubTypes.size(); ++i)
        AddLevel(QString(), nullptr, true, AEntitySubTypes[i], AEntitySubTypeIDs[i]);
    // Done once after the last level, because a subtype may still add rows to a group that was
    // empty until then.
    AttributeGrid::HideEmptyCategories(m_categories);
}

// Adds the rows for one parent group and one subtype, then descends into the groups. The descent
// waits until the loop has ended, because each call filters and moves the same definitions record
// and would upset a walk still under way.
void TframeEntityAttributeEditor::AddLevel(const QString& AParentKey, QTreeWidgetItem* AParentRow, bool AMerging,
                                           const QString& ASubType, const QString& ASubTypeID)
{
    TAttributeDefinition* d = m_definitions;
    QList<QPair<QString, QTreeWidgetItem*>> merged;
    d->SetFilter(m_entityType, ASubType, ASubTypeID, AParentKey);
    for (d->First(); !d->Eof(); d->Next()) {
        const bool group = d->GetAttributeGroup();
        const QString caption = d->GetAttributeName();
        const quint8 type = group ? 0 : d->GetDataType();
        // A definition that matches an existing node gets no row of its own. A group's key is
        // paired with the existing category, so that its children are placed there; an attribute's
        // key joins the node, where StageValues finds it through FindByAnyKey.
        if (TAttributeNode* match = m_nodes.FindMatch(group, caption, type, d->GetEntitySubType(), AMerging)) {
            if (group)
                merged.append({d->GetPkey(), match->GridRow});
            else
                match->ExtraKeys.append(d->GetPkey()); // one row, a value for each definition
            continue;
        }
        auto node = std::make_unique<TAttributeNode>();
        node->DefinitionKey = d->GetPkey();
        node->GroupIndex = d->GetGroupIndex();
        node->Mandatory = d->GetMandatory();
        node->ParentGroupKey = d->GetParentGroupID();
        node->SubTypeID = d->GetEntitySubTypeID();
        if (group) {
            node->Kind = TAttributeNode::nkGroup;
            node->GridRow = AttributeGrid::AddCategory(m_grid, AParentRow, caption);
            m_categories.append(node->GridRow);
            m_nodes.Add(std::move(node));
            continue;
        }
        node->DataType = type;
        node->MultiSelect = type == AttributeDataType::List && d->GetMultiSelect();
        if (type == AttributeDataType::List)
            node->Items = m_listItems->ItemValuesOfRelatedItem(node->DefinitionKey);
        QVariant value;
        m_readWriter->ReadValue(d, m_entityID, value, m_dataSets);
        TPropertyRow* row = AttributeGrid::AddRow(m_grid, AParentRow, node->DefinitionKey, caption,
                                                  EditorKind(type, node->MultiSelect));
        node->GridRow = row;
        if (node->MultiSelect) {
            node->Mask = VarIsNull(value) ? 0 : MultiSelectMask(node->Items, VarToStr(value));
            // A mask of 0 is a full answer, meaning that nothing is ticked, so a multi-select row
            // counts as having a value even when none was stored.
            node->HasValue = true;
            row->SetValue(MultiSelectText(node->Items, node->Mask));
        } else {
            if (type == AttributeDataType::List)
                row->SetPickList(node->Items);
            const QVariant shown = ToRowValue(type, value);
            node->HasValue = shown.isValid();
            if (node->HasValue)
                row->SetValue(shown);
        }
        if (node->Mandatory)
            row->setBackground(1, MandatoryColour);
        m_nodes.Add(std::move(node));
    }
    d->ClearFilter();
    // The children belong to the merged definition's key but are shown under the category that was
    // there before.
    for (const auto& pair : merged)
        AddLevel(pair.first, pair.second, false, ASubType, ASubTypeID);
    // The groups are copied out first, because the calls below add to m_nodes. All nodes are
    // searched, so a group made by an earlier level is visited again with this subtype's filter,
    // which finds the subtype's own attributes under it.
    QList<QPair<QString, QTreeWidgetItem*>> groups;
    for (int i = 0; i < m_nodes.Count(); ++i) {
        const TAttributeNode* n = m_nodes.At(i);
        if (n->Kind == TAttributeNode::nkGroup && n->ParentGroupKey == AParentKey)
            groups.append({n->DefinitionKey, n->GridRow});
    }
    for (const auto& g : groups)
        AddLevel(g.first, g.second, AMerging, ASubType, ASubTypeID);
}

QVariant TframeEntityAttributeEditor::RowValue(const TAttributeNode* ANode) const
{
    // A multi-select row is represented by its mask, the same form that SetRowValue takes.
    if (ANode->MultiSelect)
        return QVariant(qulonglong(ANode->Mask));
    if (!ANode->HasValue)
        return {};
    return static_cast<TPropertyRow*>(ANode->GridRow)->Value();
}

void TframeEntityAttributeEditor::SetRowValue(TAttributeNode* ANode, const QVariant& AValue)
{
    // The node must be that of an attribute: the GridRow of a group is a category item, for which
    // this cast would not hold.
    auto* row = static_cast<TPropertyRow*>(ANode->GridRow);
    if (ANode->MultiSelect) {
        ANode->Mask = AValue.toULongLong();
        row->SetValue(MultiSelectText(ANode->Items, ANode->Mask));
        return;
    }
    ANode->HasValue = AValue.isValid();
    row->SetValue(AValue);
}

// Gives the value in the form to be written: the text of the ticked items for multi-select, and
// empty text where there is no value. The mandatory check uses the same form, so it tests just
// what would be written.
QVariant TframeEntityAttributeEditor::SaveValue(const TAttributeNode* ANode) const
{
    if (ANode->MultiSelect)
        return MultiSelectText(ANode->Items, ANode->Mask);
    const QVariant v = RowValue(ANode);
    return v.isValid() ? v : QVariant(QString());
}

void TframeEntityAttributeEditor::ChooseMultiSelect(TPropertyRow* ARow)
{
    TAttributeNode* node = m_nodes.FindByRow(ARow);
    if (!node || !node->MultiSelect)
        return;
    QMenu menu(this);
    for (int i = 0; i < node->Items.size(); ++i) {
        QAction* a = menu.addAction(node->Items[i]);
        a->setCheckable(true);
        // Bit i of the mask stands for item i, so a mask of 5 ticks the first and the third item.
        // The 1 is widened to 64 bits before the shift, which covers items 0 to 63.
        a->setChecked(node->Mask & (quint64(1) << i));
        // The mask is read from the node at the time of the toggle, so changes build on one
        // another: with 5, ticking the second item gives 5 | 2 = 7, and then unticking the first
        // gives 7 & ~1 = 6.
        connect(a, &QAction::toggled, this, [this, node, i](bool on) {
            SetRowValue(node, qulonglong(on ? node->Mask | (quint64(1) << i) : node->Mask & ~(quint64(1) << i)));
        });
    }
    // exec returns only when the menu has closed, so the local menu and its actions live as long
    // as they are needed.
    menu.exec(QCursor::pos());
}

void TframeEntityAttributeEditor::SaveValues(TAttributeDefinition* ADefinitions, TAttributeValueReadWriter* AReadWriter,
                                             const QString& AEntityID, const QList<TDataSet*>& ADataSets,
                                             const QStringList& AExclusionList, TResolveBatch* ABatch)
{
    // When there is no attribute to save, neither the batch nor the store is touched.
    if (!StageValues(ADefinitions, AReadWriter, AEntityID, ADataSets, AExclusionList))
        return;
    // With a batch the values only join it, and saving them is left to whoever resolves the batch;
    // without one they are applied at once.
    if (ABatch)
        AReadWriter->AddToSave(*ABatch);
    else
        AReadWriter->ApplyUpdates();
}

bool TframeEntityAttributeEditor::StageValues(TAttributeDefinition* ADefinitions,
                                              TAttributeValueReadWriter* AReadWriter, const QString& AEntityID,
                                              const QList<TDataSet*>& ADataSets, const QStringList& AExclusionList)
{
    m_grid->setCurrentIndex(QModelIndex()); // posts the value being edited
    if (!ADefinitions->IsActive() || ADefinitions->IsEmpty())
        return false;
    // The captions of all empty mandatory rows are gathered before the exception is thrown, so one
    // message names them all. This comes before the first WriteValue, so a refused save has
    // written nothing.
    QString missing;
    for (int i = 0; i < m_nodes.Count(); ++i) {
        const TAttributeNode* n = m_nodes.At(i);
        if (n->Kind == TAttributeNode::nkAttribute && n->Mandatory && VarToStr(SaveValue(n)).isEmpty())
            missing += n->GridRow->text(0) + u'\n';
    }
    if (!missing.isEmpty())
        throw EAttributeNodeList(QStringLiteral("Please make sure you have filled in the following: ")
                                 + QStringLiteral("\n\n") + missing);
    bool seen = false;
    // Goes through the definitions and not the nodes, so a row shared by several definitions is
    // written once for each of them.
    ADefinitions->ClearFilter();
    for (ADefinitions->First(); !ADefinitions->Eof(); ADefinitions->Next()) {
        if (ADefinitions->GetAttributeGroup())
            continue;
        // Set before the exclusions are tested, so the result says whether the record holds any
        // attribute at all, not whether a value was written; groups alone do not count.
        seen = true;
        if (!AExclusionList.isEmpty() && AExclusionList.contains(ADefinitions->GetInternalField()))
            continue;
        const TAttributeNode* node = m_nodes.FindByAnyKey(ADefinitions->GetPkey());
        // A definition that was given no row in the grid keeps its stored value.
        if (!node)
            continue;
        AReadWriter->WriteValue(ADefinitions, AEntityID, SaveValue(node), ADataSets);
    }
    return seen;
}
