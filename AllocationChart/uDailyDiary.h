#pragma once

#include "Common/qmExceptions.h"
#include "Common/uQuorvelBusinessObject.h"
#include "vcl/DateTime.h"

#include <QString>

#include <functional>
#include <memory>

class TDataSet;
class TMWClientQuery;

// A diary that could not be loaded, with the sites asked for and the cause.
VCL_DECLARE_EXCEPTION(EDailyDiaryManager, Exception)

// The computed columns of one booking diary row.
struct TDailyDiaryRowFields
{
    QString Site;         // the action's site, or "<vehicle's site>-><action's site>"
    bool GoBack = false;  // the hire is on its way back
    QString StatusReason; // "Overdue Pickup", "Overdue Checkin" or empty (left null)
};

// The booking diary: the booking vehicle rows whose next action falls due at the sites.
class TDailyDiary : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    enum TDiaryKind { dkBooking = 0, dkVOR = 1, dkTasks = 2 };

    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("BookVehicleID"); }
    TDataSet* GetDataset() override;
    virtual int GetDiaryKind() { return dkBooking; }
    virtual QString GetBookVehicleID() { return Text(QStringLiteral("BookVehicleID")); }
    virtual QString GetBookingNo() { return Text(QStringLiteral("BookingNo")); }
    virtual QString GetRegistrationNo() { return Text(QStringLiteral("RegistrationNo")); }
    virtual QString GetClientNo() { return QString(); }
    // ASites: the site selector's comma list of quoted site ids ('S1','S2'). EDailyDiaryManager
    // "Unable to load Daily Diary for site ID "<sites>": <cause>", the dataset left closed.
    virtual void Load(const QString& ASites, bool AAllToDate, TDateTime ADate);

    QString GetCurrentRegNo() { return Text(QStringLiteral("CURRENT_REG_NO")); }
    QString GetCurrentSite() { return Text(QStringLiteral("Current Site")); }
    QString GetStatus() { return Text(QStringLiteral("Status")); }
    QString GetVehicleStatus() { return Text(QStringLiteral("VEHICLE_STATUS")); }

    // The moment the overdue reasons are judged against; the clock's now unless set.
    void SetClock(std::function<TDateTime()> AClock) { m_clock = std::move(AClock); }

    // The catalogue query of the booking diary for AllToDate and the keep-outstanding setting.
    static QString BookingQueryName(bool AAllToDate, bool AKeepOutstanding);
    // The site selector's list parsed and written again, each id a literal with inner quotes
    // doubled, so that no text of the site edit reaches a statement as SQL.
    static QString SiteLiterals(const QStringList& ASiteIds);
    static QStringList SiteIds(const QString& ASites);
    // The computed columns of a row; a "Current Time" that does not read as a time counts as
    // midnight. Overdue is judged in whole minutes.
    static TDailyDiaryRowFields RowFields(const QString& AStatus, const QString& ACResAssignStatus,
                                          const QString& ACurrentSite, const QString& AVehicleCurrentSite,
                                          TDateTime ACurrentDate, const QString& ACurrentTime, TDateTime ANow);

protected:
    QString Text(const QString& AField);
    // Closes the current dataset, selects AQueryName's and puts its catalogue text into it.
    TMWClientQuery* PrepareDataset(const QString& AQueryName, QString& AText);
    // Re-raises the failure of a load as EDailyDiaryManager with the message of AFormat.
    [[noreturn]] void LoadFailed(const char* AFormat, const QString& ASites, const QString& ACause);
    TDateTime ClockNow() const { return m_clock ? m_clock() : Now(); }

private:
    void CalcFields(TDataSet* ADataSet);

    std::function<TDateTime()> m_clock;
};

// The VOR diary: the open hires that cover vehicles off the road at the sites.
class TVORDailyDiary : public TDailyDiary
{
    Q_OBJECT
public:
    using TDailyDiary::TDailyDiary;

    QString GetKeyFieldName() override { return QStringLiteral("booking_no"); }
    int GetDiaryKind() override { return dkVOR; }
    QString GetBookVehicleID() override { return Text(QStringLiteral("booking_no")); }
    QString GetBookingNo() override { return Text(QStringLiteral("booking_no")); }
    QString GetRegistrationNo() override { return Text(QStringLiteral("reg_no")); }
    // AAllToDate and ADate are not used. EDailyDiaryManager "Unable to load VOR Daily Diary ...".
    void Load(const QString& ASites, bool AAllToDate, TDateTime ADate) override;
};

// The tasks diary: notes with an action date aimed at the sites.
class TTasksDailyDiary : public TDailyDiary
{
    Q_OBJECT
public:
    using TDailyDiary::TDailyDiary;

    QString GetKeyFieldName() override { return QStringLiteral("notes_history_pkey"); }
    int GetDiaryKind() override { return dkTasks; }
    QString GetBookingNo() override { return Text(QStringLiteral("entity_pkey")); }
    QString GetRegistrationNo() override { return Text(QStringLiteral("entity_pkey")); }
    QString GetClientNo() override { return Text(QStringLiteral("entity_pkey")); }
    QString GetInvoiceNo() { return Text(QStringLiteral("entity_pkey")); }
    // EDailyDiaryManager "Unable to load Tasks Daily Diary ...".
    void Load(const QString& ASites, bool AAllToDate, TDateTime ADate) override;

    // Every site id, and every site id followed by "_" and the company key, as literals.
    static QString TargetSiteLiterals(const QStringList& ASiteIds, const QString& ACompanyKey);
};

// Makes the three diaries; each is the caller's.
class TDailyDiaryManager : public TQuorvelBusinessObjectManager
{
    Q_OBJECT
public:
    explicit TDailyDiaryManager(TComponent* AOwner = nullptr) : TQuorvelBusinessObjectManager(AOwner, staticMetaObject)
    {}

    static TDailyDiaryManager* GetInstance();
    TQuorvelBusinessObject* CreateBusinessObject() override { return new TDailyDiary(); }
    std::unique_ptr<TDailyDiary> CreateDailyDiary();
    std::unique_ptr<TVORDailyDiary> CreateVORDailyDiary();
    std::unique_ptr<TTasksDailyDiary> CreateTasksDailyDiary();
};
