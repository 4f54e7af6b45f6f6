/*
 * Shows the audit records of one key under a category and its sub-topics in a modal grid window.
 * The constructor does the work: it opens the query, builds the columns and then connects the grid
 * to the rows through a data source. ShowAuditHistory creates the window on the stack, so the
 * query lives just as long as the dialog is open.
 */
#include "UfrmAuditHistory.h"

#include "Common/uQuorvelDataLayer.h"
#include "memtable/DataSource.h"
#include "middleware/mwClientQuery.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmAuditHistory::TfrmAuditHistory(const QString& ACategory, const QString& AKey, QWidget* AOwner)
    : TfrmQuorvelForm(AOwner), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmAuditHistory"));
    SetCaption(QStringLiteral("View History"));
    CaptionSuffix = AKey;
    TQuorvelDataLayer* layer = QuorvelDataLayer();
    m_history.reset(layer->CreateQuery(nullptr, QStringLiteral("TdmSecurity.AuditHistory")));
    // The sub-topics are matched by a bound pattern whose own wildcards are escaped.
    QString category = ACategory;
    // The escape character is doubled first; done last, it would double the marks added for the
    // wildcards. "Rate_50%" becomes "Rate!_50!%".
    category.replace(u'!', QStringLiteral("!!"))
        .replace(u'%', QStringLiteral("!%"))
        .replace(u'_', QStringLiteral("!_"));
    // The plain category goes in unescaped, apart from the pattern. The slash before the wildcard
    // keeps "Booking" from also matching "Bookings".
    layer->OpenQuery(m_history.get(), {AKey, ACategory, category + QStringLiteral("/%")}, true, 0);
    grdHistory = new TDataGrid(this);
    grdHistory->setObjectName(QStringLiteral("grdHistory"));
    grdHistory->AddColumn(QStringLiteral("DATETIME"), QStringLiteral("Date/Time"), 130);
    grdHistory->AddColumn(QStringLiteral("USERID"), QStringLiteral("User"), 90);
    grdHistory->AddColumn(QStringLiteral("FULLNAME"), QStringLiteral("Name"), 130);
    grdHistory->AddColumn(QStringLiteral("SITEID"), QStringLiteral("Site"), 60);
    grdHistory->AddColumn(QStringLiteral("TOPIC"), QStringLiteral("Topic"), 130);
    grdHistory->AddColumn(QStringLiteral("MESSAGESTR"), QStringLiteral("Details"), 260);
    grdHistory->AddColumn(QStringLiteral("ERRORMSG"), QStringLiteral("Result"), 160);
    m_source->SetDataSet(m_history.get());
    grdHistory->SetDataSource(m_source.get());
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdHistory, 1);
    layout->addLayout(buttons);
    resize(1000, 420);
    connect(btnClose, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
}

// Defined here because the unique_ptr members need the complete query and data source types to
// delete them.
TfrmAuditHistory::~TfrmAuditHistory() = default;

void TfrmAuditHistory::ShowAuditHistory(const QString& ACategory, const QString& AKey)
{
    TfrmAuditHistory form(ACategory, AKey);
    DialogPresenter().ShowModalForm(form);
}
