#pragma once

#include "ClientCommon/uUser.h"
#include "vcl/DateTime.h"

#include <QObject>
#include <QString>

#include <functional>

class TCSBOOKING;
class TBookingWindow;

// The booking window's "Client" region: the client search with its prompt, the client's
// defaults offered after a search, the new-client and client-details buttons, the licence
// check and the drivers' licence colouring.
class TBookingClientRegion : public QObject
{
    Q_OBJECT
public:
    explicit TBookingClientRegion(TBookingWindow* AWindow);

    static const QString SearchPrompt;
    // Drivers whose licence check is older than this show the invalid style.
    static constexpr int LicenceValidDays = 15;

    void UpdateClientGroup();
    void SearchClient(const QString& AText);
    // The classic layout's "Search For Client": the search alone, refused without a name.
    void SearchForClientClassic(const QString& AText);
    // The refresh after the booking's client changed.
    void ClientChanged();
    void CheckLicence();
    // The drivers tab's commands.
    void AssignDriver();
    void UnassignDriver();
    // "Details" and a double-click on a driver.
    void DriverDetails();
    // The hirer's standing drivers include default ones.
    bool ClientHasDefaultDrivers();
    static const QString DefaultDriversQuestion;
    // The contacts tab's commands.
    void AddContact();
    void EditContact();
    void DeleteContact();
    // The driver is the split billing's third party, which has been invoiced already.
    bool IsInvoicedThirdParty(const QString& AClientNo);
    static const QString ThirdPartyDriverRefusal;

    class TQuorvelButton *btnAssignDriver = nullptr, *btnUnassignDriver = nullptr, *btnDriverDetails = nullptr,
                         *btnSetPrimaryDriver = nullptr, *pbCheckAddDriverLicence = nullptr;
    class TQuorvelButton *btnAddContact = nullptr, *btnEditContact = nullptr, *btnDeleteContact = nullptr;
    class TQuorvelButton* pbReportRisk = nullptr;
    // The client menu: the client commands and the search-by prefixes.
    class QToolButton* btnClientMenu = nullptr;
    class QMenu* mnClient = nullptr;
    // "Search by ...": the prompt goes; the search text gets the prefix, or the suffix.
    void SearchBy(const QString& APrefix, const QString& ASuffix);
    // The client's photo; a double-click shows it larger.
    class TDBImage* cxDBImage1 = nullptr;
    void ShowPhoto();
    // The photo of the booking's client, read once per client.
    void LoadPhoto();
    bool SearchMade() const { return m_searchMade; }
    // The licence check date of a driver is older than LicenceValidDays before ANow.
    static bool LicenceCheckExpired(TDateTime AChecked, TDateTime ANow);

    // The user who checks the licence (a password prompt), none when cancelled or not valid;
    // tests replace it.
    using TLicenceUser = std::function<TIntf<IUser>()>;
    static TLicenceUser& LicenceUser();

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void Wire();
    void BuildDriverCommands();
    void BuildContactCommands();
    // A button of a tab's command row, and the row placed under the tab's content.
    class TQuorvelButton* RowButton(class QHBoxLayout* ARow, const char* AName, const QString& ACaption);
    static void PlaceRow(class QWidget* APage, class QHBoxLayout* ARow);
    void BuildPhoto();
    void BuildClientMenu();
    void OfferDefaultDrivers();
    int DriverRows();

    TBookingWindow* m_window;
    TCSBOOKING* m_booking;
    bool m_searchMade = false;
    bool m_searching = false;
    QString m_photoClient;
};
