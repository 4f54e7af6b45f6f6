/*
 * Maps each printed document to a key of the database settings that holds its template file, with
 * a default where one is given. Two of the settings are not files but switches, for editing and
 * for caching reports, and both are off by default. The invoice quote is the only setting here
 * declared with the RW macro; the others use the R one. The file names do not share one extension:
 * the daily diary's default ends in ".rav", the other named defaults in ".fr3".
 */
#pragma once

#include "Common/qmConfigSetting.h"
#include "Common/uQuorvelConfigRepositoryNames.h"

// The report template file of each printed document, relative to the templates folder.
class TReportConfigGroup : public TConfigGroup
{
    Q_OBJECT
public:
    using TConfigGroup::TConfigGroup;

    // An empty default means that no template is named until one is stored, so a caller has to
    // expect an empty text from these getters.
    QM_SETTING_R(QString, ReportInternalQuote, "REPORT_INTERNAL_QUOTE", QuorvelDBSettings, QString())
    QM_SETTING_R(QString, ReportInternalAdditionalDriver, "REPORT_INTERNAL_ADDITIONAL_DRIVER", QuorvelDBSettings,
                 QString())
    QM_SETTING_R(QString, ReportInternalChangeovers, "REPORT_INTERNAL_CHANGEOVERS", QuorvelDBSettings, QString())
    QM_SETTING_R(QString, ReportInternalGreencard, "REPORT_INTERNAL_GREENCARD", QuorvelDBSettings, QString())
    QM_SETTING_R(QString, ReportInternalBookingpayments, "REPORT_INTERNAL_BOOKINGPAYMENTS", QuorvelDBSettings,
                 QString())
    QM_SETTING_R(QString, ReportInternalDaysheetPayments, "REPORT_INTERNAL_DAYSHEET_PAYMENTS", QuorvelDBSettings,
                 QString())

private:
    // These two day sheet keys have no typed getter and no default here, unlike the payments one
    // above.
    const TConfigKeys m_registeredOnly{
        this, QuorvelDBSettings(), {"REPORT_INTERNAL_DAYSHEET_CASH", "REPORT_INTERNAL_DAYSHEET_ACCOUNT"}};

public:
    // In the defaults below a doubled backslash stands for a single one in the value. The e-mail
    // variants of the invoices start with the same files as the printed ones but have their own
    // keys, so changing a printed template leaves the e-mailed one alone. The VOR diary's default
    // is a function and not a fixed text, so it picks up a stored daily diary name; the daily
    // diary is declared before it and is therefore constructed first.
    QM_SETTING_R(QString, ReportInternalDaysheetPartbillSundry, "REPORT_INTERNAL_DAYSHEET_PARTBILL_SUNDRY",
                 QuorvelDBSettings, QString())
    QM_SETTING_R(QString, ReportInternalHeldDeposits, "REPORT_INTERNAL_HELD_DEPOSITS", QuorvelDBSettings, QString())
    QM_SETTING_RW(QString, ReportInternalInvoiceQuote, "REPORT_INTERNAL_INVOICE_QUOTE", QuorvelDBSettings,
                  "invoice\\proforma.fr3")
    QM_SETTING_R(QString, ReportInternalInvoiceOriginal, "REPORT_INTERNAL_INVOICE_ORIGINAL", QuorvelDBSettings,
                 "invoice\\original.fr3")
    QM_SETTING_R(QString, ReportInternalInvoiceCopy, "REPORT_INTERNAL_INVOICE_COPY", QuorvelDBSettings,
                 "invoice\\copy.fr3")
    QM_SETTING_R(QString, ReportInternalConsolidatedInvoiceOriginal, "REPORT_INTERNAL_CONSOLIDATED_INVOICE_ORIGINAL",
                 QuorvelDBSettings, "consolidatedinvoice\\original.fr3")
    QM_SETTING_R(QString, ReportInternalConsolidatedInvoiceCopy, "REPORT_INTERNAL_CONSOLIDATED_INVOICE_COPY",
                 QuorvelDBSettings, "consolidatedinvoice\\copy.fr3")
    QM_SETTING_R(QString, ReportInternalPaymentReceipt, "REPORT_INTERNAL_PAYMENT_RECEIPT", QuorvelDBSettings, QString())
    QM_SETTING_R(QString, ReportInternalCheckSheet, "REPORT_INTERNAL_CHECK_SHEET", QuorvelDBSettings, QString())
    QM_SETTING_R(bool, ReportAllowEdit, "REPORT_ALLOW_EDIT", QuorvelDBSettings, false)
    QM_SETTING_R(bool, CacheReports, "CACHE_REPORTS", QuorvelDBSettings, false)
    QM_SETTING_R(QString, ReportInternalDailydiary, "REPORT_INTERNAL_DAILYDIARY", QuorvelDBSettings, "DailyDiary.rav")
    // Defaults to the daily diary's own report.
    QM_SETTING_R(QString, ReportInternalVORDailyDiary, "REPORT_INTERNAL_VOR_DAILY_DIARY", QuorvelDBSettings,
                 [this] { return GetReportInternalDailydiary(); })
    QM_SETTING_R(QString, ReportInternalDeliveryCollectionReport, "REPORT_INTERNAL_DELIVERY_COLLECTION_REPORT",
                 QuorvelDBSettings, "Booking\\deliverycollection.fr3")
    QM_SETTING_R(QString, ReportInternalVehicleJob, "REPORT_INTERNAL_VEHICLE_JOB", QuorvelDBSettings, QString())
    QM_SETTING_R(QString, ReportInternalConsolidatedInvoiceOriginalEmail,
                 "REPORT_INTERNAL_CONSOLIDATED_INVOICE_ORIGINAL_EMAIL", QuorvelDBSettings,
                 "consolidatedinvoice\\original.fr3")
    QM_SETTING_R(QString, ReportInternalConsolidatedInvoiceCopyEmail, "REPORT_INTERNAL_CONSOLIDATED_INVOICE_COPY_EMAIL",
                 QuorvelDBSettings, "consolidatedinvoice\\copy.fr3")
    QM_SETTING_R(QString, ReportInternalInvoiceOriginalEmail, "REPORT_INTERNAL_INVOICE_ORIGINAL_EMAIL",
                 QuorvelDBSettings, "invoice\\original.fr3")
    QM_SETTING_R(QString, ReportInternalInvoiceCopyEmail, "REPORT_INTERNAL_INVOICE_COPY_EMAIL", QuorvelDBSettings,
                 "invoice\\copy.fr3")
    QM_SETTING_R(QString, ReportInternalNote, "REPORT_INTERNAL_NOTE", QuorvelDBSettings, "booking\\note.fr3")
};
