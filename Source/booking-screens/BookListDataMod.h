#pragma once

#include <memory>

#include "ClientCommon/UdmBaseDataClass.h"
#include "vcl/Currency.h"
#include "vcl/DateTime.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <array>
#include <functional>

class QProgressBar;
class TDataSource;
class TfrmBookList;

// A booking status the search may pick, and whether it is picked.
struct TStatus
{
    QString Name;
    bool Selected = false;
};

// The booking list's search: every text, list, range and choice of the search dialog. A date
// range counts only when both ends are set; a tri-state is 0 no condition, 1 Yes, 2 No.
struct TSearchCriteria
{
    enum TStatusIndex {
        stAll,
        stEnquiry,
        stBooking,
        stUnconfirmed,
        stCheckingOut,
        stOnHire,
        stOverdueCI,
        stReturned,
        stCheckedIn,
        stOverduePU,
        stCentral,
        stFinalised,
        StatusCount
    };

    bool CriteriaEntered = false;
    QString Surname;
    QString FirstName;
    QString Registration;
    QString BookingNo;
    QString RentalNo;
    QString OrderRef;
    QString ContactPostCode;
    TDateTime PickUpFrom, PickUpTo;
    TDateTime ReturnFrom, ReturnTo;
    QString ClientNo;
    QString AccountNo;
    // Comma lists of quoted keys, as the criteria multi-selectors give them.
    QString CheckOutSites;
    QString CheckInSites;
    QString AddDriverName;
    QString AddDriverPostCode;
    std::array<TStatus, StatusCount> Statuses;
    QString BookedBy;
    TDateTime BookedOnFrom, BookedOnTo;
    QString VehicleGroups;
    int XSShield = 0;
    QString BrokerOrderRef;
    int BrokerBooking = 0;
    QString BrokerResRef;
    QString RequiredGroups;
    QString CResAssignStatus;
    Currency OutstandingBalance;
    // ">", ">=", "<", "<=", "=", "<>" or empty (no balance condition).
    QString BalanceOperator;
    int VOR = 0;
    QString Referrer;
    QString SecondId;
    QString RequiredRates;
};

// The WHERE text of a search with a named parameter (:BL1, :BL2 ...) for every value, and the
// values in the order the parameters appear. No typed text ever becomes SQL text.
struct TBookListCondition
{
    QString Where;
    QVariantList Values;
};

// Finds bookings for the booking list window: the list query over the server's
// BOOKLIST_DAILYDIARY rows, built from a search, and the batch extension of ON HIRE bookings.
class TRaveSystem;

class TdmBookList : public TdmBaseDataClass
{
    Q_OBJECT
public:
    static constexpr int MaxRecords = 5000;

    explicit TdmBookList(TComponent* AOwner = nullptr, TMWPooledSimpleClient* AClient = nullptr);
    ~TdmBookList() override;

    static TSearchCriteria GetDefaultSearchCriteria();
    static TBookListCondition BuildWhere(const TSearchCriteria& ACriteria);
    // " MAX RECORDS ... REFINE SEARCH !!" at the row cap, else "<n> Matching records retrieved".
    static QString RowCountMessage(int ARowCount);

    // Opens ClientQuery1 with the search; AMessage as RowCountMessage. The first row is current.
    void FindBookings(const TSearchCriteria& ACriteria, QString& AMessage);
    // The signed-in site's bookings with no vehicle yet (not ENQUIRY or CENTRAL), and its
    // central-reservation bookings still pending or timed out; with managed sites included by
    // the sites settings, those of the sites it manages too. AMessage as RowCountMessage.
    void FindUnallocatedBookings(QString& AMessage);
    void FindCResPendingBookings(QString& AMessage);
    // Each list in the list window, its message in the status bar.
    void ShowUnallocatedBookings(QWidget* AParent = nullptr);
    void ShowCResPendingBookings(QWidget* AParent = nullptr);
    // Opens ClientQuery1 again with its current text and values.
    void RefreshList(QString& AMessage);
    // Asks the server to bring the list's rows up to date.
    static void UpdateBookList();

    // The search dialog, then the list when criteria were entered. CurrentBookingNo afterwards
    // is the row that was current when the list closed (empty when none was shown).
    void ShowBookingList(QWidget* AParent = nullptr);
    // The list of ACriteria without the search dialog, sorted by PUDate or ASortField.
    static void ShowBookingHistory(const TSearchCriteria& ACriteria, const QString& ASortField = QString(),
                                   QWidget* AParent = nullptr, TMWPooledSimpleClient* AClient = nullptr);

    // The current row's booking in the booking window, when the row has a booking number.
    void ViewSelectedBooking();
    // The list through "BookingList.rav" of the program's folder (its data connection
    // dscBookingList is ClientQuery1), on ARave or the lookup cache's output system.
    void PrintBookingList(TRaveSystem* ARave = nullptr);
    // "FinalisedReport.fr3" of the program's folder shown over the bookings (qFinalisedMain,
    // one row per vehicle row and additional driver) and their charge lines
    // (qFinalisedReportCharges); every number is bound, never written into the statements.
    void PrintFinalisedSummary(const QStringList& ABookingNos, TRaveSystem* ARave = nullptr);
    TMWClientQuery* qFinalisedMain();
    TMWClientQuery* qFinalisedReportCharges();

    // Extends each booking to ANewChargeTo in list order. A booking that fails is noted and the
    // rest go on; the failures are shown in one box, then "Finished Extending bookings"; the
    // list is brought up to date and opened again.
    void ExtendBookings(const QStringList& ABookingNos, const QString& ANotes, QString& AMessage,
                        QProgressBar* AProgress, TDateTime ANewChargeTo);
    // How one booking is extended: by default a booking module loads, extends and saves it.
    using TBookingExtender =
        std::function<void(const QString& ABookingNo, const QString& ANotes, TDateTime ANewChargeTo)>;
    void SetBookingExtender(TBookingExtender AExtender) { m_extender = std::move(AExtender); }

    QString CurrentBookingNo() const { return m_currentBookingNo; }
    TDataSource* ds1() const { return m_ds1; }
    // The values of the last search, bound again by RefreshList.
    const QVariantList& SearchValues() const { return m_values; }

protected:
    // The site the unallocated and pending lists are for: the signed-in one.
    virtual QString CurrentSiteID() const;

private:
    void PrepareSiteList(const QStringList& AJoins);
    void OpenSiteList(const QString& AManagedCondition, const QString& AOwnCondition, QString& AMessage);
    void ShowSiteList(void (TdmBookList::*AFind)(QString&), QWidget* AParent);
    void OpenList(QString& AMessage);
    void FollowCurrentRow();

    TDataSource* m_ds1;
    QVariantList m_values;
    // Values of the lists' own named parameters (:ASiteID, :iVirtual).
    QHash<QString, QVariant> m_named;
    QString m_currentBookingNo;
    TBookingExtender m_extender;
    std::unique_ptr<TMWClientQuery> m_finalisedMain, m_finalisedCharges;
};
