/*
 * Drives the client search: it builds the criteria and attribute tabs, turns their contents into
 * SQL, runs the query and reports the number of rows in the label. Initialise has to come first,
 * since it creates the criteria object that the searches and the type filter use. The SearchBy
 * methods fill in criteria and go through RunSearch, so they share one query and one record limit.
 * That query comes from the TClient held here and is attached to the data source once it is open.
 */
#include "uClientListUIHelper.h"

#include "uClient.h"

#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "Common/uClientDetailsSettingsConfigGroup.h"
#include "Common/uQuorvelDataLayer.h"
#include "Source/attributes/fraEntityAttributeSearch.h"
#include "Source/attributes/uAttributeDefinition.h"
#include "Source/attributes/uAttributeManager.h"
#include "Source/criteria/uQuorvelClientCriteria.h"
#include "memtable/DataSet.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/DataGrid.h"

#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

bool AccountRefEnabled()
{
    return QuorvelAppClientConfigManager()->ClientDetailsSettingsConfigGroup()->GetClientAccountRefEnabled();
}

} // namespace

TClientListUIHelper::TClientListUIHelper(TDataGrid* AGrid, TDataSource* ASource, QLabel* AStatus)
    : m_grid(AGrid), m_source(ASource), m_status(AStatus), m_client(new TClient())
{}

// The header only declares the types its unique_ptr members hold, so the destructor has to be
// defined here, where those types are complete.
TClientListUIHelper::~TClientListUIHelper() = default;

void TClientListUIHelper::Initialise(QTabWidget* ATabs)
{
    ShowFoundCount(0);
    m_source->SetDataSet(nullptr);
    BuildColumns();

    auto* fields = new QWidget(ATabs);
    fields->setObjectName(QStringLiteral("tsClientFields"));
    m_criteria.reset(QuorvelClientCriteriaManager()->CreateClientCriteria(QStringLiteral("ClientSearch")));
    m_criteria->BuildControls(fields, 6);
    ATabs->addTab(fields, QStringLiteral("Client Fields"));

    // The attribute frame is handed a plain pointer to the definitions, so this member has to keep
    // them alive while the frame uses them.
    m_definitions = AttributeManager()->NewAttributeDefinition();
    m_definitions->LoadSearchableByEntityType(QStringLiteral("CLIENT"), true);
    bool searchable = false;
    TDataSet* ds = m_definitions->GetDataset();
    // One searchable definition is enough, so the scan stops after the first non-zero SEARCHABLE.
    // A null or closed dataset counts as none; m_attributeSearch then stays null, which RunSearch
    // takes as no attribute condition.
    if (ds && ds->Active())
        for (ds->First(); !ds->Eof() && !searchable; ds->Next())
            searchable = ds->FieldByName(QStringLiteral("SEARCHABLE"))->AsInteger() != 0;
    if (searchable) {
        auto* attributes = new QWidget(ATabs);
        attributes->setObjectName(QStringLiteral("tsClientAttributes"));
        m_attributeSearch = new TframeEntityAttributeSearch(attributes);
        (new QVBoxLayout(attributes))->addWidget(m_attributeSearch);
        m_attributeSearch->InitialiseForEntityType(QStringLiteral("CLIENT"), m_definitions.get());
        ATabs->addTab(attributes, QStringLiteral("Client Attributes"));
    }
}

// Clears the grid first because RunSearch calls this again for each search. The account reference
// setting is read afresh each time, so its column can come or go between searches.
void TClientListUIHelper::BuildColumns()
{
    m_grid->ClearColumns();
    auto add = [this](const char* AField, const char* ACaption, int AWidth) {
        return m_grid->AddColumn(QString::fromLatin1(AField), QString::fromLatin1(ACaption), AWidth);
    };
    auto check = [](TGridColumn* AColumn) {
        AColumn->SetKind(gckCheckBox);
        AColumn->SetCheckedValue(-1);
        AColumn->SetUncheckedValue(0);
    };
    add("Client No", "Client No.", 69);
    add("Account No", "Account No.", 91);
    if (AccountRefEnabled())
        add("ACCOUNT_REF", "Account Ref", 80);
    TGridColumn* type = add("Client Type", "Type", 80);
    // AText arrives as the stored code and leaves as the caption: "p" and "P" both show Private,
    // while an empty or other code shows Unknown.
    type->OnGetDisplayText = [](TGridColumn*, int, QString& AText) {
        const QString code = AText.toUpper();
        AText = code == QLatin1String("P")   ? QStringLiteral("Private")
                : code == QLatin1String("C") ? QStringLiteral("Company")
                                             : QStringLiteral("Unknown");
    };
    add("Name", "Client Name", 209);
    add("Name2", "Forename(s)", 162);
    add("Licence No", "Licence No", 64);
    check(add("ClientStatus", "On Stop", 72));
    check(add("bad_risk", "Bad Risk", 72));
    add("Contact Address1", "Address 1", 64);
    add("Contact Post Code", "Post Code", 64);
    add("Contact Address2", "Contact Address2", 64);
    add("Contact Town", "Contact Town", 64);
    add("Contact County", "Contact County", 64);
    add("EMail", "Email", 64);
    add("Contact Telephone No", "Contact Phone No", 64);
    add("Contact Mobile No", "Mobile", 64);
    for (int i = 0; i < m_grid->ColumnCount(); ++i)
        m_grid->Column(i)->SetFiltering(false);
}

void TClientListUIHelper::RunSearch()
{
    m_criteria->CheckMandatoryItems();
    const QString attributeCondition = m_attributeSearch ? m_attributeSearch->BuildSearchSQL() : QString();
    // The reset comes before the SQL is read, and is told whether attributes take part. When they
    // do, the placeholder below becomes WHERE plus the condition; otherwise no replacement is
    // made.
    m_client->ResetSearchQuery(!attributeCondition.isEmpty());
    TMWClientQuery* q = m_client->GetQuery();
    QString sql = q->SQL();
    m_criteria->ApplyToSQL(sql);
    if (!attributeCondition.isEmpty())
        sql.replace(QStringLiteral("<%ATTRIBUTE_VALUES_WHERCLAUSE%>"), QStringLiteral("WHERE ") + attributeCondition);
    // The source lets go of the query before it is closed and gets it back only after it has been
    // reopened. If opening throws, the source stays without a dataset and the label keeps its
    // earlier count.
    m_source->SetDataSet(nullptr);
    BuildColumns();
    q->Close();
    q->SetSQL(sql);
    // RecordLimit is the one parameter value passed, and FoundCountText compares the row count
    // with the same constant.
    QuorvelDataLayer()->OpenQuery(q, {RecordLimit}, true, 0);
    m_source->SetDataSet(q);
    ShowFoundCount(q->RecordCount());
}

void TClientListUIHelper::SetClientTypeFilter(const QString& AFilter)
{
    // The control is written with the caption of its choice.
    QString value;
    if (AFilter == QLatin1String("P"))
        value = QStringLiteral("Private");
    else if (AFilter == QLatin1String("C"))
        value = QStringLiteral("Company");
    else if (AFilter == QLatin1String("Both"))
        value = QStringLiteral("Both");
    else
        return;
    m_criteria->SetItemValue(QStringLiteral("ClientType"), value);
    m_criteria->DisableItem(QStringLiteral("ClientType"));
}

void TClientListUIHelper::SearchByAccountNo(const QString& AAccountNo)
{
    m_criteria->SetItemValue(QStringLiteral("AccountNo"), AAccountNo);
    RunSearch();
}

void TClientListUIHelper::SearchByLicenceNo(const QString& ALicenceNo)
{
    m_criteria->SetItemValue(QStringLiteral("LicenceNumber"), ALicenceNo);
    RunSearch();
}

void TClientListUIHelper::SearchByName(const QString& AName)
{
    m_criteria->SetItemValue(QStringLiteral("ClientName"), AName);
    RunSearch();
}

void TClientListUIHelper::SearchByNameAndForename(const QString& AName, const QString& AForename)
{
    m_criteria->SetItemValue(QStringLiteral("ClientName"), AName);
    m_criteria->SetItemValue(QStringLiteral("ClientName2"), AForename);
    RunSearch();
}

// "#1042" searches for account number 1042, "'AB12" for licence number AB12, and "Smith! John" for
// name Smith with forename John. The prefixes are tested before the "!", so "#A!B" means account
// number A!B.
void TClientListUIHelper::SearchByText(const QString& AText)
{
    // A bare prefix is no criterion: it must not list every client.
    if (AText.trimmed() == QLatin1String("#") || AText.trimmed() == QLatin1String("'"))
        return;
    if (AText.startsWith(u'#'))
        SearchByAccountNo(AText.mid(1));
    else if (AText.startsWith(u'\''))
        SearchByLicenceNo(AText.mid(1));
    else if (const qsizetype bang = AText.indexOf(u'!'); bang >= 0)
        SearchByNameAndForename(AText.left(bang), AText.mid(bang + 1).trimmed().left(99));
    else
        SearchByName(AText);
}

QString TClientListUIHelper::FoundCountText(int ACount)
{
    QString text =
        QStringLiteral("  ") + QString::number(ACount) + u' ' + QStringLiteral("Clients") + QStringLiteral(" Found. ");
    // 12 rows give only the count. 3000 rows add the notice, even when exactly 3000 clients match.
    if (ACount == RecordLimit)
        text += QStringLiteral("Max records (") + QString::number(ACount)
                + QStringLiteral(") reached - refine Search Criteria.");
    return text;
}

void TClientListUIHelper::ShowFoundCount(int ACount)
{
    m_status->setText(FoundCountText(ACount));
}
