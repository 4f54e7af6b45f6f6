#pragma once

#include "Source/security/UfrmToolBarForm.h"

class QAction;
class QToolButton;
class TCSBOOKING;
class TDBComboBox;
class TDBDateTimeEdit;
class TDBEdit;
class TDataSource;
class TLayoutGroup;
class TLayoutItem;

// "Check Out", the last step of a check-out: the booking at a glance, the client's second
// identification and, where rental numbers are typed by hand, the rental number. It ends on
// hire at the desk (1), with a mobile job (123), marked for delivery (124) or cancelled (2).
// The booking module is not owned.
class TfrmCheckOut : public TfrmToolBarForm
{
    Q_OBJECT
public:
    static constexpr int ResultPutOnHire = 1;
    static constexpr int ResultMobileJob = 123;
    static constexpr int ResultDeliver = 124;

    explicit TfrmCheckOut(TCSBOOKING* ABooking, QWidget* AParent = nullptr);
    static std::unique_ptr<TfrmCheckOut> CreateForBooking(TCSBOOKING* ABooking);

    // Prepares and shows the dialog; APrintLocally whether the opener prints the agreement.
    int ShowCheckOut(bool& APrintLocally);
    // The steps before showing; ShowCheckOut runs them.
    void Prepare();
    bool PrintLocally() const { return m_printLocally; }
    void EnableActions(bool AEnabled);
    void PostSecondID();

    QAction *acPrintRAAndPutOnHire, *acClose, *acCreateMobileJob, *acDeliver;
    QToolButton* btnDeliver = nullptr;
    TLayoutGroup* lcgSecondID;
    TDBComboBox* dedSecondID;
    TDBDateTimeEdit* dtpSecondIDDate;
    TDBEdit* DBEdit1;
    TLayoutItem* liRentalNo;
    TDataSource *dsBooking, *dsBookVehicle, *dsClient, *dsSummary;

protected:
    void FormShow() override;
    void FormKeyDown(int& AKey, Qt::KeyboardModifiers AShift) override;

private:
    void BuildView();
    void acPrintRAAndPutOnHireExecute();
    void acDeliverExecute();
    void acCreateMobileJobExecute();
    // Posts the identification and checks the mandatory controls.
    bool ReadyToProceed();
    static void SetMandatory(QWidget* AControl, bool AMandatory);

    TCSBOOKING* m_booking;
    bool m_printLocally = true;
};
