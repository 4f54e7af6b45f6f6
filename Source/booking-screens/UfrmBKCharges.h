#pragma once

#include <functional>

#include "Source/security/UfrmBaseFormClass.h"

class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class TCSBOOKING;
class TDBEdit;
class TDataGrid;
class TDataSource;
class TLayoutGroup;
class TPageControl;
class TQuorvelButton;
class TTabSheet;
class TframeChargelineRateEditor;

// "Booking Charges": the charge lines, rate, VAT, rental discount, fixed gross total, fuel and
// split billing of one open booking. The window prices nothing: each change is a charge-line
// edit that the booking module reprices, or a module operation. Every close but "Save" puts the
// booking and its lines back as they were when the window opened.
class TfrmBKCharges : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    // Display modes.
    static constexpr int ModeEditable = 0;
    static constexpr int ModeCheckedIn = 1;
    static constexpr int ModeFinalInvoiced = 3;
    static const QString RecalcRequiredMessage;

    explicit TfrmBKCharges(TCSBOOKING* ABooking, QWidget* AParent = nullptr);
    ~TfrmBKCharges() override;

    void SetSiteAccess(bool AAllowed);
    void SetDisplayMode(int AMode);
    // Refreshes split billing, prepares the buttons and shows the window modally.
    int Execute();
    // Execute without showing.
    void Prepare();
    // The rate editor's "Update Charge": writes the rate into the current line and posts it.
    void ApplyRate(const QString& ARate);
    void BeforeRecalc();
    void AfterRecalc();
    void RecalcCharges();
    void ChangeRate();
    void ChangeChargeVAT();
    void LessPercentageLeft();
    void LessAmountLeft();
    void GrossTotalEntered();
    void GrossTotalLeft();
    void FuelLeft(QLineEdit* AEdit);
    // The bottom "Edit" after check-in; false with the refusal shown.
    bool EditAfterCheckIn();
    void UnlockCharges();
    void Save();
    void Cancel();
    // False (with the reason shown) while a charge-line edit waits for "Recalc Charges".
    bool CanClose();

    bool FirstEditMarker() const { return m_firstEdit; }
    bool FurtherEditMarker() const { return m_furtherEdit; }
    bool RentalLinesUnlocked() const { return m_rentalUnlocked; }
    // A fuel amount typed since the window opened: Save posts the line being edited first.
    bool PostOnSave() const { return m_postOnSave; }

    // "Create Fuel Charge Sundry Invoice": an unconfirmed booking is confirmed first (or the
    // invoice refused), any other is saved; then the billing screens' dialog.
    void CreateFuelInvoice();
    // The billing screens' fuel sundry invoice dialog (booking, registration, charge VAT, litres
    // or -1): the new invoice's id. Unset until the billing screens register it.
    using TFuelSundryInvoiceDialog = std::function<QString(TCSBOOKING*, const QString&, bool, double)>;
    static TFuelSundryInvoiceDialog& FuelSundryInvoiceDialog();

    TDataSource *dsCHRGLINE = nullptr, *dsTMPLITEMS = nullptr, *dsGroupRates = nullptr, *dsBooking = nullptr;
    TDataGrid *grdChargeItems = nullptr, *dgrChargeItems = nullptr;
    TframeChargelineRateEditor* frameChargelineRateEditor = nullptr;
    TLayoutGroup *lcgChargeLines, *lcgItems, *lcgTotalRental, *lcgTotals, *lcgLess;
    QLabel *lblRecalcRequired, *lblFuelRate;
    QLabel *lblClientNet, *lblClientVAT, *lblClientGross, *lblThirdPartyNet, *lblThirdPartyVAT, *lblThirdPartyGross;
    TDBEdit *dedSubRentalTotal = nullptr, *dedRentalTotal = nullptr, *dedLessAmount = nullptr, *dedSubTotal = nullptr,
            *dedVatAmount = nullptr, *dedGrossTotal = nullptr, *dedTariffRateName = nullptr;
    TDBEdit* dedFuelVAT;
    QLineEdit *edtFuelLitres, *edtFuelRate, *edtFuelNet, *edtFuelGross;
    QDoubleSpinBox* sedLessPercentage = nullptr;
    QLineEdit* edtLessAmount = nullptr;
    TPageControl* pgeControls;
    TTabSheet *tsRateControls, *tsFuel, *tsSplitBilling;
    TQuorvelButton *btnRecalcCharges, *pbEditCharges, *pbChangeRate, *pbChargeVAT, *pbCreateFuelInvoice, *pbOK,
        *pbCancel, *pbEdit, *pbCalculator;
    QWidget* pnlBottom;

protected:
    void FormShow() override;
    void reject() override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void BuildView();
    void AttachLineHooks();
    void DetachLineHooks();
    void LineEntersEdit();
    void LineEditCancelled();
    void LineScrolled();
    void ShowMarkers();
    void ShowLessRental();
    void RefreshSplitTotals();
    void ShowFuel();
    // The focused column of the charge lines is a bill column.
    bool BillColumnFocused() const;
    void PostLineIfEditing();

    TCSBOOKING* m_booking;
    bool m_firstEdit = false;
    bool m_furtherEdit = false;
    bool m_rentalUnlocked = true;
    bool m_restored = false;
    bool m_hooksAttached = false;
    bool m_rateEditorReady = false;
    bool m_postOnSave = false;
    int m_displayMode = ModeEditable;
    double m_lessPercentageOnEntry = 0;
    QString m_lessAmountOnEntry;
    double m_grossOnEntry = 0;
    QHash<QObject*, QString> m_fuelOnEntry;
};
