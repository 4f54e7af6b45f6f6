/*
 * Tests the system setup window against a test database, with scripted answers in place of a user
 * at the dialogs. The fuel page, the recharge category list, the resizing of sales pictures and
 * the pages supplied by other parts of the program are each driven through the window's own
 * controls or commands. Results are then read back with SQL, so the checks cover what was stored
 * and not just what the window shows. Services the window looks up are registered as doubles, and
 * a registration has to be in place before the window that needs it is made.
 */
#include "ClientServerTest.h"

#include "Common/uBookingConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Source/billing/fRechargeCategory.h"
#include "Source/setup/UdmSetup.h"
#include "Source/setup/UfrmSetup.h"
#include "Source/tariffs/uFuelPrice.h"
#include "Source/tariffs/uFuelPriceGridFrame.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/DBCtrls.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "Source/setup/ISetupNeighbours.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QGroupBox>
#include <QProgressBar>
#include <QPushButton>
#include <QImage>
#include <QSpinBox>
#include <QLabel>
#include <QScopeGuard>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Offers a single site, which is why the price grid is expected to have exactly one row.
class TSitesDouble : public IFuelPriceSites
{
public:
    QList<TSiteEntry> GetAllSites() override { return {{QStringLiteral("HQ"), QStringLiteral("Head Office")}}; }
};

// The fuel page over the demonstration rows, whose two HQ prices are stored.
class SetupWindowTest : public ClientServerTest
{
protected:
    bool UsesSettingGroups() const override { return true; }
    TRegistrationList m_registrations;

    void SetUp() override
    {
        ClientServerTest::SetUp();
        // The registry gets a function that returns a pointer into this fixture, so the
        // registration must not outlast the test; TearDown clears it before the base class takes
        // down its part.
        m_registrations.Add(TUIManagerRegistry::Register<IFuelPriceSites>([this] { return &m_sites; }));
    }
    void TearDown() override
    {
        m_registrations.Clear();
        ClientServerTest::TearDown();
    }
    // Counts the prices without a client, so prices kept for a client do not affect the
    // comparison.
    QString StoredSitePrices()
    {
        return Value(QStringLiteral("SELECT count(*) FROM FUEL_PRICE WHERE CLIENT_PKEY IS NULL")).toString();
    }

    TSitesDouble m_sites;
    TScriptedDialogPresenter m_presenter;
    TDialogPresenterScope m_scope{m_presenter};
};

// The cases run in order on one database, and the last one deletes the site prices. It has to stay
// last, because the earlier ones compare with the count taken at the start.
TEST_F(SetupWindowTest, UpdateFuelPricesStoresOrDropsTheSitePricesAndWalksTheOpenBookings)
{
    const QString before = StoredSitePrices();
    // Without stored prices, the case that expects 0 afterwards would pass even if nothing was
    // deleted.
    ASSERT_NE(before, QStringLiteral("0"));
    // Two open bookings ahead; the one on hire is left alone by this command.
    Sql(
        QStringLiteral("INSERT INTO \"Booking\" (\"Booking No\", \"Status\", \"Required CO Date\", \"Required CI "
                       "Date\", \"InvoiceSite\") VALUES "
                       "('SB1', 'BOOKING', 60000, 60002, 'HQ'), ('SB2', 'ENQUIRY', 60000, 60002, 'HQ'), "
                       "('SB3', 'ON HIRE', 60000, 60002, 'HQ')"));
    struct TCase
    {
        const char* Name;
        // Kept apart from TickedAtUpdate because the third case needs the two to differ: the
        // window opens with the setting on and the box is unticked before the update.
        bool BySiteAtOpen; // the setting when the window opens
        bool TickedAtUpdate;
        bool GridShown;
        const char* Stored; // site prices after "Update Fuel Prices"; empty: as before
    };
    const TCase cases[] = {
        {"not by site, the grid never loaded: nothing goes", false, false, false, ""},
        {"by site: the grid is stored", true, true, true, ""},
        {"unticked after the grid was loaded: every price goes", true, false, false, "0"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Set before the window is made, since the window takes its starting state from it.
        QuorvelConfigManager()->BookingConfigGroup()->SetBookingFuelPricesBySite(c.BySiteAtOpen);
        TfrmSetup window;
        window.ckFuelPricesBySite->setChecked(c.TickedAtUpdate);
        // The window is not shown here, so isVisible would be false in every case; isVisibleTo
        // tells whether the group would appear if the window did.
        EXPECT_EQ(window.grpSiteFuelPrices->isVisibleTo(&window), c.GridShown);
        if (c.GridShown)
            EXPECT_EQ(window.fraFuelPrices->Grid()->DisplayRowCount(), 1) << "one row per site";
        window.UpdateFuelPrices();
        EXPECT_EQ(StoredSitePrices(), *c.Stored ? QLatin1String(c.Stored) : before);
        // Of the three bookings inserted, SB1 and SB2 count and SB3, being on hire, does not, so
        // the bar runs to 2 and must end there.
        EXPECT_EQ(window.pbFuel->maximum(), 2);
        EXPECT_EQ(window.pbFuel->value(), window.pbFuel->maximum());
        EXPECT_TRUE(m_presenter.Messages.isEmpty()) << "the command asks nothing";
    }
}

// The setting and the bookings are separate decisions: answering No skips the walk over the
// bookings, but the ticked box has still been saved.
TEST_F(SetupWindowTest, TheSaveKeepsTheSettingAndAsksAboutTheBookings)
{
    TfrmSetup window;
    window.ckFuelPricesBySite->setChecked(true);
    m_presenter.Answers = {mrNo};
    window.SaveDefaultCharges();
    EXPECT_TRUE(QuorvelConfigManager()->BookingConfigGroup()->GetBookingFuelPricesBySite());
    ASSERT_EQ(m_presenter.Messages.size(), 1);
    EXPECT_EQ(m_presenter.Messages[0].Text, QStringLiteral("Do you wish to update the fuel prices on bookings?"));
    EXPECT_EQ(window.pbFuel->value(), 0) << "declined: no booking is touched";
}

TEST_F(SetupWindowTest, TheFuelPageDrawsForAScreenshot)
{
    QuorvelConfigManager()->BookingConfigGroup()->SetBookingFuelPricesBySite(true);
    TfrmSetup window;
    window.show();
    // Lets the pending layout and paint events run, so that the grab shows the finished page. The
    // picture is written beside the test program; its content is not compared.
    QCoreApplication::processEvents();
    const QPixmap shot = window.grab();
    EXPECT_FALSE(shot.isNull());
    EXPECT_TRUE(
        shot.save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("system-setup-fuel.png"))));
}

TEST_F(SetupWindowTest, TheInvoicesPageOpensTheRechargeCategoryWindowForANewOrTheFocusedRow)
{
    // Counts the categories that meet a condition; "1 = 1" counts them all.
    auto stored = [this](const QString& AWhere) {
        return Value(QStringLiteral("SELECT count(*) FROM recharge_category WHERE ") + AWhere).toString();
    };
    const QString before = stored(QStringLiteral("1 = 1"));
    TfrmSetup window;
    window.pcSetup->setCurrentWidget(window.findChild<QWidget*>(QStringLiteral("tsLogo")));
    ASSERT_TRUE(window.grdRechargeCategories->DataSet());
    EXPECT_EQ(QString::number(window.grdRechargeCategories->DataSet()->RecordCount()), before);
    window.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.grab().save(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("setup-invoices-page.png"))));

    // New: the window fills the appended row and saves it.
    QStringList shown;
    // Plays the user while the click below is still running: it is called with the modal form,
    // acts on it and returns its result. Any other form is answered with mrCancel. It captures
    // locals by reference, so it is valid only within this test.
    m_presenter.OnForm = [&](TForm& AForm) {
        auto* dialog = qobject_cast<TfrmRechargeCategory*>(&AForm);
        if (!dialog)
            return mrCancel;
        // Recorded before the name is filled in, so it shows what the dialog held when it opened:
        // blank for a new row, the stored name for an existing one.
        shown << dialog->edtName->text();
        window.Setup()
            ->RechargeCategory()
            ->FieldByName(QStringLiteral("RECHARGE_CATEGORY_NAME"))
            ->SetValue(QStringLiteral("Tyres"));
        dialog->btnOKClick();
        return dialog->ModalResult();
    };
    window.btnNewRechargeCategory->click();
    // One blank entry proves both that the dialog opened exactly once and that it started on an
    // empty row.
    ASSERT_EQ(shown, QStringList{QString()});
    // The test sets no key itself, so a long key in the stored row shows that the New command
    // supplied one.
    EXPECT_EQ(stored(QStringLiteral("RECHARGE_CATEGORY_NAME = 'Tyres' AND length(RECHARGE_CATEGORY_ID) >= 36")),
              QStringLiteral("1"));

    // Edit opens the focused row; Cancel leaves it as stored.
    TDataSet* categories = window.grdRechargeCategories->DataSet();
    // The grid's dataset cursor is its focused row, so moving it chooses the row that Edit opens.
    ASSERT_TRUE(categories->Locate(QStringLiteral("RECHARGE_CATEGORY_ID"), QStringLiteral("#RC-GLASS"), {}));
    m_presenter.OnForm = [&](TForm& AForm) {
        auto* dialog = qobject_cast<TfrmRechargeCategory*>(&AForm);
        if (!dialog)
            return mrCancel;
        shown << dialog->edtName->text();
        categories->Edit();
        categories->FieldByName(QStringLiteral("RECHARGE_CATEGORY_NAME"))->SetValue(QStringLiteral("Changed"));
        dialog->btnCancelClick();
        return dialog->ModalResult();
    };
    window.btnEditRechargeCategory->click();
    EXPECT_EQ(shown.last(), QStringLiteral("Glass"));
    EXPECT_EQ(stored(QStringLiteral("RECHARGE_CATEGORY_NAME = 'Glass'")), QStringLiteral("1"));
    // The local row must be back to its old name too; the query above would not notice a change
    // left in the dataset.
    EXPECT_EQ(categories->FieldByName(QStringLiteral("RECHARGE_CATEGORY_NAME"))->AsString(), QStringLiteral("Glass"));
}

// The size comes from decoding the stored bytes, not from a column. Bytes that are no readable
// picture give 0x0, which would show up in the compared text.
QSize PictureSize(const QVariant& AStored)
{
    return QImage::fromData(AStored.toByteArray()).size();
}

// The seeded model pictures, one larger than the box, one smaller and one of the box's own
// size; "Resize All Images" stores the sizes first and fits only what does not fit.
TEST_F(SetupWindowTest, ResizeAllImagesStoresTheSizesAndFitsOnlyThePicturesLargerThanTheirBox)
{
    m_app->Server().SeedDemoFleet();
    // Writes each picture as image size/thumbnail size, in order of its key, so that one string
    // compares all of them; "1280x960/320x240" would be a large image with a small thumbnail.
    auto pictures = [this] {
        QStringList sizes;
        for (const QVariantList& row : SelectRows(
                 QStringLiteral("SELECT IMAGE_ID, IMAGE, IMAGE_THUMBNAIL FROM IMAGES WHERE RELATED_ITEM_TYPE = 'MODEL' "
                                "AND IMAGE_ID LIKE 'img-demo-model-%' ORDER BY IMAGE_ID"))) {
            const QSize image = PictureSize(row[1]), thumbnail = PictureSize(row[2]);
            sizes << QStringLiteral("%1x%2/%3x%4")
                         .arg(image.width())
                         .arg(image.height())
                         .arg(thumbnail.width())
                         .arg(thumbnail.height());
        }
        return sizes.join(u' ');
    };
    // Makes sure the seeding gave the three situations the test depends on: larger than the
    // 640x480 box, smaller than it, and exactly its size.
    ASSERT_EQ(pictures(), QStringLiteral("1280x960/1280x960 320x200/320x200 640x480/640x480"));
    // Model 2 fits both boxes. Its bytes are kept because encoding it again could leave the size
    // the same and still alter the picture.
    const QList<QVariantList> before =
        SelectRows(QStringLiteral("SELECT IMAGE FROM IMAGES WHERE IMAGE_ID = 'img-demo-model-2'"));

    TfrmSetup window;
    window.pcSetup->setCurrentWidget(window.findChild<QWidget*>(QStringLiteral("tsVehicleSales")));
    EXPECT_EQ(window.seImageWidth->value(), 640);
    EXPECT_EQ(window.seThumbnailHeight->value(), 480);
    window.seThumbnailWidth->setValue(320);
    window.seThumbnailHeight->setValue(240);
    window.btnResizeVehicleSalesImages->click();
    EXPECT_TRUE(m_presenter.Messages.isEmpty()) << m_presenter.Messages.value(0).Text.toStdString();
    // The first image is halved to 640x480 and its thumbnail quartered to 320x240. The second,
    // 320x200, fits both boxes and is not enlarged. The third image already fits, so only its
    // thumbnail is halved.
    EXPECT_EQ(pictures(), QStringLiteral("640x480/320x240 320x200/320x200 640x480/320x240"));
    EXPECT_EQ(SelectRows(QStringLiteral("SELECT IMAGE FROM IMAGES WHERE IMAGE_ID = 'img-demo-model-2'")), before)
        << "a picture that fits keeps its stored bytes";
    // The width was changed in the spin box alone, so finding it in the configuration shows that
    // the resize command also stored the sizes.
    EXPECT_EQ(Value(QStringLiteral("SELECT configuration_value FROM configuration WHERE configuration_name = "
                                   "'VEHICLE_SALES_THUMBNAIL_IMAGE_WIDTH'"))
                  .toString(),
              QStringLiteral("320"));

    // A second seeding adds no picture and changes none.
    m_app->Server().SeedDemoFleet();
    EXPECT_EQ(pictures(), QStringLiteral("640x480/320x240 320x200/320x200 640x480/320x240"));
}

// Pages made here that record what the window asked for.
class TSetupNeighboursDouble : public ISetupNeighbours
{
public:
    void EditSiteDetails() override { Calls.append(QStringLiteral("site")); }
    QWidget* NewCorporateAssociationsPage(QWidget* AParent) override
    {
        // The text identifies the page when the test looks it up by tab. The parent passed in owns
        // the label, as Qt children are deleted with their parent.
        return new QLabel(QStringLiteral("associations"), AParent);
    }
    QWidget* NewClientAttachmentTypesPage(QWidget* AParent) override
    {
        return new QLabel(QStringLiteral("types"), AParent);
    }
    QStringList Calls;
};

// Returns the tab captions from left to right, so a comparison checks the order of the pages as
// well as their presence.
QStringList Tabs(const TfrmSetup& AWindow)
{
    QStringList tabs;
    for (int i = 0; i < AWindow.pcSetup->count(); ++i)
        tabs.append(AWindow.pcSetup->tabText(i));
    return tabs;
}

// The site, corporate and client document pages come from the program's neighbours; without
// them the window shows only its own pages.
TEST_F(SetupWindowTest, ThePagesOfTheRecordsAboveComeFromItsNeighbours)
{
    // The doubled ampersand is Qt's escape for a visible "&" in a tab caption, and tabText returns
    // it undoubled by nothing, just as it was set.
    const QStringList own = {QStringLiteral("Default charges && Fuel"), QStringLiteral("R.A. && Invoices"),
                             QStringLiteral("Vehicle Sales")};
    {
        // This window is made and destroyed before the neighbours are registered, so it has no
        // site button and no extra tabs.
        TfrmSetup window;
        EXPECT_EQ(Tabs(window), own);
        EXPECT_EQ(window.btnSetupSiteDetails, nullptr);
    }
    TSetupNeighboursDouble neighbours;
    // Declared after the double it points to and before the window that uses it, so the window
    // goes first, then the registration, then the double.
    const TRegistration setupNeighboursRegistration =
        TUIManagerRegistry::Register<ISetupNeighbours>([&neighbours] { return &neighbours; });
    TfrmSetup window;
    const QStringList records = {QStringLiteral("Site Details"), QStringLiteral("Corporate Reporting"),
                                 QStringLiteral("Client Attachments")};
    EXPECT_EQ(Tabs(window), own + records);
    // The window's own pages take indexes 0 to 2 and the site page 3, which leaves 4 and 5 for the
    // pages made by the double. The cast holds because the double returns plain labels.
    EXPECT_EQ(static_cast<QLabel*>(window.pcSetup->widget(4))->text(), QStringLiteral("associations"));
    EXPECT_EQ(static_cast<QLabel*>(window.pcSetup->widget(5))->text(), QStringLiteral("types"));
    ASSERT_NE(window.btnSetupSiteDetails, nullptr);
    window.btnSetupSiteDetails->click();
    EXPECT_EQ(neighbours.Calls, QStringList{QStringLiteral("site")});
}

} // namespace
