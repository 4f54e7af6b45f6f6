#pragma once

#include "ClientCommon/UdmBaseDataClass.h"
#include "ui/Controls.h"
#include "vcl/DateTime.h"
#include "vcl/Exceptions.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>

class TResolveBatch;
class TDataSet;
class TkbmMemTable;
class TMWClientQuery;
class TMWPooledSimpleClient;
class TqmServiceHelper;
class TClientAdditionalDrivers;
class TQuorvelBusinessObject;
class TWebUser;
class TDMPostcodes;
class TClientAttachment;
class TClientAttachmentType;
struct TFileStorageResponse;

VCL_DECLARE_EXCEPTION(EdmClient, Exception)

// What the data module's client search looks for; ClientType 0 private, 1 company, 2 both.
struct TClientSearchCriteria
{
    bool Searched = false;
    int ClientType = 2;
    QString ClientNo;
    QString AccountNo;
    QString Name;
    QString Forenames;
    QString LicenceNo;
    QString PostCode;
};

// The client being worked on, private or company, or one additional driver: its datasets and
// every operation on a client record that needs a window or the server. A caller makes one
// for one task and frees it afterwards; nothing survives between instances.
class TdmClient : public TdmBaseDataClass
{
    Q_OBJECT
public:
    // AClient: the pooled client to bind to (nullptr: the program's connection).
    explicit TdmClient(TComponent* AOwner = nullptr, TMWPooledSimpleClient* AClient = nullptr);
    ~TdmClient() override;

    // The moment "now" of every operation; the system clock unless a caller drives it.
    std::function<TDateTime()> Clock = [] { return ::Now(); };

    // Client kinds of the operations: 0 private, 1 company, 2 unknown; 3 the driver's record.
    enum { ckPrivate = 0, ckCompany = 1, ckUnknown = 2, ckDriver = 3 };

    bool AllowAccountEdit = true;
    bool AccountChanged = false;
    QString CurrentClientNo;
    QString CheckBookingNo;
    bool NextDriverPrimary = false;
    bool DriverModified = false;
    bool ExpiryFollowsDOB = false;

    TMWClientQuery* qPersonalClient() const { return m_personal; }
    TMWClientQuery* qCompanyClient() const { return m_company; }
    TMWClientQuery* qClientType() const { return m_clientType; }
    TMWClientQuery* qConvictions() const { return m_convictions; }
    TMWClientQuery* qAddDriver() const { return m_addDriver; }
    TMWClientQuery* qAddDriverDets() const { return m_addDriverDets; }
    TMWClientQuery* qClientList() const { return m_clientList; }
    TMWClientQuery* qAccount() const { return m_account; }
    TMWClientQuery* qAccountType() const { return m_accountType; }
    TMWClientQuery* qAccountBookings() const { return m_accountBookings; }
    TMWClientQuery* qClientIns() const { return m_clientIns; }
    TMWClientQuery* qBadRisk() const { return m_badRisk; }
    TMWClientQuery* qOccupation() const { return m_occupation; }
    TMWClientQuery* qReferrer() const { return m_referrer; }
    TkbmMemTable* qSource() const { return m_source; }
    TkbmMemTable* qLicenceType() const { return m_licenceType; }
    TkbmMemTable* memDriverPhoto() const { return m_driverPhoto; }
    TQuorvelBusinessObject* ScheduleConfiguration1() const { return m_schedule1; }
    TQuorvelBusinessObject* ScheduleConfiguration2() const { return m_schedule2; }
    TQuorvelBusinessObject* BillingConfiguration1() const { return m_billing1; }
    TQuorvelBusinessObject* BillingConfiguration2() const { return m_billing2; }
    TWebUser* WebUsers() const { return m_webUsers; }

    // --- opening, creating, checking and saving a client
    // EQVException "Unknown Client Type" for a kind other than private or company.
    void EditClient(const QString& AClientNo, const QString& AClientType, int AMode);
    int GetClientKind(const QString& AClientNo, const QString& AClientType);
    // Modes 2 and 3: a cancelled window raises EQVException "Failed to validate Client".
    void EditPersonalClient(const QString& AClientNo, int AMode, int AMinimumAge, QString& AOutClientNo);
    void EditCompanyClient(const QString& AClientNo, int AMode, QString& AOutClientNo);
    void NewPersonalClient(QString& AOutClientNo) { EditPersonalClient(QString(), 1, 0, AOutClientNo); }
    void NewCompanyClient(QString& AOutClientNo) { EditCompanyClient(QString(), 1, AOutClientNo); }
    // Loads the client into qPersonalClient (with its convictions and bad-risk record).
    void OpenClient(const QString& AClientNo);
    void CheckClientForCheckOut(const QString& ABookingNo, const QString& AClientNo, const QString& AClientType,
                                int AMode, int AMinimumAge, bool ASecondInsurer, bool AClientNotDriver,
                                bool& ANeedsReload);
    // The booking engine's spelling of the check: AChanged is whether the client was not valid at first.
    void ValidateHirerForCheckOut(const QString& ABookingNo, const QString& AClientNo, bool& AChanged,
                                  bool ASecondInsurer, const QString& AClientType, int AInsuranceCode, int AMinimumAge,
                                  bool AClientNotDriver, bool AOwnInsurance);
    bool ValidateClient(const QString& AClientNo, int AMode, int AMinimumAge, bool ASecondInsurer);
    bool IsPhotoPresent(const QString& AClientNo);
    void SavePersonalClient();
    void SaveCompanyClient();
    // The client row with its convictions, waiting documents or contacts and standing drivers,
    // for a save of several parts in one transaction.
    void AddPersonalClientToSave(TResolveBatch& ABatch);
    // The tag answers a new client or driver gave, stored with its next save (then dropped).
    void SetNewClientTagAnswers(std::function<void(TResolveBatch&)> AAnswers)
    {
        m_newClientTagAnswers = std::move(AAnswers);
    }
    void AddCompanyClientToSave(TResolveBatch& ABatch);
    void SetPersonalRequiredFields(int AMode);
    void SetCompanyRequiredFields(int AMode);
    void OpenConvictions(const QString& AClientNo);
    QString GetCurrentClientNo();
    bool IsKtnClient();
    bool IsDriverRiskEnabled();
    void LoadBillingConfigurations(const QString& AClientNo);

    // --- addresses
    // The postcode lookup of the address block (0 licence, 1 contact, 2 employer or head
    // office) of the record of the kind (0, 1 or 3); EPostcodeException on a failed lookup.
    void FindPostcode(int AClientKind, int AAddressType);
    void CopyContactToLicenceAddress();
    void CopyContactToHeadOfficeAddress();
    void CopyLicenceToContactAddress();
    static QString GetAddressText(TDataSet* ADataSet, int AAddressType);

    // --- licence rules
    // 0 passed or not tested, 1 no surname, 4 surname, 5 date of birth, 6 initial, 7 length.
    int CheckDvlaLicence(const QString& ALicenceNo, int AClientKind);
    bool NoteExpiryMatchesDOB(TDataSet* ADataSet);
    void UpdateExpiryFromDOB(TDataSet* ADataSet);
    void RecordLicenceCheck(int AClientKind, const QString& AUserID);
    void PickOccupation(int AClientKind);
    void LocateOccupation(const QString& AText);
    void PickLicenceType(int AClientKind);
    TkbmMemTable* GetEmploymentStatuses();

    // --- account, insurance and bad risk
    void OpenAccount(const QString& AClientNo, bool AForce);
    bool HasAccount(const QString& AClientNo);
    void PrepareAccount(const QString& AClientNo);
    bool EditAccount(TDataSet* AClientDataSet);
    // The account row, the bookings turned into cash bookings and the client's cleared
    // "Account No" are stored in one transaction; a refusal leaves all three as they were.
    void DeleteAccount();
    void UpdateAccountTotals();
    void LoadAccountAndWebUsers(const QString& AClientNo);
    void EditAccountTypes();
    void OpenAccountTypes();
    void EditInsurance(int AClientKind);
    bool HasInsurance(const QString& AClientNo);
    TDateTime GetInsuranceStartTime();
    TDateTime GetInsuranceEndTime();
    void SetInsuranceStartTime(TDateTime ATime);
    void SetInsuranceEndTime(TDateTime ATime);
    bool CheckBadRisk(int AClientKind, bool AEditable);
    bool CheckClientBadRisk(const QString& AClientNo, bool AEditable);
    void DeleteBadRisk();

    // --- drivers of a booking and the standing driver list
    bool SelectBookingDriver(const QString& ABookingNo, int ALevel, const QString& AAddDrvNo,
                             const QString& AHirerClientNo, bool APrimary);
    void NewBookingDriver(const QString& ABookingNo, int ALevel, const QString& AAddDrvNo);
    void EditAdditionalDriver(const QString& AClientNo, const QString& ABookingNo, int ALevel, bool ANewClient,
                              const QString& AAddDrvNo);
    bool EditBookingDriver(const QString& ABookingNo, const QString& AAddDrvNo, int ALevel);
    bool ShowAdditionalDriver(const QString& ABookingNo, const QString& AAddDrvNo, int ALevel)
    {
        return EditBookingDriver(ABookingNo, AAddDrvNo, ALevel);
    }
    void SaveAdditionalDriver();
    bool AssignDriverToBooking(const QString& AAddDrvNo, const QString& ABookingNo, const QString& AClientNo);
    bool IsDriverNotOnBooking(const QString& ABookingNo, const QString& AClientNo);
    bool ValidateAdditionalDriver(const QString& ABookingNo, const QString& AAddDrvNo, int AMode,
                                  bool AUseClientInsurance, int AMinimumAge, bool ASecondInsurer);
    void DeleteBookingDriver(const QString& AAddDrvNo);
    void RemoveAdditionalDriver(const QString& AAddDrvNo) { DeleteBookingDriver(AAddDrvNo); }
    void AskDriverInsuranceQuestions();
    TClientAdditionalDrivers* GetClientAdditionalDrivers();
    void EditClientAdditionalDrivers(const QString& AClientNo);
    void SetDriverRequiredFields(int ALevel);
    // The client search of the data module; 10002 search, 10003 new driver, 2 cancel. After
    // a search qClientList holds the clients found.
    TModalResult ShowClientSearch(int AKind);
    void ResetSearchCriteria();
    TClientSearchCriteria& SearchCriteria() { return m_searchCriteria; }
    // The qClientList text of the criteria: at most 3000 clients.
    QString BuildClientListSQL() const;

    // --- sources and referrers
    void GetClientSourceID(const QString& AClientNo, QVariant& AOut);
    void GetClientReferrerID(const QString& AClientNo, QVariant& AOut);

    // --- documents, contacts, special notes, client queries and booking history
    TClientAttachment* GetClientAttachment();
    // Chooses a file (from the scanner window when asked) and stores it into the current
    // document row with the expiry of its type; AType may be nullptr.
    void AddAttachment(TClientAttachmentType* AType, bool AFromScanner);
    // "Take Photo": "Grabber New" with CLIENT_DETAILS_USE_NEW_GRABBER on, else "Grabber"; the photo
    // they leave on the clipboard becomes "Mug Shot" of the client of the kind. False when none
    // was taken.
    bool TakePhoto(int AClientKind);
    // The grabbers and the scanner, replaceable for tests; the windows themselves by default.
    std::function<TModalResult()> ShowGrabber;
    std::function<TModalResult(QString& AFileName)> ShowScanner;
    // The chosen file only when it is a ".jpg", ".jpeg" or ".pdf" file; else empty.
    void PickAttachmentFile(QString& AFileName);
    // Stores the file into the current document row and saves the rows; the object the row
    // named before is deleted only once the new one is stored and saved. A failure is shown
    // and leaves the row as it was.
    void UploadAttachment(const QString& AFileName, TFileStorageResponse& AResponse, TDateTime AExpiry);
    void UploadFileToCloud(const QString& AFileName, bool ADeleteSource, TFileStorageResponse& AResponse);
    TMWClientQuery* qClientContacts() const { return m_clientContacts; }
    void OpenClientContacts();
    void AddClientContact();
    void DeleteClientContact();
    // Kind 0 private, 1 company; EQVException "Error client type not recognised" otherwise.
    void ShowClientNotes(int AClientKind);
    void ShowSpecialNotes(const QString& ANote13, const QString& ANote14, const QString& ANote15);
    // The user-defined query named by the caption (without "&") for the current client.
    void RunClientQuery(const QString& AButtonCaption);
    void ShowBookingHistory(const QString& AClientNo);
    TMWClientQuery* GetTariffRates();

    // The dataset of a client kind: 0 qPersonalClient, 1 qCompanyClient, 3 qAddDriver;
    // nullptr otherwise.
    TMWClientQuery* DatasetOfKind(int AClientKind) const;
    // Whether the record of the dataset is stored on the server already: not a new row that
    // waits for its first save.
    static bool IsStored(TDataSet* ADataSet);

private:
    std::function<void(TResolveBatch&)> m_newClientTagAnswers;
    void AddWithDrivers(TResolveBatch& ABatch, QList<TkbmMemTable*> ATables);
    void AddTagAnswersToSave(TResolveBatch& ABatch);
    // The document rows of a client not stored yet, for its save; nullptr when none wait.
    TkbmMemTable* DocumentsWaitingForClient() const;
    void DiscardWaitingDocuments();
    TMWClientQuery* NewQuery(const QString& AName, const QString& ASql, const QString& ATable, const QString& AKeys);
    TModalResult ShowWindow(const QString& AClassName, const QVariantMap& AArgs);
    void CopyLookupLists();
    // The reason it did not load (a refused call, a client the server does not hold), else empty.
    QString LoadPersonalFromServer(const QString& AClientNo, bool AShowErrors);
    void PrepareNewPersonalClient();
    void AttachPersonalDateOfTest();
    void AttachDriverDateOfTest();
    void OnPersonalInserted();
    void OnCompanyInserted();
    void OnConvictionInserted();
    void OnAccountInserted();
    void OnInsuranceInserted();
    void OnAddDriverDetsInserted();
    void OpenAddDriverDets(const QString& AAddDrvNo);
    void OpenAccountBookings(const QString& AClientNo);
    void DropBlankConvictions();
    int WholeYears(TDateTime AFrom, TDateTime ATo) const;
    TMWClientQuery* ClientBeingEdited() const;
    QString InsuranceClientNo(int AClientKind) const;

    TMWClientQuery *m_personal, *m_company, *m_clientType, *m_convictions, *m_addDriver, *m_addDriverDets,
        *m_clientList, *m_account, *m_accountType, *m_accountBookings, *m_clientIns, *m_badRisk, *m_occupation,
        *m_referrer;
    TkbmMemTable *m_source, *m_licenceType, *m_driverPhoto;
    TkbmMemTable* m_employmentStatuses = nullptr;
    TQuorvelBusinessObject *m_schedule1, *m_schedule2, *m_billing1, *m_billing2;
    TWebUser* m_webUsers;
    TClientAdditionalDrivers* m_additionalDrivers = nullptr;
    QString m_additionalDriversClientNo;
    QString m_driverRiskEnabled;
    TqmServiceHelper* m_services;
    TDMPostcodes* m_postcodes = nullptr;
    TClientSearchCriteria m_searchCriteria;
    TClientAttachment* m_clientAttachment = nullptr;
    TMWClientQuery* m_clientContacts = nullptr;
    TMWClientQuery* m_tariffRates = nullptr;
};
