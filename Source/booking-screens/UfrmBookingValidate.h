#pragma once

#include "Source/security/UfrmToolBarForm.h"

#include <functional>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QToolButton;
class TDataGrid;
class TDataSet;
class TDataSource;
class TField;
class TLayoutGroup;

// "Booking Validation": what about the vehicle conflicts with the booking period (other
// bookings, its exit date and distance, due services, MOTs, tax and inspections). Each conflict
// is accepted by a tick, some of them behind a rights check, before the user proceeds. The
// datasets stay the caller's.
class TfrmBookingValidate : public TfrmToolBarForm
{
    Q_OBJECT
public:
    struct TInputs
    {
        TDataSet* ValidationList = nullptr; // new-style validation only
        QString ServicesText;
        QString ExitText;
        QString BookingNo;
        TDataSet* ConflictingBookings = nullptr;
    };
    // The variant for a check-out, or for an extension.
    static std::unique_ptr<TfrmBookingValidate> CreateValidation(bool AExtension, const TInputs& AInputs);
    // The validation list, which outlives the window, gets its own handlers back.
    ~TfrmBookingValidate() override;

    // The rights check of one item; raises on a refusal that has a message. Tests replace it.
    using TRightsCheck =
        std::function<bool(const QString& AItem, const QString& AFormCaption, const QString& ABookingNo)>;
    static TRightsCheck& RightsCheck();

    int ShowValidation();
    // ShowValidation without showing.
    void Prepare();
    // What "OK" asks about, empty when everything is accepted.
    QString Unaccepted() const;
    void OK();

    QString FormName() const { return m_formName; }
    // The services text one item a line.
    static QStringList ServiceLines(const QString& AText);

    static const QString SecurityCategory;

    QAction *acOK, *acCancel;
    TLayoutGroup *lcgConflicting, *lcgExit, *lcgServices, *lcgFuture;
    QLabel *lblNoConflicts, *lblNoExit, *lblNoServices, *lblFuture;
    QCheckBox *chkConflictingBookings, *chkExitDetails, *chkServices, *chkFutureBookings;
    QWidget *pnlConflicting, *pnlExit, *pnlServices;
    TDataGrid *grdConflicting, *grdFuture, *grdValidation;
    QPlainTextEdit *mmExit, *mmServices;
    TDataSource *dsConflicting, *dsValidation;

protected:
    TfrmBookingValidate(const QString& AFormName, const QString& ACaption, const TInputs& AInputs);

private:
    void BuildView();
    void WatchTicks();
    // A tick that the rights check refuses goes back, posted, without asking again.
    void TickPosted();
    void SetAcceptance(QCheckBox* ATick, QWidget* APanel, bool AAccepted);

    QString m_formName;
    TInputs m_inputs;
    bool m_newStyle = false;
    bool m_restoring = false;
    int m_changedRecord = -1;
    bool m_watching = false;
    std::function<void(TDataSet*)> m_previousAfterPost;
    std::function<void(TField*)> m_previousOnChange;
};

// The check-out variant, "Booking Validation".
class TBookingValidateCheckOut : public TfrmBookingValidate
{
    Q_OBJECT
public:
    explicit TBookingValidateCheckOut(const TInputs& AInputs);
};

// The extension variant, "Booking Validation Extension".
class TfrmBookingValidateExtend : public TfrmBookingValidate
{
    Q_OBJECT
public:
    explicit TfrmBookingValidateExtend(const TInputs& AInputs);
};
