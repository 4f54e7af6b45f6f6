// The vehicle windows' neighbours, built by the subsystems above the vehicles.
#include "uVehicleNeighbours.h"

#include "Source/shell/uRegistrations.h"

#include "Source/attributes/fraEntityAttributeEditor.h"
#include "Source/catalogue/UfrmMakeModelList.h"
#include "Source/catalogue/uMakeModel.h"
#include "Source/setup/UfrmVehicleSetup.h"
#include "Source/vehicles/IVehicleCatalogue.h"
#include "Source/vehicles/UfrmFixVehicleStatus.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "Source/attributes/fraEntityAttributeSearch.h"
#include "Source/attributes/uAttributeDefinition.h"
#include "Source/attributes/uAttributeManager.h"
#include "Source/attributes/uAttributeValue.h"
#include "Source/attributes/uAttributeValueReadWriter.h"
#include "Source/clients/fraFileAttachmentsEnhanced.h"
#include "Source/records/UfrmDefNotes.h"
#include "Source/records/uNoteUIManager.h"
#include "Source/shell/uEntryPoints.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "Source/vehicleops-screens/UfrmPreRentalCheckNew.h"
#include "Source/shell/UfrmFrontScreen.h"
#include "Source/vehicleops/UfrmDisplayDelivery.h"
#include "Source/vehicleops/UfrmTrackerDetails.h"
#include "Source/vehicleops/uMobileJobCreationBuilder.h"
#include "Source/vehicleops/uWEXMobile.h"
#include "Common/uQuorvelApplication.h"
#include "Source/vehicleops-screens/fDepreciation.h"
#include "Source/vehicleops-screens/fLoan.h"
#include "Source/vehicleops-screens/dWorkshopAllocChart.h"
#include "Source/vehicleops-screens/uInspectableItemsNeighbour.h"
#include "Source/vehicleops-screens/uInspectionItem_UIHelper.h"
#include "Source/vehicleops-screens/uSalesEnquiriesUIManager.h"
#include "Source/vehicleops-screens/uVehicleImportNeighbour.h"
#include "Source/vehicleops-screens/vehiclelookup.neighbour.h"
#include "Source/vehicles/IVehicleAttributePanels.h"
#include "Source/vehicles/IVehicleNeighbours.h"
#include "Source/vehicles/UdmVehicle.h"
#include "Source/vehicles/uVehicleWindows.h"

namespace {

// Passes the vehicle windows' note calls to the note manager, with the registration number as the
// entity's key.
class TVehicleNotes : public IVehicleNotes
{
public:
    void ShowEntityNotes(const QString& ARegistrationNo) override { TNoteUIManager::ShowEntityNotes(ARegistrationNo); }
    void AddTask(const QString& ARegistrationNo, const QString& ASiteID) override
    {
        // AddNote takes the site before the registration, the reverse of this method's own order.
        // Both are strings, so the compiler would not notice a swap.
        TNoteUIManager::AddNote(ASiteID, ARegistrationNo, 2);
    }
    // The leading :: picks the free function. Without it the name would find this member, which
    // would call itself without end.
    void ShowEntityAlertNotes(const QString& ARegistrationNo) override { ::ShowEntityAlertNotes(ARegistrationNo); }
};

// Pairs the search frame with the attribute definitions it works from. The panel owns the
// definitions while the frame belongs to its Qt parent, so keep the panel as long as the frame is
// in use.
class TAttributeSearchPanel : public IVehicleAttributeSearchPanel
{
public:
    explicit TAttributeSearchPanel(QWidget* AParent)
        : m_definitions(TAttributeManager::GetInstance()->NewAttributeDefinition()),
          m_frame(new TframeEntityAttributeSearch(AParent))
    {
        // The definitions are loaded before the frame receives them, so that it is set up from a
        // filled set.
        m_definitions->LoadSearchableByEntityType(QStringLiteral("VEHICLE"), true);
        m_frame->InitialiseForEntityType(QStringLiteral("VEHICLE"), m_definitions.get());
    }
    QWidget* Widget() override { return m_frame; }
    QString BuildSearchSQL() const override { return m_frame->BuildSearchSQL(); }

private:
    std::unique_ptr<TAttributeDefinition> m_definitions;
    // Not deleted here: the parent widget does that. The pointer is not cleared when it happens,
    // so Widget() and BuildSearchSQL() must not be used after the parent has gone.
    TframeEntityAttributeSearch* m_frame;
};

// Shows a vehicle's attributes for editing and, on request, stages the entered values for the
// caller to save. The constructor keeps the stock code and both data sets because StageValues
// passes them to the frame again.
class TAttributeEditorPanel : public IVehicleAttributeEditorPanel
{
public:
    TAttributeEditorPanel(QWidget* AParent, const QString& AStockCode, const QString& ACategoryTypeID,
                          const QString& AModel, TDataSet* AStats, TDataSet* AVehicle)
        : m_definitions(TAttributeManager::GetInstance()->NewAttributeDefinition()),
          m_values(TAttributeManager::GetInstance()->NewValueReadWriter()),
          m_frame(new TframeEntityAttributeEditor(AParent)),
          m_stockCode(AStockCode),
          m_dataSets({AStats, AVehicle})
    {
        // The two lists are matched by position: VEHICLE_CATEGORY_TYPE at index 0 goes with
        // ACategoryTypeID, and VEHICLE_MODEL at index 1 with AModel. Add or reorder entries in
        // both together.
        const QStringList subTypes = {QStringLiteral("VEHICLE_CATEGORY_TYPE"), QStringLiteral("VEHICLE_MODEL")};
        const QStringList ids = {ACategoryTypeID, AModel};
        m_definitions->LoadByEntityTypeAndSubTypes(QStringLiteral("VEHICLE"), subTypes, ids, true);
        m_frame->InitialiseWithSubTypes(QStringLiteral("VEHICLE"), subTypes, ids, m_definitions.get(), m_values.get(),
                                        m_stockCode, m_dataSets, Exclusions());
    }
    QWidget* Widget() override { return m_frame; }
    // Has the frame stage its entries into m_values, then returns the data set that holds them. It
    // is reached through m_values, which the panel owns, so use the list only while the panel
    // lives.
    QList<TDataSet*> StageValues() override
    {
        m_frame->StageValues(m_definitions.get(), m_values.get(), m_stockCode, m_dataSets, Exclusions());
        TAttributeValue* values = m_values->Values();
        // Missing or inactive values give an empty list, so the caller can loop over the result
        // without testing for null.
        return values && values->IsActive() ? QList<TDataSet*>{values->GetDataset()} : QList<TDataSet*>();
    }

private:
    // Shared by the constructor and StageValues, so that both pass the frame the same three codes.
    static QStringList Exclusions()
    {
        return {QStringLiteral("MILEAGE"), QStringLiteral("POOL_HIRE"), QStringLiteral("CROSS_HIRE")};
    }
    std::unique_ptr<TAttributeDefinition> m_definitions;
    std::unique_ptr<TAttributeValueReadWriter> m_values;
    TframeEntityAttributeEditor* m_frame;
    QString m_stockCode;
    // Borrowed from the caller, who must keep both data sets alive until the last StageValues
    // call.
    QList<TDataSet*> m_dataSets;
};

// Each call builds a separate panel. The caller owns the returned object, while the widget inside
// it belongs to AParent, so the two can end at different times.
class TVehicleAttributePanels : public IVehicleAttributePanels
{
public:
    std::unique_ptr<IVehicleAttributeSearchPanel> CreateSearchPanel(QWidget* AParent) override
    {
        return std::make_unique<TAttributeSearchPanel>(AParent);
    }
    std::unique_ptr<IVehicleAttributeEditorPanel> CreateEditorPanel(QWidget* AParent, const QString& AStockCode,
                                                                    const QString& ACategoryTypeID,
                                                                    const QString& AModel, TDataSet* AStats,
                                                                    TDataSet* AVehicle) override
    {
        return std::make_unique<TAttributeEditorPanel>(AParent, AStockCode, ACategoryTypeID, AModel, AStats, AVehicle);
    }
};

// Wraps the attachments frame for one vehicle at a time. The constructor chooses no vehicle, so
// SetItem has to be called to point the frame at one, and can be called again for another.
class TDocumentsPanel : public IVehicleDocumentsPanel
{
public:
    explicit TDocumentsPanel(QWidget* AParent) : m_frame(new TframeFileAttachmentsEnhanced(AParent)) {}
    QWidget* Widget() override { return m_frame; }
    void SetItem(const QString& ARegistrationNo) override
    {
        m_frame->SetItem(ARegistrationNo, QStringLiteral("VEHICLE"));
    }

private:
    TframeFileAttachmentsEnhanced* m_frame;
};

class TVehicleDocuments : public IVehicleDocuments
{
public:
    std::unique_ptr<IVehicleDocumentsPanel> CreateDocumentsPanel(QWidget* AParent) override
    {
        return std::make_unique<TDocumentsPanel>(AParent);
    }
};

// The pre-rental check sheet and the notes of the user-defined fields 18 to 20; every other
// window of the vehicle module is the vehicle screens'.
class TVehicleOperationsWindows : public IVehicleWindowFactory
{
public:
    // Picks the window by its class name, compared exactly and with case. Two names are handled
    // here and the rest go on to TVehicleWindows with the same arguments, so a name handled here
    // never reaches it.
    TForm* CreateVehicleWindow(const QString& AClassName, TdmVehicle* ADataModule, const QVariantMap& AArgs) override
    {
        // A key missing from AArgs raises no error: the option then reads as false and the id as
        // an empty string.
        if (AClassName == QLatin1String("TfrmPreRentalCheckNew"))
            return new TfrmPreRentalCheckNew(AArgs.value(QStringLiteral("PreRentalCheckOption")).toBool(),
                                             AArgs.value(QStringLiteral("BookVehicleID")).toString(), ADataModule);
        if (AClassName == QLatin1String("TfrmDefNotes")) {
            // value() returns an empty string past the end of a list, so short lists do no harm.
            // With two captions, for example, the third field gets an empty caption.
            const QStringList captions = AArgs.value(QStringLiteral("Captions")).toStringList();
            const QStringList texts = AArgs.value(QStringLiteral("Texts")).toStringList();
            return new TfrmDefNotes(captions.value(0), texts.value(0), captions.value(1), texts.value(1),
                                    captions.value(2), texts.value(2));
        }
        return TVehicleWindows::GetInstance()->CreateVehicleWindow(AClassName, ADataModule, AArgs);
    }
};

// A vehicle's mobile jobs: the registration is the portal's entity id.
class TVehicleMobileJobs : public IVehicleMobileJobs
{
public:
    bool IsSiteMobileEnabled(const QString& ASiteID) override
    {
        return TWEXMobile::GetInstance()->IsSiteMobileEnabled(ASiteID);
    }
    int HasCurrentJobs(const QString& ARegistrationNo) override
    {
        // The result is a flag in spite of its int type: a vehicle with several current jobs still
        // gives 1.
        return TWEXMobile::GetInstance()->HasCurrentJobs(ARegistrationNo, TWEXMobile::metVehicle, QString()) ? 1 : 0;
    }
    void DisplayMobileJobList(const QString& ARegistrationNo) override
    {
        // The company id is read from the shared instance on each call, so the caller need only
        // know the registration.
        TWEXMobile::DisplayMobileJobList(TWEXMobile::GetInstance()->GetCompanyID(), ARegistrationNo,
                                         TWEXMobile::metVehicle);
    }
    void CreateMobileJob(const QString& ARegistrationNo, TDateTime ADue) override
    {
        TMobileJobCreationBuilder::CreateMobileJob(TWEXMobile::metVehicle, ARegistrationNo, QString(), ADue);
    }
};

class TVehicleTracker : public IVehicleTracker
{
public:
    void ShowTrackerDetails(const QString& ASiteID, const QString& ARegistrationNo) override
    {
        TfrmTrackerDetails::ShowTrackerDetails(ASiteID, ARegistrationNo);
    }
};

// None of the classes of these six objects declares a data member, so one object can serve every
// window. What belongs to a single window is kept in the panels they create.
TVehicleMobileJobs vehicleMobileJobs;
TVehicleTracker vehicleTracker;
TVehicleNotes vehicleNotes;
TVehicleOperationsWindows vehicleOperationsWindows;
TVehicleAttributePanels vehicleAttributePanels;
TVehicleDocuments vehicleDocuments;

// The catalogue's make-and-model list in its selection mode for the vehicle windows.
class TMakeModelSelection : public IMakeModelSelection
{
public:
    // Returns true and fills AChosen when the user picks a record. On any other outcome it returns
    // false and leaves the map as it was.
    bool SelectMakeModel(QVariantMap& AChosen) override
    {
        // Declared before the list so that it is destroyed after it, because the list works on
        // this object through a bare pointer.
        std::unique_ptr<TMakeModel> makeModel = TMakeModelManager::GetInstance()->NewMakeModel();
        makeModel->LoadAllMakeModels();
        TfrmMakeModelList list(makeModel.get());
        // Only a result of 1 counts as a choice.
        if (list.ShowSelect(false) != 1)
            return false;
        // Reads the record on which the data set stands after the selection. The field names serve
        // as the map's keys, and an existing entry is replaced. A field that the data set lacks is
        // skipped, so callers can't count on all four keys.
        for (const char* name : {"MakeModel No", "Make", "Model", "FUEL_TYPE"})
            if (TField* field = makeModel->GetDataset()->FindField(QString::fromLatin1(name)))
                AChosen.insert(QString::fromLatin1(name), field->Value());
        return true;
    }
};
TMakeModelSelection makeModelSelection;

// These four classes come from the vehicle operations headers; the objects sit here so that the
// lambdas below can return their addresses.
TVehicleLookupNeighbour vehicleLookup;
TVehicleImportNeighbour vehicleImport;
TMakeModelInspectableItems makeModelInspectableItems;
TVehicleInspectableItems vehicleInspectableItems;

} // namespace

// Gives the vehicle windows the services they reach through interfaces, and the front screen its
// vehicle entries. The lambdas capture nothing: they use the file-scope objects above or look up a
// shared manager when they run.
void RegisterVehicleNeighbours(TRegistrations& registrations)
{
    registrations.Interface<IVehicleNotes>([] { return &vehicleNotes; });
    registrations.Interface<IVehicleAttributePanels>([] { return &vehicleAttributePanels; });
    registrations.Interface<IVehicleDocuments>([] { return &vehicleDocuments; });
    // The cast makes the lambda return the interface pointer itself instead of the concrete class.
    registrations.Interface<IVehicleWindowFactory>(
        [] { return static_cast<IVehicleWindowFactory*>(&vehicleOperationsWindows); });
    // The vehicle list; a vehicle the list returns is opened and the list shown again.
    registrations.Entry(QStringLiteral("acVehicle"), [](QWidget*) {
        TdmVehicle vehicles;
        vehicles.ShowVehicles();
    });
    // Groups, categories and job types until the system set-up hosts them.
    registrations.Entry(QStringLiteral("acSetup_VehicleGroups"), [](QWidget*) { TfrmVehicleSetup::Execute(); });
    registrations.Interface<IMakeModelSelection>([] { return &makeModelSelection; });
    registrations.Entry(QStringLiteral("acTools_FixVehicleStatus"),
                        [](QWidget*) { TfrmFixVehicleStatus::ShowFixVehicleStatus(); });
    registrations.Interface<IVehicleMobileJobs>([] { return static_cast<IVehicleMobileJobs*>(&vehicleMobileJobs); });
    registrations.Interface<IVehicleTracker>([] { return static_cast<IVehicleTracker*>(&vehicleTracker); });
    // Company and site are both read on the click, so the diary opens for the site that is current
    // then.
    registrations.Entry(QStringLiteral("acViewMobileDailyDiary"), [](QWidget*) {
        TWEXMobile::DisplayMobileDailyDiary(TWEXMobile::GetInstance()->GetCompanyID(),
                                            QuorvelApplication()->GetCurrentSiteID());
    });
    // This entry and the next open the same delivery window and differ only in the number passed,
    // 1 here and 0 there.
    registrations.Entry(QStringLiteral("acDisplayDelivery"), [](QWidget*) { TfrmDisplayDelivery::ShowDelivery(1); });
    registrations.Entry(QStringLiteral("acWhereAreMyDrivers"), [](QWidget*) { TfrmDisplayDelivery::ShowDelivery(0); });
    // MobileSiteTest() returns a reference to a function slot, which is filled here so that the
    // front screen can ask about mobile use without knowing TWEXMobile.
    TfrmFrontScreen::MobileSiteTest() = [] { return TWEXMobile::GetInstance()->IsSiteMobileEnabled(); };
    registrations.OnShutdown([] {
        // The slot is cleared before the instance is freed. In the other order the front screen
        // could still call the test, which goes through GetInstance(), after the instance had
        // gone.
        TfrmFrontScreen::MobileSiteTest() = nullptr;
        TWEXMobile::FreeInstance();
    });
    registrations.Interface<IVehicleLookupCore>([] { return &vehicleLookup; });
    registrations.Interface<IVehicleImport>([] { return &vehicleImport; });
    registrations.Interface<IMakeModelInspectableItems>([] { return &makeModelInspectableItems; });
    registrations.Interface<IVehicleInspectableItems>([] { return &vehicleInspectableItems; });
    // There is no file-scope object for this interface: the shared manager implements it, and also
    // serves the sales enquiries entry below.
    registrations.Interface<IVehicleSalesEnquiries>(
        [] { return static_cast<IVehicleSalesEnquiries*>(TSalesEnquiriesUIManager::GetInstance()); });
    registrations.Entry(QStringLiteral("acViewSalesEnquiries"),
                        [](QWidget*) { TSalesEnquiriesUIManager::GetInstance()->ShowSalesEnquiries(QString()); });
    registrations.Entry(QStringLiteral("acDepreciationCalculator"), [](QWidget*) { TfrmDepreciation::ShowDepreciation(); });
    registrations.Entry(QStringLiteral("acLoanCalculator"), [](QWidget*) { TfrmLoan::ShowLoan(); });
    registrations.Entry(QStringLiteral("acWorkshopAllocChart"),
                        [](QWidget*) { TdmWorkshopAllocChart::ShowWorkshopAllocChart(); });
    registrations.Entry(QStringLiteral("acDisplayInspectionItems"),
                        [](QWidget*) { TInspectionItem_UIHelper::ShowInspectableItems(0, QString(), false); });
}
