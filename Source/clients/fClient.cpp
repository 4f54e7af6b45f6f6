#include "fClient.h"

#include "IClientNeighbours.h"
#include "UdmClient.h"
#include "fraWebAccess.h"

#include "ClientCommon/UdmSecurity.h"
#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "ClientCommon/uUser.h"
#include "Common/uClientDetailsSettingsConfigGroup.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/DataSet.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uSetupTableSettingsGroup.h"
#include "ui/ControlColor.h"
#include "vcl/Variants.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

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
    const QString clientNo = GetClientNo();
    m_clients->LoadAccountAndWebUsers(clientNo);
    if (!m_webAccess)
        return;
    m_webAccess->Bind(m_clients->WebUsers(), m_dsClient->DataSet());
    m_webAccess->SetAccountAccessOffered(m_clients->HasAccount(clientNo));
}

void TfrmClient::AddWebAccessTab(QTabWidget* ATabs)
{
    m_tabs = ATabs;
    m_webAccessTab = new QWidget(ATabs);
    m_webAccessTab->setObjectName(QStringLiteral("tsWebAccess"));
    m_webAccess = new TframeWebAccess(m_webAccessTab);
    auto* layout = new QVBoxLayout(m_webAccessTab);
    layout->addWidget(m_webAccess);
    layout->addStretch();
    ATabs->addTab(m_webAccessTab, QStringLiteral("Web Access"));
    // A client not stored yet has no log-in to give: its web user would hang off nothing.
    const bool shown = !GetClientNo().isEmpty() && TdmClient::IsStored(m_dsClient->DataSet());
    ATabs->setTabVisible(ATabs->indexOf(m_webAccessTab), shown);
    if (shown)
        LoadWebAccess();
}

bool TfrmClient::WebAccessShown() const
{
    return m_webAccess && m_tabs && m_tabs->isTabVisible(m_tabs->indexOf(m_webAccessTab));
}

void TfrmClient::SaveWebAccess()
{
    if (WebAccessShown())
        m_webAccess->Save(QString());
}

void TfrmClient::CheckDependents()
{
    if (WebAccessShown())
        m_webAccess->CheckSave(QString());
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
    WriteAuditNote(CheckAudit());
}

QString TfrmClient::CheckAudit()
{
    if (!QuorvelAppClientConfigManager()->ClientDetailsSettingsConfigGroup()->GetClientDetailsTrackChanges() || !HasTrackedChanges())
        return QString();
    QString userName;
    if (!CheckSaveRight || !CheckSaveRight(GetClientNo(), userName))
        throw EfrmClient(QStringLiteral("Client details save cancelled"));
    return BuildChangeNoteText(userName, GetChangeAuditText());
}

void TfrmClient::WriteAuditNote(const QString& ANoteText)
{
    if (ANoteText.isEmpty())
        return;
    TUIManagerRegistry::Require<IClientChangeNotes>()->InsertClientNote(ANoteText, GetClientNo(), QStringLiteral("CLIENT_MOD"));
}

bool TfrmClient::CanCloseWithOk()
{
    return CheckMandatoryFields();
}

void TfrmClient::FinishSave()
{
    if (!CanCloseWithOk())
        return;
    CheckDependents();
    // The change text is taken while the record still holds its old values.
    const QString note = CheckAudit();
    SaveGraceAndDiscount();
    StoreClient();
    WriteAuditNote(note);
    SaveWebAccess();
    SaveBillingSchedule();
    SaveDependents();
    SetModalResult(mrOk);
}

int TfrmClient::WholeYears(TDateTime AFrom, TDateTime ATo)
{
    return int(std::fabs(ATo.Value() - AFrom.Value()) / 365.25);
}

int TfrmClient::WholeDays(TDateTime AFrom, TDateTime ATo)
{
    return int(std::fabs(ATo.Value() - AFrom.Value()));
}

QString TfrmClient::ChangeLines(TDataSet* ADataSet, const QList<TTrackedField>& AFields)
{
    QString text;
    for (const TTrackedField& f : AFields) {
        TField* field = ADataSet->FieldByName(QString::fromLatin1(f.Field));
        const QString before = VarToStr(field->OldValue());
        const QString after = field->AsString();
        if (before == after)
            continue;
        text += QString::fromLatin1(f.Prefix) + before + QStringLiteral("\" to \"") + after + u'"';
        if (QString::fromLatin1(f.Field).compare(QLatin1String("CONTACT_COUNTRY"), Qt::CaseInsensitive) != 0)
            text += QStringLiteral("\r\n");
    }
    return text;
}

bool TfrmClient::TrackedChanged(TDataSet* ADataSet, const QList<TTrackedField>& AFields)
{
    if (!ADataSet || ADataSet->State() != dsEdit)
        return false;
    for (const TTrackedField& f : AFields) {
        TField* field = ADataSet->FieldByName(QString::fromLatin1(f.Field));
        if (VarToStr(field->OldValue()) != field->AsString())
            return true;
    }
    return false;
}

void TfrmClient::LoadGraceAndDiscount(QCheckBox* AOverride, QLineEdit* AMinutes, QDoubleSpinBox* ADiscount)
{
    m_graceOverride = AOverride;
    m_graceMinutes = AMinutes;
    m_discount = ADiscount;
    TDataSet* ds = m_dsClient->DataSet();
    const bool hasMinutes = ds && ds->Active() && !ds->FieldByName(QStringLiteral("GRACE_MINUTES"))->IsNull();
    AOverride->setChecked(hasMinutes);
    AMinutes->setEnabled(hasMinutes);
    TField* discount = ds && ds->Active() ? ds->FieldByName(QStringLiteral("CLIENT_DISCOUNT_PERCENT")) : nullptr;
    ADiscount->setValue(discount && !discount->IsNull() ? discount->AsFloat() : 0);
}

void TfrmClient::OverrideGraceClicked()
{
    if (!m_graceOverride)
        return;
    m_graceMinutes->setEnabled(m_graceOverride->isChecked());
    TDataSet* ds = m_dsClient->DataSet();
    TField* minutes = ds->FieldByName(QStringLiteral("GRACE_MINUTES"));
    if (m_graceOverride->isChecked() && minutes->IsNull()) {
        if (ds->State() != dsEdit && ds->State() != dsInsert)
            ds->Edit();
        minutes->SetAsInteger(QuorvelConfigManager()->SetupTableSettingsGroup()->GetGraceMinutes());
    }
}

void TfrmClient::SaveGraceAndDiscount()
{
    TDataSet* ds = m_dsClient->DataSet();
    auto edit = [ds] {
        if (ds->State() != dsEdit && ds->State() != dsInsert)
            ds->Edit();
    };
    TField* minutes = ds->FieldByName(QStringLiteral("GRACE_MINUTES"));
    if (m_graceOverride && !m_graceOverride->isChecked() && !minutes->IsNull()) {
        edit();
        minutes->Clear();
    }
    if (!m_discount)
        return;
    TField* discount = ds->FieldByName(QStringLiteral("CLIENT_DISCOUNT_PERCENT"));
    const double value = m_discount->value();
    const QVariant wanted = value == 0 ? QVariant() : QVariant(value);
    const bool same = wanted.isValid() ? !discount->IsNull() && discount->AsFloat() == value : discount->IsNull();
    if (!same) {
        edit();
        if (wanted.isValid())
            discount->SetAsFloat(value);
        else
            discount->Clear();
    }
}

void TfrmClient::ToggleOnStop()
{
    TDataSet* ds = m_dsClient->DataSet();
    const bool wasEditing = ds->State() == dsEdit || ds->State() == dsInsert;
    if (!wasEditing)
        ds->Edit();
    TField* status = ds->FieldByName(QStringLiteral("ClientStatus"));
    status->SetAsInteger(status->AsInteger() == 0 ? -1 : 0);
    if (!wasEditing)
        ds->Post();
}

void TfrmClient::PaintOnStop(QPushButton* AButton)
{
    TDataSet* ds = m_dsClient->DataSet();
    const bool onStop = ds && ds->Active() && ds->FieldByName(QStringLiteral("ClientStatus"))->AsInteger() != 0;
    SetControlColor(AButton, onStop ? clRed : clBtnFace);
}
