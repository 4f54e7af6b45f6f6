/*
 * Prints or exports the module's list of hires, whole or narrowed to one client or site. The
 * selector is filled from the list's own rows, and the picked entry is turned into a filter on
 * that list, which the module's reports and export then read. The list is shared with the window
 * that opened this one, so a filter must not outlast the run: scope guards lift it after each run,
 * and the destructor does so once more.
 */
#include "ExtensionReport.h"

#include "ExtensionDataMod.h"
#include "uBookingScreenCommands.h"

#include "ClientCommon/uRaveSystem.h"
#include "Common/uQVExceptions.h"
#include "Common/uQuorvelDataLayer.h"
#include "Source/controls/uQuorvelButton.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "ui/Dialogs.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QRadioButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

QRadioButton* NewRadio(QWidget* AParent, const char* ACaption, const char* AName)
{
    auto* radio = new QRadioButton(QString::fromLatin1(ACaption), AParent);
    radio->setObjectName(QString::fromLatin1(AName));
    return radio;
}

} // namespace

TfrmExtensionReport::TfrmExtensionReport(TdmExtensions* AOwner, QWidget* AParent)
    : TfrmBaseFormClass(AParent), m_owner(AOwner)
{
    setObjectName(QStringLiteral("frmExtensionReport"));
    SetCaption(QStringLiteral("Extension Report"));

    auto* type = new QGroupBox(QStringLiteral("Report Type"), this);
    type->setObjectName(QStringLiteral("rgReportType"));
    rbByAccount = NewRadio(type, "By Account", "rbByAccount");
    rbBySite = NewRadio(type, "By Site", "rbBySite");
    rbFaxSheet = NewRadio(type, "Fax Sheet", "rbFaxSheet");
    auto* typeLayout = new QVBoxLayout(type);
    // The group gives one signal for all three buttons, so a single handler can follow the report
    // type.
    auto* types = new QButtonGroup(type);
    for (QRadioButton* r : {rbByAccount, rbBySite, rbFaxSheet}) {
        typeLayout->addWidget(r);
        types->addButton(r);
    }
    rbByAccount->setChecked(true);

    auto* style = new QGroupBox(QStringLiteral("Report Style"), this);
    style->setObjectName(QStringLiteral("rgReportStyle"));
    rbAll = NewRadio(style, "All", "rbAll");
    rbSingle = NewRadio(style, "Single", "rbSingle");
    auto* styleLayout = new QVBoxLayout(style);
    auto* styles = new QButtonGroup(style);
    for (QRadioButton* r : {rbAll, rbSingle}) {
        styleLayout->addWidget(r);
        styles->addButton(r);
    }
    rbAll->setChecked(true);

    lbSelector = new QListWidget(this);
    lbSelector->setObjectName(QStringLiteral("lbSelector"));
    pbRunReport = NewCommandButton(this, "Run Report", "pbRunReport");
    pbSpreadsheet = NewCommandButton(this, "Spreadsheet", "pbSpreadsheet");
    pbClose = NewCommandButton(this, "Close", "pbClose");

    auto* left = new QVBoxLayout;
    left->addWidget(type);
    left->addWidget(style);
    left->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addWidget(lbSelector, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (TQuorvelButton* b : {pbRunReport, pbSpreadsheet, pbClose})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);
    resize(520, 320);

    // Switching type raises this twice, once for the button going off and once for the one going
    // on. Acting only on the second fills the selector once, when ReportType already gives the new
    // type.
    connect(types, &QButtonGroup::buttonToggled, this, [this](QAbstractButton*, bool AOn) {
        if (AOn)
            FillSelector();
    });
    connect(styles, &QButtonGroup::buttonToggled, this, [this] { UpdateSelector(); });
    connect(pbRunReport, &TQuorvelButton::Click, this, [this] { RunCommand([this] { RunReport(); }); });
    connect(pbSpreadsheet, &TQuorvelButton::Click, this, [this] { RunCommand([this] { Spreadsheet(); }); });
    connect(pbClose, &TQuorvelButton::Click, this, [this] { SetModalResult(mrOk); });
    // The default buttons were checked before the signals were connected, so the first fill and
    // the selector's starting state are set by hand.
    FillSelector();
    UpdateSelector();
}

TfrmExtensionReport::~TfrmExtensionReport()
{
    ClearFilter();
}

// By Account is also the answer when neither of the other two is checked.
TfrmExtensionReport::TReportType TfrmExtensionReport::ReportType() const
{
    return rbBySite->isChecked() ? rtBySite : rbFaxSheet->isChecked() ? rtFaxSheet : rtByAccount;
}

bool TfrmExtensionReport::Single() const
{
    return rbSingle->isChecked();
}

// A pick matters only for a single report, so for All the list is disabled and takes the button
// colour.
void TfrmExtensionReport::UpdateSelector()
{
    lbSelector->setEnabled(Single());
    lbSelector->setStyleSheet(Single() ? QStringLiteral("QListWidget { background: white; }")
                                       : QStringLiteral("QListWidget { background: palette(button); }"));
}

// Lists each client or site once, in row order. Repeats are found by key, not by the text shown:
// rows for clients 12, 12 and 15 give two entries, and client 12 carries the name from its first
// row. The fax sheet goes by client, like the account report.
void TfrmExtensionReport::FillSelector()
{
    lbSelector->clear();
    TkbmMemTable* list = m_owner->List();
    if (!list->Active())
        return;
    QStringList seen;
    // The walk moves the current record of the shared list, so its number is kept and put back
    // afterwards. An empty list has no record to return to.
    const int mark = list->RecNo();
    for (list->First(); !list->Eof(); list->Next()) {
        QString key, entry;
        if (ReportType() == rtBySite) {
            key = entry = list->FieldByName(QStringLiteral("ReturnSite"))->AsString();
        } else {
            key = list->FieldByName(QStringLiteral("Client No"))->AsString();
            entry = key + QStringLiteral(", ") + list->FieldByName(QStringLiteral("Name"))->AsString();
        }
        // A row without its client or site has nothing to pick it by.
        if (key.trimmed().isEmpty() || seen.contains(key))
            continue;
        seen.append(key);
        lbSelector->addItem(entry);
    }
    if (mark > 0)
        list->SetRecNo(mark);
}

// Undoes the "number, name" form built by FillSelector. Only the first separator counts, so "12,
// Smith, Jones" gives "12". An entry without one is returned whole.
QString TfrmExtensionReport::ClientOf(const QString& AEntry)
{
    const qsizetype comma = AEntry.indexOf(QStringLiteral(", "));
    return comma < 0 ? AEntry : AEntry.left(comma);
}

// ReturnSite with the value O'Neil becomes [ReturnSite] = 'O''Neil'. A new filter replaces the one
// before, so a loop over clients need not clear it in between.
void TfrmExtensionReport::FilterBy(const QString& AField, const QString& AValue)
{
    // The value is quoted, quotes doubled: a name never becomes part of the expression.
    m_owner->List()->SetFilter(u'[' + AField + QStringLiteral("] = ") + TQuorvelDataLayer::SQLQuotedValue(AValue));
}

void TfrmExtensionReport::ClearFilter()
{
    // Saved rows stay hidden by the list's own filter.
    m_owner->List()->SetFilter(QString());
}

void TfrmExtensionReport::RunReport()
{
    const QListWidgetItem* picked = lbSelector->currentItem();
    if (Single() && !picked) {
        ShowMessage(QStringLiteral("Please select an account or site first"));
        return;
    }
    // Lifts the filter on every way out from here, including a cancelled question or an exception
    // from a report.
    const auto unfilter = qScopeGuard([this] { ClearFilter(); });
    switch (ReportType()) {
    case rtByAccount:
        if (Single())
            FilterBy(QStringLiteral("Client No"), ClientOf(picked->text()));
        m_owner->PrintByAccount();
        break;
    case rtBySite:
        if (Single())
            FilterBy(QStringLiteral("ReturnSite"), picked->text());
        m_owner->PrintBySite();
        break;
    case rtFaxSheet:
        if (Single()) {
            // The fax draws on two sources, the filtered list and the client's heading, so both
            // must be set to the same client before printing.
            FilterBy(QStringLiteral("Client No"), ClientOf(picked->text()));
            m_owner->OpenClient(ClientOf(picked->text()));
            m_owner->PrintFaxSheet();
            break;
        }
        // The full run goes to the printer without a preview, so it is confirmed first. Anything
        // but OK prints nothing.
        if (MessageDlg(QStringLiteral("This will print all the faxes"), mtConfirmation, mbOKCancel) != mrOk)
            return;
        TRaveSystem* reports = m_owner->Reports();
        // Set up before the destination changes, so a fax that fails halfway still leaves later
        // reports going to the preview.
        const auto preview = qScopeGuard([reports] { reports->DefaultDest = TRaveSystem::TDestination::Preview; });
        reports->DefaultDest = TRaveSystem::TDestination::Printer;
        // The selector holds each client once, so a client with several hires gets one fax
        // covering them all.
        for (int i = 0; i < lbSelector->count(); ++i) {
            const QString client = ClientOf(lbSelector->item(i)->text());
            FilterBy(QStringLiteral("Client No"), client);
            m_owner->OpenClient(client);
            m_owner->PrintFaxSheet();
        }
        break;
    }
}

void TfrmExtensionReport::Spreadsheet()
{
    // Lifts the filter even when the export throws, as it does for an empty list.
    const auto unfilter = qScopeGuard([this] { ClearFilter(); });
    if (Single() && lbSelector->currentItem())
        FilterBy(QStringLiteral("Client No"), ClientOf(lbSelector->currentItem()->text()));
    m_owner->ExportToSpreadsheet();
}
