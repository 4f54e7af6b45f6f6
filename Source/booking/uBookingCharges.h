#pragma once

#include <QString>

class TBookingRows;
class TCSBOOKING;
class TDataSet;
class TField;
class TInvoiceLine;

// The charge lines of one open booking as the booking edits them: the lines' handlers while the
// charges window is open, the template items' include switches, the additional-driver line that
// follows the drivers, the charges window itself, and the checks over the lines and the tags.
// The window's state (ChargeEditorOpen and its kin) stays on the booking, where the screens set it.
class TBookingCharges
{
public:
    TBookingCharges(TCSBOOKING& ABooking, TBookingRows& ARows);

    // The line the before-post handler remembered, relocated after a post in the charges window.
    void qryCHRGLINEAfterPost(TDataSet* ADataSet);
    // Normalises the edited rate and records what the user changed since the last quote.
    void qryCHRGLINEBeforePost(TDataSet* ADataSet);
    // "Can't scroll past the end of the grid": lines come from the template items.
    void qryCHRGLINEBeforeInsert(TDataSet* ADataSet);
    void qryCHRGLINEAfterOpen(TDataSet* ADataSet);
    // "*" for a non-zero RateIsAltered, NO_UNITS_MODIFIED or RATE_CALC_DESCRIPTION_MODIFIED.
    static void qryCHRGLINEModifiedFlagGetText(TField* ASender, QString& AText, bool ADisplayText);
    // Adds or removes the item's charge line; errors are shown and swallowed.
    void qryTMPLITEMSIncludeChange(TField* AField);
    void RefreshTemplateItemIncludes();
    // False when there is no such line, its count is already ACount, or the post failed.
    bool SetChargeLineItemCount(const QString& AItemRef, int ACount);
    void IncludeAdditionalDriverItem();
    void ExcludeAdditionalDriverItem();
    // Reopens the driver list; with ARecalc the "ADDRV" line follows the drivers (one fewer
    // for a company client) and the quote is recalculated.
    void RefreshDriverCharges(bool ARecalc, bool AAdjustItem);
    // A new quote carries no additional-driver line: with drivers on the booking the line is
    // added back, counted and priced by the drivers' synchronisation.
    void FollowDriversAfterNewQuote();
    void WarnAdditionalDriverChargeWithoutDriver();
    // Tariff system 2: EQVAddDriverNotAssignedException when the portal charges another driver count.
    void CheckPortalDriverCount();
    void WarnFixedRentalCharge();
    // The charges window through the booking screens, or the portal's charges page.
    void DisplayCharges();
    // AStage 0 confirmation, 1 check-out; raises AMessage at the first refusal.
    void CheckClientAndDriverTags(const QString& AMessage, int AStage);
    // Adds each invoice line's net and VAT to the charge line of its item ("RENTCINS" to "RENT"
    // when the booking has none); lines of other items are left out.
    void AddInvoiceLinesToChargeLines(TInvoiceLine* AInvoiceLines);
    // The template items' include switches call qryTMPLITEMSIncludeChange; set after every open.
    void AttachTemplateItemHandlers();
    // Makes the row of item AItemRef current, in any letter case.
    static bool LocateItemIgnoringCase(TDataSet* ADataSet, const QString& AItemRef);

private:
    void AttachChargeLineDisplayHandlers();

    TCSBOOKING& m_booking;
    TBookingRows& m_rows;
    bool m_refreshingTemplateItems = false;
};
