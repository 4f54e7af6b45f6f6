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
class TDataSet;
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

    TdmClient* ClientModule() const { return m_clients; }
    TDataSource* dsClient() const { return m_dsClient.get(); }

    // The rights check; true when allowed, AUserName the user who confirmed. The program's
    // rights module unless replaced.
    std::function<bool(const QString& AClientNo, QString& AUserName)> CheckSaveRight;

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    QCheckBox* m_graceOverride = nullptr;
    QLineEdit* m_graceMinutes = nullptr;
    QDoubleSpinBox* m_discount = nullptr;
    TdmClient* m_clients;
    std::unique_ptr<TDataSource> m_dsClient;
};
