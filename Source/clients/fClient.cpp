#include "fClient.h"

#include "IClientNeighbours.h"
#include "UdmClient.h"

#include "ClientCommon/UdmSecurity.h"
#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "ClientCommon/uUser.h"
#include "Common/uClientDetailsSettingsConfigGroup.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/DataSet.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"

TfrmClient::TfrmClient(TdmClient* ADataModule, QWidget* AParent)
    : TfrmBaseFormClass(ADataModule, AParent), m_clients(ADataModule), m_dsClient(std::make_unique<TDataSource>())
{
    CheckSaveRight = [](const QString& AClientNo, QString& AUserName) {
        TdmSecurity* security = GetSecurity();
        if (!security)
            return false;
        if (!security->CheckSecurityItem(QStringLiteral("frmClient.OK"), QString(), QStringLiteral("Save Client Details"),
                                         QStringLiteral("Client Details/Save"), AClientNo, QString(), false, false, false,
                                         QStringLiteral("Save Client Details"), QStringLiteral("Save Client Details Changes")))
            return false;
        TIntf<IUser> user = security->GetRememberedUser();
        if (!user || user->GetUserName().isEmpty())
            user = security->GetLoggedInUser();
        AUserName = user ? user->GetUserName() : QString();
        return true;
    };
}

TfrmClient::~TfrmClient()
{
    m_dsClient->SetDataSet(nullptr);
}

void TfrmClient::LoadWebAccess()
{
    m_clients->LoadAccountAndWebUsers(GetClientNo());
}

QString TfrmClient::GetClientNo()
{
    TDataSet* ds = m_dsClient->DataSet();
    return ds && ds->Active() ? ds->FieldByName(QStringLiteral("Client No"))->AsString() : QString();
}

void TfrmClient::FormShow()
{
    m_clients->LoadBillingConfigurations(GetClientNo());
}

void TfrmClient::showEvent(QShowEvent* AEvent)
{
    TfrmBaseFormClass::showEvent(AEvent);
    FormShow();
}

QString TfrmClient::BuildChangeNoteText(const QString& AUserName, const QString& AChanges)
{
    return QStringLiteral("Client record modified by user : ") + AUserName + QStringLiteral("\r\n") + AChanges;
}

void TfrmClient::AuditSave()
{
    if (!QuorvelAppClientConfigManager()->ClientDetailsSettingsConfigGroup()->GetClientDetailsTrackChanges() || !HasTrackedChanges())
        return;
    const QString clientNo = GetClientNo();
    QString userName;
    if (!CheckSaveRight || !CheckSaveRight(clientNo, userName))
        throw EfrmClient(QStringLiteral("Client details save cancelled"));
    TUIManagerRegistry::Require<IClientChangeNotes>()->InsertClientNote(BuildChangeNoteText(userName, GetChangeAuditText()), clientNo,
                                                                       QStringLiteral("CLIENT_MOD"));
}
