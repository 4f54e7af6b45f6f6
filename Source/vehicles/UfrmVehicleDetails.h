#pragma once

#include "IVehicleWindowFactory.h"
#include "Source/security/UfrmBaseFormClass.h"

#include <QHash>

#include <memory>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class TDBCheckBox;
class TDBDateTimeEdit;
class TDBEdit;
class TDBLookupComboBox;
class TDataSource;
class TdmVehicle;
class TframeMileageDB;
class TframeVehicleSales;
class TVehicleTransaction;
class TVehicleDetsControls;
class QWidget;
class IVehicleAttributeEditorPanel;
class IVehicleDocumentsPanel;

// "Vehicle Details": views, creates and edits the data module's vehicle and runs the fleet,
// notes, invoice and portal actions on it. The window never applies the vehicle itself: it
// closes with OK after "&Save" passes its checks and the data module saves.
class TfrmVehicleDets : public TfrmBaseFormClass, public IVehicleRowsWithVehicle
{
    Q_OBJECT
public:
    explicit TfrmVehicleDets(TdmVehicle* ADataModule, QWidget* AOwner = nullptr);
    ~TfrmVehicleDets() override;

    // 0 normal, 1 mileage only, 2 opened from a booking or the allocation chart.
    void SetAccessMode(int AMode);
    int AccessMode() const { return m_accessMode; }
    void SetNewVehicle(bool AValue) { m_newVehicle = AValue; }
    bool NewVehicle() const { return m_newVehicle; }

    // The checks of "&Save"; the attribute values and the sales state go into their rows for
    // the data module's save. False, the window open, when a check refuses.
    bool SaveVehicleDetails(bool ACloseAfter);
    QList<TDataSet*> RowsToSaveWithVehicle() override { return m_withVehicle; }
    void Transfer();
    // The invoice of the current transaction row, through the invoices' windows.
    void ViewInvoice();
    void ResetToAvailable();
    void ExitDetailsLeft();
    void UpdateTargetMpd();
    void UpdateFleetStatus();
    void Lookup();
    void SelectMakeModel();
    void LocateMakeModel();
    // The stored query's text made ready to run for the registration.
    static QString PrepareUserQuery(const QString& AText, const QString& ARegistrationNo);
    void RunUserQuery(const QString& ACaption);

    QTabWidget* pcDetails;
    QWidget *tsManagement, *tsDetails, *tsUserFields, *tsSales, *tsAttributes, *tsTransactions, *tsFleet, *tsWeights,
        *tsDocuments;
    TDBEdit *edtStatus, *edtRegistrationNo, *edtCurrentRegNo, *edtModelName, *edtSeats, *edtInsValue, *edtABICode;
    QPushButton *btnLookup, *btnChangeReg, *btnMakeModel, *btnEntryEdit, *btnActualExitEdit, *btnViewInvoice;
    TDBLookupComboBox *cbGroup, *cbBaseSite, *cbCurrentSite;
    TDBCheckBox* chkBaseSiteExists;
    QLineEdit *edtMake, *edtModel, *edtBodyStyle, *edtFuel, *edtTransmission, *edtEngineSize, *edtDoors, *edtCategory;
    QGroupBox* grpMileage;
    TframeMileageDB *frmToDate, *frmPredicted, *frmLost, *frmTracker, *frmNextService, *frmStartMiles, *frmExitMileage,
        *frmActualExitMileage;
    QWidget* lblTracker;
    TDBDateTimeEdit *dtExitDate, *dtActualExitDate, *dtEntryDate;
    QLabel* lblTargetMpd;
    QLabel* lblUserFieldTitles[20];
    TDataGrid *grdTransactions, *grdFleetHistory;
    TframeVehicleSales* frameVehicleSales;
    QMenu* mnuQuery;
    QHash<QString, QAction*> Actions;
    QAction* Action(const QString& AName) const { return Actions.value(AName); }

protected:
    void FormShow() override;

private:
    // The constructor's parts: the ribbon, what the actions need of later subsystems, the
    // identity groups above the tabs, each tab, the scrolled layout and the commands.
    QTabWidget* BuildRibbon();
    void FindNeighbours();
    QWidget* BuildIdentity(const TVehicleDetsControls& c);
    QWidget* AddDetailsPage(const char* AName, const char* ACaption);
    void BuildManagementTab(const TVehicleDetsControls& c);
    void BuildDetailsTab(const TVehicleDetsControls& c);
    void BuildUserFieldsTab(const TVehicleDetsControls& c);
    void BuildSalesTab(const TVehicleDetsControls& c);
    void BuildTransactionsTab();
    void BuildFleetTab(const TVehicleDetsControls& c);
    void BuildWeightsTab(const TVehicleDetsControls& c);
    void BuildDocumentsTab();
    void LayOut(QTabWidget* ribbon, QWidget* top);
    void ConnectCommands();
    void BuildAttributesPanel();
    QAction* AddAction(const char* AName, const char* ACaption);
    // Enables an action when the mode allows it and what it needs is there.
    void SetActionEnabled(const char* AName, bool AEnabled);
    bool MobileEnabled();
    void BuildQueryMenu();
    void ShowTab(int AIndex);
    void NewInvoice(int AType);
    void UpdateRivalCaption();

    TdmVehicle* m_dm;
    int m_accessMode = 0;
    bool m_newVehicle = false;
    bool m_exitDropped = false;
    QHash<QString, bool> m_available;
    std::unique_ptr<TDataSource> m_vehicle, m_stats, m_groups, m_sites, m_fleetHistory, m_transactionRows;
    // Made when the "Transactions" tab is first shown.
    std::unique_ptr<TVehicleTransaction> m_transactions;
    std::unique_ptr<IVehicleAttributeEditorPanel> m_attributes;
    QList<TDataSet*> m_withVehicle;
    std::unique_ptr<IVehicleDocumentsPanel> m_documents;
    QList<QPair<QString, QString>> m_queries;
};
