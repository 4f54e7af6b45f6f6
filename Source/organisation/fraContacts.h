#pragma once

#include <QWidget>

#include <memory>

class QCheckBox;
class QPushButton;
class TContact;
class TDataGrid;
class TDataSource;

// The contacts of one site: a grid filtered to the based-at key, with new and edit buttons.
class TframeContacts : public QWidget
{
    Q_OBJECT
public:
    explicit TframeContacts(QWidget* AParent = nullptr);
    ~TframeContacts() override;

    void SetContact(TContact* AContact, const QString& ACompanyKey);
    void SetBasedAtKey(const QString& ABasedAtKey);
    QString BasedAtKey() const { return m_basedAtKey; }

    // Exception "FContact may not be nil." without a contact object.
    void NewContact();
    // Edits the current contact; on an empty grid acts as NewContact.
    void EditContact();
    // Rows the grid shows now.
    int VisibleCount() const;

    TDataGrid* grdContacts = nullptr;
    QCheckBox* chkViewActiveOnly = nullptr;
    QPushButton* btnNewContact = nullptr;
    QPushButton* btnEditContact = nullptr;

private:
    void ApplyFilter();
    void EditStep();

    TContact* m_contact = nullptr;
    QString m_companyKey;
    QString m_basedAtKey;
    std::unique_ptr<TDataSource> m_source;
};
