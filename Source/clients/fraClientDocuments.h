#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class QPushButton;
class TClientAttachmentType;
class TDataGrid;
class TDataSource;
class TGridColumn;
class TdmClient;

// The "Attachments" tab of the private client and additional driver windows: the client's
// documents (type, expiry, expired, enforced), opened, scanned, browsed to and enforced.
class TframeClientDocuments : public QWidget
{
    Q_OBJECT
public:
    // ARole is the document role of the window (TClientAttachment::roleHirer or roleAdditionalDriver).
    TframeClientDocuments(TdmClient* AClients, int ARole, QWidget* AParent = nullptr);
    ~TframeClientDocuments() override;

    // Loads the documents of the client and binds the grid.
    void LoadForClient(const QString& AClientNo, bool AStored);
    // While validating for a booking, the rows of enforced, known types are painted yellow:
    // for a hirer those whose own "Enforce" is set, for a driver those whose type is enforced
    // for additional drivers.
    void SetValidationMode(bool AOn);
    // Whether a record (grid row) is painted yellow.
    bool RowMarked(int ARecord);

    // Opens the focused document; one without an address asks "Scan or Browse".
    void ViewAttachment();
    void BrowseAttachment();
    void ScanAttachment();
    void ChangeEnforce();

    TDataGrid* grdAttachments = nullptr;
    QPushButton* btnViewAttachment = nullptr;
    // How a document's address is opened (the desktop's "open" by default).
    std::function<bool(const QString&)> Opener;

private:
    TClientAttachmentType* DocumentTypes();
    // A new document of the focused row's type (none when the type is not loaded).
    void AddDocument(bool AFromScanner);
    void UpdateViewEnabled();

    TdmClient* m_clients;
    int m_role;
    bool m_validationMode = false;
    TGridColumn* m_typeColumn = nullptr;
    TGridColumn* m_enforceColumn = nullptr;
    std::unique_ptr<TDataSource> m_documents;
    std::unique_ptr<TClientAttachmentType> m_types;
};
