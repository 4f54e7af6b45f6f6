/*
 * Holds account names, limits and balances in an in-memory table and sends the whole table to the
 * server in one request. The table is opened in the constructor, so rows can be appended through
 * mtAccData right away. Sending has no step that empties the table, so a second call would send
 * the earlier rows again.
 */
#include "AccountingInterface/UdmAccountBalance.h"

#include "Common/uQVExceptions.h"
#include "Source/controls/UfrmNonModalMessage.h"
#include "contracts/ClientServiceContract.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwPooledSimpleClient.h"
#include "ui/Dialogs.h"

#include <QScopeGuard>

namespace L = ClientServiceContract::UpdateAccountLimits;

TdmAccountBalance::TdmAccountBalance(TComponent* AOwner, TMWPooledSimpleClient* AClient)
    : TdmBaseDataClass(AOwner, AClient), m_accData(std::make_unique<TkbmMemTable>())
{
    setObjectName(QStringLiteral("dmAccountBalance"));
    m_accData->setObjectName(QStringLiteral("mtAccData"));
    m_accData->FieldDefs().Add(QString::fromLatin1(L::NameField), ftString, 50);
    m_accData->FieldDefs().Add(QString::fromLatin1(L::LimitField), ftCurrency);
    m_accData->FieldDefs().Add(QString::fromLatin1(L::BalanceField), ftCurrency);
    m_accData->Open();
}

TdmAccountBalance::~TdmAccountBalance() = default;

int TdmAccountBalance::SendAccountBalances()
{
    if (!kbmmwPlClient())
        throw EQVException(QStringLiteral("There is no connection to the server"));
    const int count = m_accData->RecordCount();
    TfrmNonModalMessage wait;
    ShowNonModalMessage(&wait, QStringLiteral("Importing %1 record(s). Please wait...").arg(count));
    // Ties hiding the wait window to the scope, so it also goes away when the request throws.
    const auto hide = qScopeGuard([&wait] { HideNonModalMessage(&wait); });
    const QVariant reply =
        kbmmwPlClient()->Request(L::Call.Service(), L::Call.Version(), L::Call.Function(),
                                 L::Args(m_accData->SaveToByteArray()));
    const int updated = reply.toInt();
    QString text = QStringLiteral("Updated %1 account(s).").arg(updated);
    // With 10 rows sent and 8 updated, the text adds "2 not found"; with equal counts the sentence
    // is left out.
    if (updated < count)
        text += QStringLiteral(" %1 not found in QuorVel.").arg(count - updated);
    MessageDlg(text, mtInformation, {mbOK});
    return updated;
}
