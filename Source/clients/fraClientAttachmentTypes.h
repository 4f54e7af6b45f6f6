#pragma once

#include <QFrame>

#include <memory>

class QPushButton;
class TClientAttachmentType;
class TDataGrid;
class TDataSource;

// The client document types of the system set-up window, each edited in the "Client
// Attachment Type" window; the list is read again after every edit, so an edit the window
// did not store leaves nothing pending.
class TframeClientAttachmentTypes : public QFrame
{
    Q_OBJECT
public:
    explicit TframeClientAttachmentTypes(QWidget* AParent = nullptr);
    ~TframeClientAttachmentTypes() override;

    void Load();
    // A new type, edited in the window.
    void NewType();
    // The current type; nothing while the list is empty.
    void ViewType();

    TDataGrid* grdTypes = nullptr;
    QPushButton* btnNew = nullptr;
    QPushButton* btnView = nullptr;

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    void Edit();

    std::unique_ptr<TClientAttachmentType> m_types;
    std::unique_ptr<TDataSource> m_source;
};
