/*
 * Shows a check list whose rows hold a display text, a tick and a key, and returns the ticked keys
 * as comma-separated SQL literals. Initialize has to run before the dialog is shown: it calls the
 * subclass's LoadItems and then sorts. The subclasses fill the list from the lookups, mostly
 * through AddRows, which turns each record into a node. The site dialog also reads its options
 * from the frame that is its parent. Reloading clears the nodes, and the ticks go with them.
 */
#include "Source/criteria/frmQuorvelCriteriaMultiSelector.h"

#include "ClientCommon/uQuorvelAppClientApplication.h"
#include "Source/criteria/fraQuorvelCriteriaMultiSelector.h"
#include "Source/criteria/uCriteriaLookups.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "ui/TreeList.h"
#include "vcl/StrUtils.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// These names identify the columns and also address the cells of each node, so both uses must stay
// the same.
const QString colDisplay = QStringLiteral("colDisplay");
const QString colSelected = QStringLiteral("colSelected");
const QString colValue = QStringLiteral("colValue");

} // namespace

TfrmQuorvelCriteriaMultiSelector::TfrmQuorvelCriteriaMultiSelector(QWidget* AParent) : TForm(AParent)
{
    resize(277, 208);
    tlMultiSelect = new TTreeList(this);
    tlMultiSelect->setObjectName(QStringLiteral("tlMultiSelect"));
    tlMultiSelect->SetShowRoot(false);
    tlMultiSelect->AddColumn({colDisplay, QStringLiteral("Name"), tcText, true, true});
    tlMultiSelect->AddColumn({colSelected, QStringLiteral("Selected"), tcCheckBox, false, true});
    tlMultiSelect->AddColumn({colValue, QString(), tcText, true, false});

    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    SetModalResultOnClick(btnOK, mrOk);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    SetModalResultOnClick(btnCancel, mrCancel);
    btnSelectAll = new QPushButton(QStringLiteral("&Select All"), this);
    btnSelectAll->setObjectName(QStringLiteral("btnSelectAll"));
    connect(btnSelectAll, &QPushButton::clicked, this, &TfrmQuorvelCriteriaMultiSelector::SelectAll);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnSelectAll);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    // Kept so that subclasses can insert their own widgets into the row.
    m_buttonRow = buttons;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tlMultiSelect, 1);
    layout->addLayout(buttons);
}

void TfrmQuorvelCriteriaMultiSelector::Initialize()
{
    // Loading is left out of the constructor because LoadItems is virtual and the subclass part
    // does not exist yet at that point.
    LoadItems();
    tlMultiSelect->SortBy(colDisplay, Qt::AscendingOrder);
}

void TfrmQuorvelCriteriaMultiSelector::AddItem(const QString& ADisplayText, const QString& AValue)
{
    TTreeListNode* node = tlMultiSelect->AddNode();
    node->SetValue(colDisplay, ADisplayText);
    node->SetChecked(colSelected, false);
    node->SetValue(colValue, AValue);
}

void TfrmQuorvelCriteriaMultiSelector::AddRows(TDataSet* ADataSet, const QString& AFirst, const QString& ASecond,
                                               const QString& AValueField)
{
    // A null or closed dataset adds no rows.
    if (!ADataSet || !ADataSet->Active())
        return;
    // The walk moves the dataset's own cursor and leaves it at the end.
    for (ADataSet->First(); !ADataSet->Eof(); ADataSet->Next()) {
        QString text = ADataSet->FieldByName(AFirst)->AsString();
        // With two fields, North and NTH are shown as "North, NTH"; an empty second name leaves
        // just "North".
        if (!ASecond.isEmpty())
            text += QStringLiteral(", ") + ADataSet->FieldByName(ASecond)->AsString();
        AddItem(text, ADataSet->FieldByName(AValueField)->AsString());
    }
}

void TfrmQuorvelCriteriaMultiSelector::SelectAll()
{
    for (int i = 0; i < tlMultiSelect->NodeCount(); ++i)
        tlMultiSelect->Node(i)->SetChecked(colSelected, true);
}

QString TfrmQuorvelCriteriaMultiSelector::Value() const
{
    QString result;
    // Keys follow the order of the nodes: ticking HQ and A'B gives 'HQ','A''B'. With no ticks the
    // result is empty.
    for (int i = 0; i < tlMultiSelect->NodeCount(); ++i) {
        TTreeListNode* node = tlMultiSelect->Node(i);
        if (!node->Checked(colSelected))
            continue;
        if (!result.isEmpty())
            result += u',';
        // Inner single quotes are doubled so that a value stays one literal.
        result += QuotedStr(node->Value(colValue).toString().remove(u'"'));
    }
    return result;
}

// --- sites

TfrmQuorvelCriteriaSiteMultiSelector::TfrmQuorvelCriteriaSiteMultiSelector(QWidget* AParent)
    : TfrmQuorvelCriteriaMultiSelector(AParent)
{
    setObjectName(QStringLiteral("frmQuorvelCriteriaSiteMultiSelector"));
    SetCaption(QStringLiteral("Site Select"));
    resize(340, 476);
    btnOtherSites = new QPushButton(QStringLiteral("&Other Sites"), this);
    btnOtherSites->setObjectName(QStringLiteral("btnOtherSites"));
    // The cast holds because the base constructor stores a QHBoxLayout; position 1 is just after
    // Select All.
    static_cast<QHBoxLayout*>(ButtonRow())->insertWidget(1, btnOtherSites);
    connect(btnOtherSites, &QPushButton::clicked, this, [this] {
        LoadAllSites();
        btnOtherSites->setVisible(false);
    });
    TframeQuorvelCriteriaSiteMultiSelector* frame = Frame();
    // Without a site frame as parent both options are false, so Other Sites is hidden and
    // LoadItems takes the full list.
    const bool managedOnly = frame && frame->ManagedSitesOnly();
    const bool singleSite = frame && frame->SingleSite();
    btnOtherSites->setVisible(managedOnly);
    // Ticking every row would contradict a single choice.
    btnSelectAll->setVisible(!singleSite);
    if (singleSite) {
        // Ticking a row first clears every other tick.
        tlMultiSelect->OnChecking = [this](TTreeListNode* node, const QString& column, bool checked, bool&) {
            // Unticking needs no action here. This also stops any recursion if the SetChecked
            // calls below come back to this handler.
            if (column != colSelected || !checked)
                return;
            for (int i = 0; i < tlMultiSelect->NodeCount(); ++i)
                if (tlMultiSelect->Node(i) != node)
                    tlMultiSelect->Node(i)->SetChecked(colSelected, false);
        };
    }
}

TframeQuorvelCriteriaSiteMultiSelector* TfrmQuorvelCriteriaSiteMultiSelector::Frame() const
{
    // Gives null when the parent is missing or of another class, so callers test the result.
    return qobject_cast<TframeQuorvelCriteriaSiteMultiSelector*>(parent());
}

void TfrmQuorvelCriteriaSiteMultiSelector::LoadItems()
{
    TframeQuorvelCriteriaSiteMultiSelector* frame = Frame();
    if (!frame || !frame->ManagedSitesOnly() || m_allSites) {
        LoadAllSites();
        return;
    }
    tlMultiSelect->Clear();
    ICriteriaLookups* lookups = CriteriaLookups();
    if (!lookups)
        return;
    // The current site is added separately after the sites it manages, in the same "name, ID" form
    // that AddRows builds. If Locate does not find it, only the managed sites are listed.
    const QString siteID = CurrentSiteID();
    AddRows(lookups->ManagedSites(siteID), QStringLiteral("Site Name"), QStringLiteral("MANAGED_SITE_ID"),
            QStringLiteral("MANAGED_SITE_ID"));
    TDataSet* sites = lookups->Sites();
    if (sites && sites->Active() && sites->Locate(QStringLiteral("Site ID"), siteID))
        AddItem(sites->FieldByName(QStringLiteral("Site Name"))->AsString() + QStringLiteral(", ")
                    + sites->FieldByName(QStringLiteral("Site ID"))->AsString(),
                sites->FieldByName(QStringLiteral("Site ID"))->AsString());
}

void TfrmQuorvelCriteriaSiteMultiSelector::LoadAllSites()
{
    // Remembered so that a later Initialize keeps the full list instead of going back to the
    // managed sites.
    m_allSites = true;
    tlMultiSelect->Clear();
    if (ICriteriaLookups* lookups = CriteriaLookups())
        AddRows(lookups->Sites(), QStringLiteral("Site Name"), QStringLiteral("Site ID"), QStringLiteral("Site ID"));
    // The Other Sites button calls this directly, without the sort in Initialize.
    tlMultiSelect->SortBy(colDisplay, Qt::AscendingOrder);
}

// --- groups

TfrmQuorvelCriteriaGroupMultiSelector::TfrmQuorvelCriteriaGroupMultiSelector(QWidget* AParent)
    : TfrmQuorvelCriteriaMultiSelector(AParent)
{
    setObjectName(QStringLiteral("frmQuorvelCriteriaGroupMultiSelector"));
    SetCaption(QStringLiteral("Group Select"));
    resize(344, 475);
    ckHideArchived = new QCheckBox(QStringLiteral("Hide Archived"), this);
    ckHideArchived->setObjectName(QStringLiteral("ckHideArchived"));
    // Ticked before the connection is made, so this does not trigger a load during construction.
    ckHideArchived->setChecked(true);
    static_cast<QHBoxLayout*>(ButtonRow())->insertWidget(1, ckHideArchived);
    // Uses Initialize rather than LoadItems so that the refilled list is sorted again.
    connect(ckHideArchived, &QCheckBox::toggled, this, [this] { Initialize(); });
}

void TfrmQuorvelCriteriaGroupMultiSelector::LoadItems()
{
    // Clearing first prevents duplicate rows on a reload and leaves the list empty when there are
    // no lookups.
    tlMultiSelect->Clear();
    if (ICriteriaLookups* lookups = CriteriaLookups())
        AddRows(lookups->Groups(ckHideArchived->isChecked()), QStringLiteral("Group"), QStringLiteral("DESCRIPTION"),
                QStringLiteral("Group"));
}

// --- rates

TfrmQuorvelCriteriaRateMultiSelector::TfrmQuorvelCriteriaRateMultiSelector(QWidget* AParent)
    : TfrmQuorvelCriteriaMultiSelector(AParent)
{
    setObjectName(QStringLiteral("frmQuorvelCriteriaRateMultiSelector"));
    SetCaption(QStringLiteral("Rate Select"));
}

void TfrmQuorvelCriteriaRateMultiSelector::LoadItems()
{
    tlMultiSelect->Clear();
    // The empty second field name makes AddRows show the rate alone, which is also the key.
    if (ICriteriaLookups* lookups = CriteriaLookups())
        AddRows(lookups->Rates(), QStringLiteral("Rate"), QString(), QStringLiteral("Rate"));
}
