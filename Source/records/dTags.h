#pragma once

#include "ClientCommon/UdmBaseDataClass.h"
#include "ui/Controls.h"
#include "vcl/DateTime.h"
#include "vcl/Exceptions.h"

#include <QSet>
#include <QString>

#include <functional>

class TResolveBatch;
class TDataSet;
class TkbmMemTable;
class TMWClientQuery;
class TMWPooledSimpleClient;

// Tags: yes/no questions the hire company asks about its clients, required per usage stage.
// Loads an entity's answers (adding missing rows), checks and prompts them, keeps the set-up
// and searches clients by their answers.
class TdmTags : public TdmBaseDataClass
{
    Q_OBJECT
public:
    explicit TdmTags(TComponent* AOwner = nullptr, TMWPooledSimpleClient* AClient = nullptr);
    ~TdmTags() override;

    // The moment "now" of the answer stamps.
    std::function<TDateTime()> Clock = [] { return ::Now(); };

    TMWClientQuery* qTagSetup() const { return m_tagSetup; }
    TMWClientQuery* qTagUsage() const { return m_tagUsage; }
    TMWClientQuery* qTagSetupUsage() const { return m_tagSetupUsage; }
    TMWClientQuery* qTags() const { return m_tags; }
    TMWClientQuery* qTagSetupForEntity() const { return m_tagSetupForEntity; }
    TMWClientQuery* qClientTags() const { return m_clientTags; }
    TMWClientQuery* qTagSetupBulkUpdate() const { return m_tagSetupBulkUpdate; }
    TkbmMemTable* mtRequired() const { return m_required; }
    TkbmMemTable* mtTagsAvailable() const { return m_tagsAvailable; }

    // Stage 0 "CONFIRM", 1 "CHECK_OUT", 2 "NEW_CLIENT"; any other stage gives false.
    static bool CheckClientTagsForStage(const QString& AClientNo, const QString& AClientName, int AStage);
    // True when the client may proceed: no such client, a company client, or answers that pass.
    static bool PromptClientTags(const QString& AClientNo, const QString& AClientName, const QString& AUsage,
                                 bool AForce);
    static bool CheckNewClientTags(const QString& AClientNo, const QString& AClientName);
    // As above; answers given in the window are not stored at once: AAnswers adds them to the
    // client's save (empty when none were given).
    static bool CheckNewClientTags(const QString& AClientNo, const QString& AClientName,
                                   std::function<void(TResolveBatch&)>& AAnswers);
    static void ShowTagSetup();
    static void ShowTagBulkUpdate();

    void LoadTags(const QString& AEntityID, const QString& AEntityType, const QString& AUsage);
    // True when no required tag lacks an answer; "DONT_KNOW" counts as one only when lenient.
    // AMissing lists the questions, each followed by CR LF.
    bool CheckAnswers(bool ALenientDontKnow, QString& AMissing);
    // 1 (OK) when the entity may proceed.
    TModalResult PromptTags(const QString& AEntityID, const QString& AEntityType, const QString& ACaption,
                            const QString& AUsage, bool AForce);
    // What the answer window runs on continue: the lenient check, then the save (unless the
    // answers wait for the save of a new client).
    bool AcceptAnswers(QString& AMissing);
    void StampTagDate();
    void SaveTags();
    // The answers, joining a save of several parts.
    void AddTagsToSave(TResolveBatch& ABatch);
    // Whether the current qTags row is required at the loaded usage, and its question.
    bool CurrentTagRequired();
    QString CurrentQuestionText();

    void OpenTagSetup();
    void RefreshTagSetup();
    void NewTagSetup();
    void AddMissingUsages(const QString& ATagSetupID);
    void DeleteTagSetup();
    void SaveTagSetup();
    bool AnswersAccepted() const { return m_accepted; }

    TMWClientQuery* SearchClientTags(const QString& ATagSetupID, const QString& AOperator, const QString& ATagValue,
                                     bool AWithBookings, TDateTime AFromDate, TDateTime AToDate, bool AIncludeEnquiries,
                                     const QString& AClientNo, const QString& AClientName);
    TkbmMemTable* GetTagsAvailable(bool AWithBlank);

    // The two base texts of the client search.
    static QString ClientTagsWithBookingsText();
    static QString ClientTagsWithoutBookingsText();

private:
    bool m_deferSave = false;
    bool m_accepted = false;
    TMWClientQuery* NewQuery(const QString& AName, const QString& ASql, const QString& ATable, const QString& AKeys);
    void Reopen(TMWClientQuery* AQuery, const QVariantList& AParams);

    TMWClientQuery* m_tagSetup;
    TMWClientQuery* m_tagUsage;
    TMWClientQuery* m_tagSetupUsage;
    TMWClientQuery* m_tags;
    TMWClientQuery* m_tagSetupForEntity;
    TMWClientQuery* m_clientTags;
    TMWClientQuery* m_clientTagsWithBookings;
    TMWClientQuery* m_clientTagsWithoutBookings;
    TMWClientQuery* m_tagSetupBulkUpdate;
    TkbmMemTable* m_required;
    TkbmMemTable* m_tagsAvailable;
    QString m_loadedEntity;
    QSet<QString> m_requiredSetups;
};
