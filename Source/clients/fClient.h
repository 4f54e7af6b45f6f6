#pragma once

#include "Source/security/UfrmBaseFormClass.h"
#include "vcl/Exceptions.h"

#include <functional>
#include <memory>

class TDataSource;
class TdmClient;

VCL_DECLARE_EXCEPTION(EfrmClient, Exception)

// The common base of the private and company client windows: keeps the client data module,
// loads the client's billing configurations when shown and notes tracked changes on save.
class TfrmClient : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmClient(TdmClient* ADataModule, QWidget* AParent = nullptr);
    ~TfrmClient() override;

    virtual void LoadBillingScheduleFrame() = 0;
    virtual void LoadBillingFrame() = 0;
    virtual void SaveBillingSchedule() = 0;
    // Opens the client's account and loads its web users.
    virtual void LoadWebAccess();
    virtual void SaveWebAccess() = 0;
    // The tracked fields that changed, for the audit note.
    virtual QString GetChangeAuditText() { return QString(); }
    virtual bool HasTrackedChanges() = 0;

    QString GetClientNo();
    void FormShow();
    // Before an OK save: with CLIENT_DETAILS_TRACK_CHANGES on and tracked changes, the
    // "frmClient.OK" right is checked and a "CLIENT_MOD" note written; a refusal raises
    // EfrmClient "Client details save cancelled".
    void AuditSave();
    static QString BuildChangeNoteText(const QString& AUserName, const QString& AChanges);

    TdmClient* ClientModule() const { return m_clients; }
    TDataSource* dsClient() const { return m_dsClient.get(); }

    // The rights check; true when allowed, AUserName the user who confirmed. The program's
    // rights module unless replaced.
    std::function<bool(const QString& AClientNo, QString& AUserName)> CheckSaveRight;

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    TdmClient* m_clients;
    std::unique_ptr<TDataSource> m_dsClient;
};
