/*
 * Passes the charge-line events and charge requests of a booking on to its TBookingCharges object,
 * m_charges, so that the rules for charges live there while callers keep talking to the booking.
 * Arguments and results go through unchanged, and no state is kept here. m_charges has to exist
 * before the charge datasets raise their events.
 */
#include "Source/booking/UCSBOOKING.h"

#include "Source/booking/uBookingCharges.h"

void TCSBOOKING::qryCHRGLINEAfterPost(TDataSet* ADataSet)
{
    m_charges->qryCHRGLINEAfterPost(ADataSet);
}
void TCSBOOKING::qryCHRGLINEBeforePost(TDataSet* ADataSet)
{
    m_charges->qryCHRGLINEBeforePost(ADataSet);
}
void TCSBOOKING::qryCHRGLINEBeforeInsert(TDataSet* ADataSet)
{
    m_charges->qryCHRGLINEBeforeInsert(ADataSet);
}
void TCSBOOKING::qryCHRGLINEAfterOpen(TDataSet* ADataSet)
{
    m_charges->qryCHRGLINEAfterOpen(ADataSet);
}
// The display text depends on the field alone, so this calls a static method and does not need
// m_charges.
void TCSBOOKING::qryCHRGLINEModifiedFlagGetText(TField* ASender, QString& AText, bool ADisplayText)
{
    TBookingCharges::qryCHRGLINEModifiedFlagGetText(ASender, AText, ADisplayText);
}
void TCSBOOKING::qryTMPLITEMSIncludeChange(TField* AField)
{
    m_charges->qryTMPLITEMSIncludeChange(AField);
}
void TCSBOOKING::RefreshTemplateItemIncludes()
{
    m_charges->RefreshTemplateItemIncludes();
}
// The result is the one from TBookingCharges, handed back as it is.
bool TCSBOOKING::SetChargeLineItemCount(const QString& AItemRef, int ACount)
{
    return m_charges->SetChargeLineItemCount(AItemRef, ACount);
}
void TCSBOOKING::IncludeAdditionalDriverItem()
{
    m_charges->IncludeAdditionalDriverItem();
}
void TCSBOOKING::ExcludeAdditionalDriverItem()
{
    m_charges->ExcludeAdditionalDriverItem();
}
void TCSBOOKING::RefreshDriverCharges(bool ARecalc, bool AAdjustItem)
{
    m_charges->RefreshDriverCharges(ARecalc, AAdjustItem);
}
void TCSBOOKING::FollowDriversAfterNewQuote()
{
    m_charges->FollowDriversAfterNewQuote();
}
void TCSBOOKING::WarnAdditionalDriverChargeWithoutDriver()
{
    m_charges->WarnAdditionalDriverChargeWithoutDriver();
}
void TCSBOOKING::CheckPortalDriverCount()
{
    m_charges->CheckPortalDriverCount();
}
void TCSBOOKING::WarnFixedRentalCharge()
{
    m_charges->WarnFixedRentalCharge();
}
void TCSBOOKING::DisplayCharges()
{
    m_charges->DisplayCharges();
}
void TCSBOOKING::CheckClientAndDriverTags(const QString& AMessage, int AStage)
{
    m_charges->CheckClientAndDriverTags(AMessage, AStage);
}
// The invoice line pointer is passed on as it comes, without a null test.
void TCSBOOKING::AddInvoiceLinesToChargeLines(TInvoiceLine* AInvoiceLines)
{
    m_charges->AddInvoiceLinesToChargeLines(AInvoiceLines);
}
