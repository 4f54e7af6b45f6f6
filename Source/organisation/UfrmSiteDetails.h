#pragma once

#include "Source/security/UfrmBaseFormClass.h"

class QPushButton;
class TframeSiteDetails;
class TSite;

// Every site with the focused site's details; saves the whole list after its checks.
class TfrmSiteDetails : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmSiteDetails(TSite* ASite, QWidget* AOwner = nullptr);

    int ShowDetails();
    // Checks the list, then saves and closes; a failed check is shown and the window stays.
    void Save();
    // Checks, saves and asks the broker network's upload queue for a site update.
    void UpdateToKTN();

    TframeSiteDetails* frameSiteDetails = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnUpdateToKTN = nullptr;

private:
    bool CheckedSave();
};

// The front screen's "Site Details": all sites with their mandatory columns, in the window.
void ShowSiteDetails();
