#pragma once

#include "Source/security/UfrmToolBarForm.h"
#include "vcl/DateTime.h"

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class TMobileJob;
class TkbmMemTable;

// "Create Mobile Job" for one entity (its id is the caption): the job type, its name, who takes
// it (a mobile user or a guest by e-mail), when it is due and how long it takes, and the
// linked job the type may offer. Both jobs go to the portal in one request. The lists and the
// contacts are the caller's.
class TfrmCreateMobileJob : public TfrmToolBarForm
{
    Q_OBJECT
public:
    TfrmCreateMobileJob(const QString& AEntityId, const QString& ASchemeId, TMobileJob* ALinkedJobs,
                        TMobileJob* AJobTypes, QWidget* AParent = nullptr);
    ~TfrmCreateMobileJob() override;

    void SetDue(TDateTime ADue) { m_due = ADue; }
    void SetBeforeCreate(std::function<void(const QString&)> AStep, const QString& APayload)
    {
        m_beforeCreate = std::move(AStep);
        m_payload = APayload;
    }
    void SetContacts(TkbmMemTable* AContacts) { m_contacts = AContacts; }

    // Prepares and shows the window; AReply the portal's answer to the created job.
    int ShowCreateJob(QString& AReply);
    // The steps before showing; ShowCreateJob runs them.
    void Prepare();
    bool HasRentalAgreement() const { return m_hasRentalAgreement; }
    // Now plus 31 minutes, on the nearest half hour (a tie to the even one).
    static TDateTime ProposedDue(TDateTime ANow);

    QAction *acCreateMobileJob, *acCancel, *acAssignToGuest;
    QComboBox *cbSelectJob, *cbUsers, *edGuestEmail, *cbDuration;
    QLineEdit *edJobName, *edDate, *edTime;
    QPushButton* pbNewGuest;
    QCheckBox* ckCreateLinkedJob;
    QWidget *grpJob, *liGuestEmail;
    QGroupBox* lcgLinkedJobs;
    QComboBox *cbSelectLinkedJob, *cbLinkedJobDuration;
    QLineEdit *edLinkedJobName, *edLinkedJobDate, *edLinkedJobTime;
    QComboBox *cbLinkedJobAssignedTo, *edLinkedGuestEmail;
    QAction* acLinkedAssignToJob;
    QPushButton* pbLinkedNewGuest;
    QWidget* liLinkedGuestEmail;

private:
    // Who takes a job: a mobile user, or a guest by e-mail where the job type allows guests.
    struct TAssignee
    {
        QComboBox* Users = nullptr;
        QAction* AssignToGuest = nullptr;
        QWidget* GuestRow = nullptr;
        QComboBox* GuestEmail = nullptr;
        QPushButton* NewGuest = nullptr;
        class QFormLayout* Form = nullptr;
        std::unique_ptr<TkbmMemTable> Table; // ID, VALUE
    };
    void BuildAssignee(TAssignee& AAssignee, QWidget* AParent, class QFormLayout* AForm, const char* AUsers,
                       const char* AAssignToGuest, const char* AGuestEmail, const char* ANewGuest);
    void LoadUsers(TAssignee& AAssignee, const QString& AJobType, bool AGuests);
    void ShowGuestRow(TAssignee& AAssignee, bool AShown);
    void NewGuest(TAssignee& AAssignee);
    // The text of the guest e-mail box.
    QString GuestAddress(const TAssignee& AAssignee) const;
    void JobChosen();
    void LinkedJobChosen();
    void SetLinkedMode(bool AOn);
    void CreateJob();
    // Runs AAction; a failure is shown and the window stays as it is.
    static bool ShowingFailure(const std::function<void()>& AAction);
    // False with "Check Mandatory Fields" when a yellow control is empty.
    bool MandatoryFilled();
    static TDateTime DueOf(QLineEdit* ADate, QLineEdit* ATime);
    static void FillDurations(QComboBox* ACombo);
    static void SelectDuration(QComboBox* ACombo, int AMinutes);

    QString m_entityId, m_schemeId;
    TMobileJob* m_linkedJobs;
    TMobileJob* m_jobTypes;
    TkbmMemTable* m_contacts = nullptr;
    TAssignee m_job, m_linked;
    TDateTime m_due;
    std::function<void(const QString&)> m_beforeCreate;
    QString m_payload;
    QString m_jobType, m_customJobType, m_linkedJobType, m_linkedCustomJobType;
    bool m_hasRentalAgreement = false;
    bool m_beforeCreateRan = false;
    QString m_reply;
};
