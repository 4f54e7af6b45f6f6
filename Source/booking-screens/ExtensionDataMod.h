#pragma once

#include "ClientCommon/UdmBaseDataClass.h"
#include "vcl/DateTime.h"

#include <functional>
#include <memory>

class QWidget;
class TkbmMemTable;
class TMWClientQuery;
class TRaveSystem;

// The hires due back, one row per booking, and the user's decision on each (extend to a later
// date, or have the vehicle collected back), saved together in one server transaction.
class TdmExtensions : public TdmBaseDataClass
{
    Q_OBJECT
public:
    explicit TdmExtensions(TComponent* AOwner = nullptr, TMWPooledSimpleClient* AClient = nullptr);
    ~TdmExtensions() override;

    // The list's rows; Processed rows are hidden.
    TkbmMemTable* List() const { return m_list.get(); }
    bool Modified() const { return m_modified; }

    // The window over this module, loaded for today with central-reservation bookings only.
    void ShowExtensions(QWidget* AParent = nullptr);
    // Pending decisions first ("Save changes made": Yes saves, No drops, Cancel keeps them and
    // loads nothing: false), then the list from the server. EQVException "No extensions to be
    // processed!" when the server cannot answer.
    bool LoadExtensionsData(bool ACResOnly, const QString& ASiteID, bool AIncludeCashAccounts, TDateTime ADate);
    // CRES only, no site, no cash accounts; an error is shown.
    void LoadForDate(TDateTime ADate);

    // The dialogs for the current row; the row is marked on OK.
    void ExtendCurrent(QWidget* AParent = nullptr);
    void ReturnCurrent(QWidget* AParent = nullptr);
    void MarkExtend(TDateTime AExtendTo, const QString& ANotes);
    void MarkReturn(const QString& ANotes);
    // The checks of the Extend To dialog: false aborts it (the user has been told).
    bool CheckOnStop();
    bool CheckInsuranceExpiry(TDateTime AExtendTo);

    // Stores the marked rows after the password prompt. A failure is shown, the rows stay
    // unsaved and the list modified, and nothing of the attempt is kept: a second Save stores
    // each decision once. False when nothing was stored.
    bool Commit();
    // The close question: true when the window may close.
    bool AskSaveChanges();
    void ViewCurrentBooking();
    // The tab-separated sheet of the list as it is filtered; EQVException "No Extensions to save"
    // for an empty list. AFileName empty: the save dialog names it.
    void ExportToSpreadsheet(const QString& AFileName = QString());

    // The reports of "Extension.rav" over the list as it is filtered (dscBookingExtension) and
    // the fax heading of qClient (dscExtensionClient): "ExtensionRep_Acc", "ExtensionRep_Site",
    // "ExtensionRep_Fax".
    void PrintByAccount();
    void PrintBySite();
    void PrintFaxSheet();
    // The head office's details with the client's fax and telephone numbers, for the fax sheet.
    void OpenClient(const QString& AClientNo);
    TMWClientQuery* qClient();
    // Where the reports go: the lookup cache's output system when null.
    TRaveSystem* ReportSystem = nullptr;
    TRaveSystem* Reports() const;

    // Who confirms a Save (an empty name refuses it) and where the audit rows go; by default
    // the rights module of the program.
    std::function<QString()> PromptForUser;
    std::function<void(const QString& AItem, const QString& AText, const QString& AMessage, const QString& ABookingNo,
                       const QString& ATopic)>
        WriteAudit;

private:
    QString Text(const char* AField) const;
    // Whether the server takes the entry as the on-stop override password.
    bool OverrideAccepted(const QString& AEntry) const;

    void RunReport(const QString& AReportName);

    std::unique_ptr<TkbmMemTable> m_list;
    std::unique_ptr<TMWClientQuery> m_client;
    bool m_modified = false;
};
