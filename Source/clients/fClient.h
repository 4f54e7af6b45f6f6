#pragma once

#include "Source/security/UfrmBaseFormClass.h"
#include "vcl/DateTime.h"
#include "vcl/Exceptions.h"

#include <QList>

#include <functional>
#include <memory>

class QCheckBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TDataSet;
class TframeWebAccess;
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
    // Opens the client's account and loads its web users into the web access frame.
    virtual void LoadWebAccess();
    // The web access frame saves while its tab is shown.
    virtual void SaveWebAccess();
    // The tracked fields that changed, for the audit note.
    virtual QString GetChangeAuditText() { return QString(); }
    virtual bool HasTrackedChanges() = 0;

    QString GetClientNo();
    void FormShow();
    // Before an OK save: with CLIENT_DETAILS_TRACK_CHANGES on and tracked changes, the
    // "frmClient.OK" right is checked and a "CLIENT_MOD" note written; a refusal raises
    // EfrmClient "Client details save cancelled".
    void AuditSave();
    // The check half of AuditSave: the note text to write once the client is stored, empty
    // when none is due; a refused right raises as AuditSave does.
    QString CheckAudit();
    void WriteAuditNote(const QString& ANoteText);

    // The end of a save once the window's own checks passed, shared by both client windows:
    // the close check and the audit right first, so that a refusal writes nothing; then the
    // client row is stored, and only after it the audit note and the dependent rows (web
    // access, billing schedule, frames); then the window closes with OK.
    void FinishSave();
    // Whether the window may close with OK; the base form's mandatory check unless replaced.
    virtual bool CanCloseWithOk();
    static QString BuildChangeNoteText(const QString& AUserName, const QString& AChanges);

    // Whole years and whole days between two moments: the span in days, time of day
    // included, divided by 365.25 (years) and truncated.
    static int WholeYears(TDateTime AFrom, TDateTime ATo);
    static int WholeDays(TDateTime AFrom, TDateTime ATo);

    // A field whose change goes into the audit note, with the note line's prefix.
    struct TTrackedField
    {
        const char* Field;
        const char* Prefix;
    };
    // One line per changed field: prefix, old value, "\" to \"", new value and '"', each
    // ended by CR LF but the country line.
    static QString ChangeLines(TDataSet* ADataSet, const QList<TTrackedField>& AFields);
    // True only in edit state when one of the fields differs from its old value.
    static bool TrackedChanged(TDataSet* ADataSet, const QList<TTrackedField>& AFields);

    // Grace-minute override and discount: shown from the record on load, written back on save
    // (an unticked override clears the minutes, a discount of 0 is stored as null).
    void LoadGraceAndDiscount(QCheckBox* AOverride, QLineEdit* AMinutes, QDoubleSpinBox* ADiscount);
    void SaveGraceAndDiscount();
    void OverrideGraceClicked();
    // "On Stop" toggles "ClientStatus" between 0 and -1; the button is red while on stop.
    void ToggleOnStop();
    void PaintOnStop(QPushButton* AButton);

    // The "Web Access" tab on the window's tabs, shown only for a client that is stored.
    void AddWebAccessTab(QTabWidget* ATabs);
    TframeWebAccess* WebAccessFrame() const { return m_webAccess; }
    bool WebAccessShown() const;

    TdmClient* ClientModule() const { return m_clients; }
    TDataSource* dsClient() const { return m_dsClient.get(); }

    // The rights check; true when allowed, AUserName the user who confirmed. The program's
    // rights module unless replaced.
    std::function<bool(const QString& AClientNo, QString& AUserName)> CheckSaveRight;

protected:
    void showEvent(QShowEvent* AEvent) override;
    // Checks of the dependent rows that must pass before anything is stored (web access).
    virtual void CheckDependents();
    // Stores the client row through the data module.
    virtual void StoreClient() {}
    // The rows of the configuration frames that hang off the stored client.
    virtual void SaveDependents() {}

private:
    QCheckBox* m_graceOverride = nullptr;
    QLineEdit* m_graceMinutes = nullptr;
    QDoubleSpinBox* m_discount = nullptr;
    QTabWidget* m_tabs = nullptr;
    QWidget* m_webAccessTab = nullptr;
    TframeWebAccess* m_webAccess = nullptr;
    TdmClient* m_clients;
    std::unique_ptr<TDataSource> m_dsClient;
};
