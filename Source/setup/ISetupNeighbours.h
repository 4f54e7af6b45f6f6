#pragma once

class QWidget;

// What the system set-up window shows of the subsystems above it.
class ISetupNeighbours
{
public:
    virtual ~ISetupNeighbours() = default;
    // "Setup Site Details" over the signed-in site's row; that window stores the row with its hours.
    virtual void EditSiteDetails() = 0;
    // The list of corporate associations, with New and View.
    virtual QWidget* NewCorporateAssociationsPage(QWidget* AParent) = 0;
    // The client document types, with New and View.
    virtual QWidget* NewClientAttachmentTypesPage(QWidget* AParent) = 0;
};
