#pragma once

#include <QWidget>

#include <memory>

class TResolveBatch;
class QComboBox;
class QPushButton;
class TDataGrid;
class TGridColumn;
class TDataSource;
class TdmTags;

// "GDPR Marketing" of the private client window: the client's answers to the marketing-consent
// tags (name, description, question, response and its date). A changed response is dated; the
// answers are stored with the client.
class TframeClientTag : public QWidget
{
    Q_OBJECT
public:
    explicit TframeClientTag(QWidget* AParent = nullptr);
    ~TframeClientTag() override;

    // Binds the grid to the module's tag rows of the client, loading them first.
    void Bind(TdmTags* ATags, const QString& AClientNo);
    bool Bound() const { return m_tags != nullptr; }
    // The response of the focused row ("YES", "NO", "DONT_KNOW"), dated now.
    void SetResponse(const QString& AValue);
    // "Confirm": dates the focused row's response again.
    void Confirm();
    // "Update GDPR Marketing Tags": the answer window for all of the client's tags.
    void UpdateTags();
    // Stores the answers once the client is stored.
    void Save();
    void AddToSave(TResolveBatch& ABatch);
    // Whether a record's question is a required one (its set-up's REQUIRED is "YES"); such rows are
    // painted yellow.
    bool RowRequired(int ARecord);

    TDataGrid* grdTags = nullptr;
    QComboBox* cbResponse = nullptr;
    QPushButton* btnConfirm = nullptr;
    QPushButton* btnUpdateTags = nullptr;

private:
    void ShowResponse();

    TdmTags* m_tags = nullptr;
    QString m_clientNo;
    TGridColumn* m_setupColumn = nullptr;
    std::unique_ptr<TDataSource> m_source;
};
