/*
 * Shows a booking's stored cards in a grid and passes New and Edit on to the payments module,
 * which does the work on the cards. The window keeps plain pointers to the card dataset and the
 * module and deletes neither, so both must outlive it. The module may be null; both buttons are
 * then disabled and the window is just a list.
 */
#include "Source/billing/UfrmListCreditCards.h"

#include "Common/uPaymentsSettingsConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Source/billing/UdmPayments.h"
#include "Source/billing/uBillingDialogs.h"
#include "memtable/DataSet.h"
#include "memtable/DataSource.h"
#include "ui/DataGrid.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmListCreditCards::TfrmListCreditCards(const QString& ABookingNo, TDataSet* ACards, TdmPayments* AModule,
                                         QWidget* AOwner)
    : TfrmBaseFormClass(AOwner), m_cards(ACards), m_module(AModule), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmListCreditCards"));
    SetCaption(QStringLiteral("Credit Cards"));
    CaptionSuffix = ABookingNo;
    SecurityData()->Topic = QStringLiteral("Credit Cards");
    SecurityData()->TopicId = ABookingNo;
    SecurityData()->Reference = ABookingNo;
    resize(640, 300);
    grdCards = new TDataGrid(this);
    grdCards->setObjectName(QStringLiteral("grdCards"));
    grdCards->AddColumn(QStringLiteral("ENCRYPTED_DISPLAY"), QStringLiteral("Card No"), 180);
    grdCards->AddColumn(QStringLiteral("CARD_TYPE"), QStringLiteral("Type"), 90);
    grdCards->AddColumn(QStringLiteral("START_DATE"), QStringLiteral("Start Date"), 80);
    grdCards->AddColumn(QStringLiteral("EXPIRY_DATE"), QStringLiteral("Expiry Date"), 80);
    grdCards->AddColumn(QStringLiteral("ISSUE_NUMBER"), QStringLiteral("Issue No"), 60);
    grdCards->AddColumn(QStringLiteral("NAME_ON_CARD"), QStringLiteral("Name"), 150);
    m_source->SetDataSet(m_cards);
    grdCards->SetDataSource(m_source.get());
    btnNew = new QPushButton(QStringLiteral("New"), this);
    btnNew->setObjectName(QStringLiteral("btnNew"));
    btnEdit = new QPushButton(QStringLiteral("     Edit     "), this);
    btnEdit->setObjectName(QStringLiteral("btnEdit"));
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnNew);
    buttons->addWidget(btnEdit);
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdCards, 1);
    layout->addLayout(buttons);

    // With WEX payments switched on New is hidden, while Edit stays and follows UpdateActions.
    const bool portal = QuorvelConfigManager()->PaymentSettingsConfigGroup()->GetPaymentUseWEXPayments();
    btnNew->setVisible(!portal);
    connect(btnNew, &QPushButton::clicked, this, ShowingErrors([this] {
                // The empty text names no card type; the payments window passes the chosen method
                // here instead. UpdateActions follows because a first card makes Edit usable.
                m_module->NewCreditCard(QString());
                UpdateActions();
            }));
    const auto edit = ShowingErrors([this] {
        // The checks are repeated here because a double click on the grid reaches this handler
        // even while btnEdit is disabled.
        if (m_cards->Active() && !m_cards->IsEmpty() && m_module)
            m_module->EditCreditCard();
    });
    connect(btnEdit, &QPushButton::clicked, this, edit);
    connect(grdCards, &TDataGrid::RecordDoubleClicked, this, edit);
    SetModalResultOnClick(btnClose, mrOk);
    UpdateActions();
}

TfrmListCreditCards::~TfrmListCreditCards()
{
    // The grid is a child widget and is deleted after m_source, so it has to let go of the source
    // first.
    grdCards->SetDataSource(nullptr);
}

void TfrmListCreditCards::UpdateActions()
{
    // Without a payments module the list only shows the cards.
    btnNew->setEnabled(m_module != nullptr);
    btnEdit->setEnabled(m_module != nullptr && m_cards->Active() && !m_cards->IsEmpty());
}
