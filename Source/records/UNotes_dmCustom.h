#pragma once

#include "ClientCommon/UdmBaseDataClass.h"

#include <QString>

#include <memory>

class TDataSet;
class TDataSource;
class TMWClientQuery;
class TMWPooledSimpleClient;

// Read-only views of notes: the alert pop-ups of a booking or an entity, the note lists and
// the note search; from them a note is opened for editing, e-mailed or printed.
class TNotes_dmCustom : public TdmBaseDataClass
{
    Q_OBJECT
public:
    explicit TNotes_dmCustom(TComponent* AOwner = nullptr, TMWPooledSimpleClient* AClient = nullptr);
    ~TNotes_dmCustom() override;

    // The notes list (made on first use) and the search query.
    TMWClientQuery* qNotes();
    TMWClientQuery* qSearchNotes() const { return m_searchNotes; }
    TDataSource* dsNotes();
    TDataSource* dsSearchNotes() const { return m_searchSource.get(); }

    void LoadBookingNotes(const QString& ABookingNo, const QString& AClientNo, const QString& ARegistrationNo,
                          bool AAlertsOnly);
    void LoadEntityNotes(const QString& AEntityKey, bool AAlertsOnly);
    void ShowBookingAlerts(const QString& ABookingNo, const QString& AClientNo, const QString& ARegistrationNo);
    void ShowEntityAlerts(const QString& AEntityKey);
    void ShowEntityNotes(const QString& AEntityKey);
    void ShowBookingNotes(const QString& ABookingNo, const QString& AClientNo, const QString& ARegistrationNo);
    void EditCurrentNote();
    bool LocateRefNo(const QString& AText);
    void EmailCurrentNote();
    // EAssertionFailed "Booking notes query is not active" when the list is closed.
    void PrintCurrentNote();
    void SearchNotes(const QString& ARefNo, const QString& ANoteTypeID);
    QString GetSearchEntityName();
    QString GetSearchEntityKey();
    void ViewSearchEntity();
    void ShowNoteSearch();

    // The select of the notes list with its condition.
    static QString NotesSelect(const QString& ACondition);

private:
    void OpenNotes(const QString& ACondition);

    std::unique_ptr<TMWClientQuery> m_notes;
    std::unique_ptr<TDataSource> m_notesSource;
    TMWClientQuery* m_searchNotes;
    std::unique_ptr<TDataSource> m_searchSource;
};
