#pragma once

#include <QFrame>

#include <memory>

class QPushButton;
class TDataGrid;
class TDataSource;
class TMWClientQuery;

// The corporate associations of the system set-up window: listed afresh whenever the page is
// shown; "New" and "View" open an association and list them again.
class TframeCorporateAssociationList : public QFrame
{
    Q_OBJECT
public:
    explicit TframeCorporateAssociationList(QWidget* AParent = nullptr);
    ~TframeCorporateAssociationList() override;

    void Load();
    void NewAssociation();
    // The association of the current row; nothing while the list is closed or empty.
    void ViewAssociation();

    TDataGrid* grdAssociations = nullptr;
    QPushButton* btnNew = nullptr;
    QPushButton* btnView = nullptr;

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    std::unique_ptr<TMWClientQuery> m_list;
    std::unique_ptr<TDataSource> m_source;
};
