/*
 * Builds a property grid from the searchable attribute definitions of one entity type and turns
 * the rows filled in it into an SQL condition. InitialiseForEntityType rebuilds nodes and rows by
 * walking the group tree through AddLevel, which moves and filters the definitions it was given.
 * From then on the nodes carry the state: an edit or SetRowValue marks a node as having a value,
 * and BuildSearchSQL reads the marked rows back together with their definition keys.
 */
#include "Source/attributes/fraEntityAttributeSearch.h"

#include "Common/uQuorvelDataLayer.h"
#include "Source/attributes/fraEntityAttributeEditor.h"
#include "Source/attributes/uAttributeDefinition.h"
#include "Source/attributes/uAttributeManager.h"
#include "Source/attributes/uAttributeValueReadWriter.h"
#include "Source/attributes/uListItemRecord.h"
#include "Source/attributes/uListManager.h"
#include "ui/PropertyGrid.h"
#include "vcl/DateTime.h"
#include "vcl/DateTimeFormat.h"
#include "vcl/Variants.h"

#include <QHeaderView>
#include <QVBoxLayout>

namespace {

// The kind picks only the editor; BuildSearchSQL chooses the comparison by data type. A type
// without a case gets a text row, yet only String is searched by part of its text.
TPropertyRowKind SearchKind(quint8 AType)
{
    switch (AType) {
    case 2:
    case AttributeDataType::Number: return prkInteger;
    case AttributeDataType::YesNo: return prkBoolean;
    case AttributeDataType::Decimal: return prkFloat;
    case AttributeDataType::Currency: return prkCurrency;
    case AttributeDataType::Date:
    case 11: return prkDate;
    case AttributeDataType::List: return prkPickList;
    default: return prkText;
    }
}

QString Quoted(const QString& AText)
{
    return TQuorvelDataLayer::SQLQuotedValue(AText);
}

} // namespace

TframeEntityAttributeSearch::TframeEntityAttributeSearch(QWidget* AParent)
    : QFrame(AParent), m_grid(new TPropertyGrid(this))
{
    setObjectName(QStringLiteral("frameEntityAttributeSearch"));
    m_grid->setObjectName(QStringLiteral("vgAttributes"));
    m_grid->header()->resizeSection(0, 170);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
    // An edit only ever sets the flag. Emptying the editor leaves HasValue true, which is why
    // BuildSearchSQL tests for empty text as well.
    connect(m_grid, &TPropertyGrid::ValueChanged, this, [this](TPropertyRow* row) {
        if (TAttributeNode* node = m_nodes.FindByRow(row))
            node->HasValue = true;
    });
}

TframeEntityAttributeSearch::~TframeEntityAttributeSearch() = default;

void TframeEntityAttributeSearch::InitialiseForEntityType(const QString& AEntityType,
                                                          TAttributeDefinition* ADefinitions)
{
    m_entityType = AEntityType;
    m_definitions = ADefinitions;
    // Nodes and categories point at items of the grid, so they are dropped before the grid deletes
    // those items.
    m_nodes.Clear();
    m_categories.clear();
    m_grid->clear();
    // AddLevel takes its pick lists from m_listItems, so the items must be loaded before the first
    // level is built.
    m_listItems = TListManager::GetInstance()->NewListItemRecord();
    AttributeGrid::LoadListItems(ADefinitions, m_listItems.get());
    AddLevel(QString(), nullptr, true);
    AttributeGrid::HideEmptyCategories(m_categories);
}

void TframeEntityAttributeSearch::AddLevel(const QString& AParentKey, QTreeWidgetItem* AParentRow, bool AMerging)
{
    TAttributeDefinition* d = m_definitions;
    QList<QPair<QString, QTreeWidgetItem*>> merged;
    d->SetParentGroupFilter(m_entityType, AParentKey);
    // Subgroups wait until this loop has ended, because a nested call puts its own parent filter
    // on the same definitions and would move this cursor.
    for (d->First(); !d->Eof(); d->Next()) {
        const bool group = d->GetAttributeGroup();
        const QString caption = d->GetAttributeName();
        const quint8 type = group ? 0 : d->GetDataType();
        // A match gets no row of its own. A group remembers its key with the row found, so its
        // children can go there later; an attribute adds its key to ExtraKeys.
        if (TAttributeNode* match = m_nodes.FindMatch(group, caption, type, d->GetEntitySubType(), AMerging)) {
            if (group)
                merged.append({d->GetPkey(), match->GridRow});
            else
                match->ExtraKeys << d->GetPkey();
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
        } else {
            node->DataType = type;
            TPropertyRow* row =
                AttributeGrid::AddRow(m_grid, AParentRow, node->DefinitionKey, caption, SearchKind(type));
            if (type == AttributeDataType::List) {
                node->Items = m_listItems->ItemValuesOfRelatedItem(node->DefinitionKey);
                row->SetPickList(node->Items);
            }
            node->GridRow = row;
        }
        m_nodes.Add(std::move(node));
    }
    d->ClearFilter();
    // Copied out first, since the recursive calls append to m_nodes.
    QList<QPair<QString, QTreeWidgetItem*>> groups;
    for (int i = 0; i < m_nodes.Count(); ++i) {
        const TAttributeNode* n = m_nodes.At(i);
        if (n->Kind == TAttributeNode::nkGroup && n->ParentGroupKey == AParentKey)
            groups.append({n->DefinitionKey, n->GridRow});
    }
    for (const auto& g : groups)
        AddLevel(g.first, g.second, AMerging);
    // The children are looked up by the merged group's own key but placed under the row already
    // there, with AMerging false from here down.
    for (const auto& pair : merged)
        AddLevel(pair.first, pair.second, false);
}

void TframeEntityAttributeSearch::SetRowValue(TAttributeNode* ANode, const QVariant& AValue)
{
    // Validity counts, not truth: false and 0 are values to search for.
    ANode->HasValue = AValue.isValid();
    static_cast<TPropertyRow*>(ANode->GridRow)->SetValue(AValue);
}

QString TframeEntityAttributeSearch::BuildSearchSQL() const
{
    QStringList clauses;
    for (int i = 0; i < m_nodes.Count(); ++i) {
        const TAttributeNode* n = m_nodes.At(i);
        if (n->Kind != TAttributeNode::nkAttribute || !n->HasValue)
            continue;
        const QVariant value = static_cast<TPropertyRow*>(n->GridRow)->Value();
        QString test;
        if (n->DataType == AttributeDataType::String) {
            // The escape character is doubled before the wildcards get theirs: "5%!" becomes
            // "5!%!!", while doubling it last would also double the new marks. Empty text is
            // skipped because '%%' would match any stored text.
            QString typed = value.toString();
            if (typed.isEmpty())
                continue;
            // Typed "%" and "_" are text to find, not wildcards.
            typed.replace(u'!', QStringLiteral("!!"))
                .replace(u'%', QStringLiteral("!%"))
                .replace(u'_', QStringLiteral("!_"));
            test =
                QStringLiteral("ATTRIBUTE_VALUE LIKE ") + Quoted(u'%' + typed + u'%') + QStringLiteral(" ESCAPE '!'");
        } else if (n->DataType == AttributeDataType::Date || n->DataType == 11) {
            test = QStringLiteral("ATTRIBUTE_VALUE = ")
                   + Quoted(TAttributeValueReadWriter::StoredText(AttributeDataType::Date, value));
        } else {
            // Compared in the form the value is stored in.
            const QString text = TAttributeValueReadWriter::StoredText(n->DataType, value);
            if (text.isEmpty())
                continue;
            test = QStringLiteral("ATTRIBUTE_VALUE = ") + Quoted(text);
        }
        QStringList alternatives;
        // The value may be stored under any definition sharing the row, so their tests are joined
        // with OR inside one sub-select.
        for (const QString& key : QStringList{n->DefinitionKey} + n->ExtraKeys)
            alternatives << QStringLiteral("((ATTRIBUTE_DEFINITION_ID = ") + Quoted(key) + QStringLiteral(") AND (")
                                + test + QStringLiteral("))");
        clauses << QStringLiteral("(ENTITY_ID IN (SELECT ENTITY_ID FROM ATTRIBUTE_VALUES WHERE (ENTITY_TYPE = ")
                       + Quoted(m_entityType) + QStringLiteral(") AND (") + alternatives.join(QStringLiteral(" OR "))
                       + QStringLiteral(")))");
    }
    // With no clause even the entity type test is left out, so callers can tell an empty search by
    // the empty text.
    if (clauses.isEmpty())
        return QString();
    return QStringLiteral("(ENTITY_TYPE = ") + Quoted(m_entityType) + QStringLiteral(") AND ")
           + clauses.join(QStringLiteral(" AND "));
}
