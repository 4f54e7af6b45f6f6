#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <QList>

#include <utility>

class TCSBOOKING;
class TDBLookupComboBox;
class TDataSource;
class TQuorvelButton;

// "Pre Hire Transfer": the check-out and check-in sites of the booking's first vehicle row,
// edited in place; the opener saves or cancels them.
class TfrmPreHireTransfer : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmPreHireTransfer(TCSBOOKING* ABooking, QWidget* AParent = nullptr);

    // Shows the window modally: true on OK.
    bool ShowTransfer();
    void Prepare();

    TDBLookupComboBox *cbCheckOutSite, *cbCheckInSite;
    TQuorvelButton *btnOK, *btnCancel;
    TDataSource *dsBookVehicle, *dsSites;

private:
    TCSBOOKING* m_booking;
};

// A mandatory (yellow) list of the sites of the lookup cache, bound to AField of ARow.
TDBLookupComboBox* NewSiteList(QWidget* AParent, const char* AName, TDataSource* ARow, TDataSource* ASites,
                               const char* AField);
// The site lists of a transfer window (caption and list a row) above its OK and Cancel, which
// are made here; Cancel closes with Cancel.
void LayOutSiteWindow(TfrmBaseFormClass* AWindow, const QList<std::pair<QString, QWidget*>>& ARows,
                      TQuorvelButton*& AOK, TQuorvelButton*& ACancel);
