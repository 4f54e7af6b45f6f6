/*
 * Lets the user fill in search fields, sends them to the portal's risk list as a GET and shows the
 * reply text or the error message in a memo. The constructor builds the widgets and connects the
 * button to Search. Search has SearchURL turn the fields into an address and passes it to the call
 * object that RiskGetList creates once. The answer arrives later through the handlers registered
 * there, so Search itself returns nothing.
 */
#include "UfrmQuorvelRiskList.h"

#include "ClientCommon/uHTTPBuilder.h"
#include "ClientCommon/uHTTPServiceCall.h"
#include "ClientCommon/uOnlineServiceSettings.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TfrmQuorvelRiskList::TfrmQuorvelRiskList(QWidget* AOwner) : TfrmBaseFormClass(AOwner)
{
    setObjectName(QStringLiteral("frmQuorvelRiskList"));
    SetCaption(QStringLiteral("Quorvel Risk List"));
    auto* toolBar = new QToolBar(this);
    actShowSearch = toolBar->addAction(QStringLiteral("Show Search"));
    actShowSearch->setObjectName(QStringLiteral("actShowSearch"));
    actShowSearch->setCheckable(true);
    // Matches the panel, which starts visible. The toggled signal comes only with a change, so the
    // two have to agree at the start.
    actShowSearch->setChecked(true);

    pnlSearch = new QWidget(this);
    pnlSearch->setObjectName(QStringLiteral("pnlSearch"));
    auto* form = new QFormLayout(pnlSearch);
    cmbType = new QComboBox(pnlSearch);
    cmbType->setObjectName(QStringLiteral("cmbType"));
    // The empty first entry is the one selected at the start and means no filter; SearchURL leaves
    // it out. The same goes for the visibility box below.
    cmbType->addItems({QString(), QStringLiteral("DRIVER"), QStringLiteral("VEHICLE"), QStringLiteral("CLIENT")});
    cmbVisibility = new QComboBox(pnlSearch);
    cmbVisibility->setObjectName(QStringLiteral("cmbVisibility"));
    cmbVisibility->addItems({QString(), QStringLiteral("PRIVATE"), QStringLiteral("SHARED")});
    edtFromDate = new QDateEdit(pnlSearch);
    edtFromDate->setObjectName(QStringLiteral("edtFromDate"));
    edtToDate = new QDateEdit(pnlSearch);
    edtToDate->setObjectName(QStringLiteral("edtToDate"));
    // A date edit has no empty state, so the minimum date stands for "not set". At that value the
    // control shows its special text, here a space, because an empty special text would turn the
    // feature off and show the date itself. SearchURL compares with the same minimum.
    for (QDateEdit* date : {edtFromDate, edtToDate}) {
        date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        date->setCalendarPopup(true);
        date->setSpecialValueText(QStringLiteral(" "));
        date->setDate(date->minimumDate());
    }
    edtKeywords = new QLineEdit(pnlSearch);
    edtKeywords->setObjectName(QStringLiteral("edtKeywords"));
    btnSearch = new QPushButton(QStringLiteral("Search"), pnlSearch);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    form->addRow(QStringLiteral("Type"), cmbType);
    form->addRow(QStringLiteral("Visibility"), cmbVisibility);
    form->addRow(QStringLiteral("From Date"), edtFromDate);
    form->addRow(QStringLiteral("To Date"), edtToDate);
    form->addRow(QStringLiteral("Keywords"), edtKeywords);
    form->addRow(btnSearch);

    grdRisks = new QTableWidget(0, 4, this);
    grdRisks->setObjectName(QStringLiteral("grdRisks"));
    grdRisks->setHorizontalHeaderLabels({QStringLiteral("Primary Party"), QStringLiteral("Summary"),
                                         QStringLiteral("Created At"), QStringLiteral("Created By")});
    grdRisks->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdRisks->horizontalHeader()->setStretchLastSection(true);
    mmoReply = new QPlainTextEdit(this);
    mmoReply->setObjectName(QStringLiteral("mmoReply"));
    mmoReply->setReadOnly(true);

    auto* body = new QHBoxLayout();
    body->addWidget(pnlSearch);
    auto* right = new QVBoxLayout();
    right->addWidget(grdRisks);
    right->addWidget(mmoReply);
    // The stretch factor gives the spare width to the grid and memo, while the search panel keeps
    // to the width it needs.
    body->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolBar);
    layout->addLayout(body);
    // Hiding the panel does not clear its fields, so a search still uses what was entered in them.
    connect(actShowSearch, &QAction::toggled, pnlSearch, &QWidget::setVisible);
    connect(btnSearch, &QPushButton::clicked, this, &TfrmQuorvelRiskList::Search);
    resize(900, 600);
}

TfrmQuorvelRiskList::~TfrmQuorvelRiskList() = default;

TRiskGetList* TfrmQuorvelRiskList::RiskGetList()
{
    // The call object is kept and reused, so the handlers are added once. Adding them at each
    // search would run them several times for one reply.
    if (!m_riskGetList) {
        m_riskGetList = new TRiskGetList(this);
        m_riskGetList->SetShowBusyCursor(false);
        // Handlers run on this window's thread; the memo is the main thread's.
        m_riskGetList->AddSuccessHandler([this](const std::shared_ptr<THTTPResponse>& AReply) {
            // A reply of another type fails the cast and leaves the memo as it was.
            if (auto* result = dynamic_cast<TRiskResult*>(AReply.get()))
                mmoReply->setPlainText(result->Text);
        });
        m_riskGetList->AddErrorHandler(
            [this](const std::shared_ptr<THTTPServiceCallError>& AError) { mmoReply->setPlainText(AError->Message); });
    }
    return m_riskGetList;
}

QString TfrmQuorvelRiskList::SearchURL() const
{
    // The path is made of the service address, the company key, "risk" and "riskList", in that
    // order; the filters follow as query parameters.
    QString url = THTTPBuilder::BuildURL({OnlineServiceSettings().GetWEXRestServiceURL(),
                                          OnlineServiceSettings().GetCompanyDetailsPkey(), QStringLiteral("risk"),
                                          QStringLiteral("riskList")});
    // Values are trimmed and blank ones skipped: keywords of "  theft " are sent as "theft", and
    // keywords of spaces alone add no parameter.
    auto add = [&url](const char* AName, const QString& AValue) {
        if (!AValue.trimmed().isEmpty())
            url = THTTPBuilder::AddQueryParam(url, QString::fromLatin1(AName), AValue.trimmed());
    };
    add("type", cmbType->currentText());
    add("visibility", cmbVisibility->currentText());
    // Dates are shown day first but sent in ISO order, year, month, day, whatever the display
    // format is.
    if (edtFromDate->date() != edtFromDate->minimumDate())
        add("fromDate", edtFromDate->date().toString(Qt::ISODate));
    if (edtToDate->date() != edtToDate->minimumDate())
        add("toDate", edtToDate->date().toString(Qt::ISODate));
    add("keywords", edtKeywords->text());
    return url;
}

// The address is built before the request starts, so changing a field during a search does not
// affect it. The time limit of 20000 ms is 20 seconds.
void TfrmQuorvelRiskList::Search()
{
    // The asynchronous GET runs on the calls' worker pool; its handlers come back here.
    RiskGetList()->Get(SearchURL(), hctJSON, nullptr, nullptr, true, TimeOutMs);
}

TfrmQuorvelRiskList* ShowQuorvelRiskList(QWidget* AOwner)
{
    auto* form = new TfrmQuorvelRiskList(AOwner);
    // Qt deletes the form after it closes, so the returned pointer must not be used beyond that.
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
    return form;
}
