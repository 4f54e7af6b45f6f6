/*
 * Brings clients from a comma-separated file into the client, account and source tables.
 * LoadFromFile parses the file into one in-memory table of text columns, m_rows, which
 * ValidateClients and ImportClients then walk row by row through Cell. ImportClients does not
 * repeat the checks, so a file should pass ValidateClients first. It changes three opened queries
 * and sends their changes together at the end. The Columns table ties it all together: it gives
 * the template's header, the fields of m_rows and the width each cell is cut to.
 */
#include "UdmClientImport.h"

#include "UfrmClientImport.h"

#include "Common/uMemTableDefinition.h"
#include "Common/uQuorvelDataLayer.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "ui/Dialogs.h"
#include "vcl/DateTimeFormat.h"
#include "vcl/Exceptions.h"

#include <QCoreApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QProgressBar>

namespace {

// Name is both the header text expected in the file and the field name in m_rows. Width is the
// number of characters kept of a cell.
struct TColumn
{
    const char* Name;
    int Width;
};

// The position in this list is also the field's index in m_rows, on which LoadFromFile relies.
// Some widths are larger than the limits in ValidateClients on purpose of the check: a client name
// may hold 75 characters here but only 50 there, so a name of 60 arrives whole and is reported
// instead of being cut unseen.
const TColumn Columns[] = {{"client_ref", 20},
                           {"client_status", 20},
                           {"account_no", 20},
                           {"client_type", 20},
                           {"client_name", 75},
                           {"source_of_client", 20},
                           {"client_forename", 40},
                           {"email", 50},
                           {"sex", 20},
                           {"date_of_birth", 20},
                           {"licence_no", 30},
                           {"licence_issued_by", 20},
                           {"licence_date_of_test", 20},
                           {"licence_expiry", 20},
                           {"licence_groups", 20},
                           {"contact_address_1", 50},
                           {"contact_address_2", 50},
                           {"contact_address_town", 31},
                           {"contact_address_county", 31},
                           {"contact_address_postcode", 31},
                           {"contact_tel_no", 31},
                           {"contact_ext_no", 20},
                           {"contact_name", 30},
                           {"contact_fax_no", 20},
                           {"contact_mobile_no", 15},
                           {"licence_or_ho_address_1", 50},
                           {"licence_or_ho_address_2", 50},
                           {"licence_or_ho_address_town", 31},
                           {"licence_or_ho_address_county", 31},
                           {"licence_or_ho_address_postcode", 31},
                           {"licence_or_ho_address_tel_no", 20},
                           {"licence_or_ho_address_ext_no", 20},
                           {"licence_or_ho_address_fax_no", 20},
                           {"def_field_1", 50},
                           {"def_field_2", 50},
                           {"def_field_3", 50},
                           {"def_field_4", 50},
                           {"def_field_5", 50},
                           {"def_field_6", 50},
                           {"def_field_7", 50},
                           {"def_field_8", 50},
                           {"def_field_9", 50},
                           {"def_field_10", 50},
                           {"def_field_11", 50},
                           {"def_field_12", 50},
                           {"def_field_13", 100},
                           {"def_field_14", 100},
                           {"def_field_15", 100}};

// An empty text passes because a date is optional: the import leaves the date field alone for it.
bool IsDateOrEmpty(const QString& AText)
{
    TDateTime value;
    return AText.isEmpty() || TryStrToDate(AText, value);
}

// Called once for each row. Running the event loop lets the bar and the memo repaint during a long
// run, and it also delivers waiting clicks and keys between two rows. The bar may be null.
void Step(QProgressBar* AProgress)
{
    if (AProgress)
        AProgress->setValue(AProgress->value() + 1);
    QCoreApplication::processEvents();
}

} // namespace

TdmClientImport::TdmClientImport(TComponent* AOwner, TMWPooledSimpleClient* AClient) : TdmBaseDataClass(AOwner, AClient)
{
    setObjectName(QStringLiteral("dmClientImport"));
    // Only clients with an external reference are loaded, as that is what ImportClients matches
    // on. A client without one cannot be found and so is not changed by an import.
    m_client =
        NewQuery(QStringLiteral("qClient"),
                 QStringLiteral("select * from \"Client\" where EXTERNAL_REF is not null and EXTERNAL_REF <> ''"),
                 QStringLiteral("Client"), QStringLiteral("Client No"));
    m_account = NewQuery(QStringLiteral("qAccount"), QStringLiteral("select * from \"Account\""),
                         QStringLiteral("Account"), QStringLiteral("Client No"));
    m_source = NewQuery(QStringLiteral("qSource"), QStringLiteral("select * from \"Source\""), QStringLiteral("Source"),
                        QStringLiteral("SourcePKey"));
    if (kbmmwPlClient())
        BindToConnection();
    TMemTableManager tables;
    m_rows = tables.NewMemTable(false);
    m_rows->setParent(this);
    m_rows->setObjectName(QStringLiteral("mtClient"));
    // The fields are added in the order of Columns before the table is opened, so field i of
    // m_rows is Columns[i].
    for (const TColumn& c : Columns)
        tables.AddFieldDef(m_rows, QString::fromLatin1(c.Name), c.Width, ftString);
    m_rows->Open();
}

TMWClientQuery* TdmClientImport::NewQuery(const QString& AName, const QString& ASql, const QString& ATable,
                                          const QString& AKeys)
{
    TMWClientQuery* query = QuorvelDataLayer()->CreateQuery(this, QString());
    query->setObjectName(AName);
    query->SetSQL(ASql);
    query->SetTableName(ATable);
    query->SetKeyFields(AKeys);
    return query;
}

const QStringList& TdmClientImport::ColumnNames()
{
    // The list is built on the first call and kept, so the returned reference stays valid. Its
    // indexes are those of Columns.
    static const QStringList names = [] {
        QStringList list;
        for (const TColumn& c : Columns)
            list.append(QString::fromLatin1(c.Name));
        return list;
    }();
    return names;
}

int TdmClientImport::ColumnWidth(int AIndex)
{
    // An index outside the list gives width 0.
    return AIndex >= 0 && AIndex < int(std::size(Columns)) ? Columns[AIndex].Width : 0;
}

void TdmClientImport::ShowImport()
{
    TfrmClientImport form(this);
    // The form lives on the stack, so it has to be shown modally: it is destroyed as soon as this
    // method returns.
    DialogPresenter().ShowModalForm(form);
}

void TdmClientImport::WriteTemplate(const QString& AFileName)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Exception(QStringLiteral("Unable to write \"%1\": %2").arg(AFileName, file.errorString()));
    // The template is the header line alone. It is written in the local 8-bit encoding because
    // LoadFromFile reads files back in that encoding.
    file.write((ColumnNames().join(u',') + QStringLiteral("\r\n")).toLocal8Bit());
}

// Goes through the text once, character by character, as a quoted cell may hold commas and line
// breaks. The line a,"b ""x"", c" gives two cells: a, and b "x", c. A quote that is never closed
// takes the rest of the text into its cell.
QList<QStringList> TdmClientImport::ParseCsv(const QString& AText)
{
    QList<QStringList> lines;
    QStringList fields;
    QString field;
    bool quoted = false;
    // Tells a line with something on it from a blank one. A blank line is dropped, but a line with
    // just a comma gives two empty cells, and one with just "" gives a single empty cell.
    bool any = false;
    for (qsizetype i = 0; i < AText.size(); ++i) {
        const QChar c = AText.at(i);
        if (quoted) {
            if (c == u'"') {
                // Within quotes a doubled quote stands for one quote character, and the second is
                // skipped. A single quote ends the quoted part.
                if (i + 1 < AText.size() && AText.at(i + 1) == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        if (c == u'"') {
            quoted = true;
            any = true;
        } else if (c == u',') {
            fields.append(field);
            field.clear();
            any = true;
        } else if (c == u'\r' || c == u'\n') {
            // A carriage return followed by a line feed is one line end; either of them alone is
            // one too.
            if (c == u'\r' && i + 1 < AText.size() && AText.at(i + 1) == u'\n')
                ++i;
            if (any || !field.isEmpty()) {
                fields.append(field);
                lines.append(fields);
            }
            fields.clear();
            field.clear();
            any = false;
        } else {
            field += c;
            any = true;
        }
    }
    // The last line may lack a line end, so what has been gathered is added here.
    if (any || !field.isEmpty()) {
        fields.append(field);
        lines.append(fields);
    }
    return lines;
}

void TdmClientImport::LoadFromFile(const QString& AFileName)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Unable to read \"%1\": %2").arg(AFileName, file.errorString()));
    QList<QStringList> lines = ParseCsv(QString::fromLocal8Bit(file.readAll()));
    // The table is emptied before the test for lines, so an empty file also clears the rows of an
    // earlier load.
    m_rows->EmptyTable();
    if (lines.isEmpty())
        return;
    // Columns are found by their header names; an unknown header is left out.
    const QStringList header = lines.takeFirst();
    // For each file column this holds the field index in m_rows, or -1 for an unknown header. The
    // header "email,foo,client_ref" gives 7, -1, 0, so the columns of a file may come in another
    // order or be left out.
    QList<int> targets;
    for (const QString& name : header)
        targets.append(ColumnNames().indexOf(name.trimmed(), Qt::CaseInsensitive));
    for (const QStringList& line : lines) {
        m_rows->Append();
        // A line shorter than the header leaves its remaining fields unset, and cells beyond the
        // header are ignored. Each value is cut to its column's width. If a header name appears
        // twice, the later column wins.
        for (int i = 0; i < line.size() && i < targets.size(); ++i)
            if (targets[i] >= 0)
                m_rows->Fields()[targets[i]]->SetAsString(line[i].left(ColumnWidth(targets[i])));
        m_rows->Post();
    }
    m_rows->First();
}

namespace {

// The on-stop column: 1 on stop, 0 not, -1 unreadable (a row error, never a guess).
int OnStopFromText(const QString& AText)
{
    // Spaces and letter case do not matter, so " Yes " reads as on stop.
    const QString text = AText.trimmed().toLower();
    // The text "-1" counts as on stop because that is the number ImportClients stores for it.
    static const QStringList on{QStringLiteral("yes"), QStringLiteral("y"), QStringLiteral("true"), QStringLiteral("1"),
                                QStringLiteral("-1")};
    // The empty entry makes a blank cell mean not on stop, so the column may be left empty.
    static const QStringList off{QString(), QStringLiteral("no"), QStringLiteral("n"), QStringLiteral("false"),
                                 QStringLiteral("0")};
    if (on.contains(text))
        return 1;
    if (off.contains(text))
        return 0;
    return -1;
}

} // namespace

// Reads the row m_rows stands on, so its result depends on the loop that moves the table. The text
// is returned untrimmed.
QString TdmClientImport::Cell(const char* AColumn) const
{
    return m_rows->FieldByName(QString::fromLatin1(AColumn))->AsString();
}

// Checks every row and gathers every message for it, so one run lists all the problems. A single
// bad row makes the result false. Nothing is changed in the data, and both controls may be null.
bool TdmClientImport::ValidateClients(QProgressBar* AProgress, QPlainTextEdit* AMemo)
{
    if (AMemo)
        AMemo->clear();
    if (AProgress) {
        AProgress->setRange(0, m_rows->RecordCount());
        AProgress->setValue(0);
    }
    bool valid = true;
    for (m_rows->First(); !m_rows->Eof(); m_rows->Next()) {
        QStringList messages;
        const QString name = Cell("client_name");
        if (name.isEmpty())
            messages.append(QStringLiteral("Empty client Name"));
        else if (name.size() > 50)
            messages.append(QStringLiteral("Client Name is too long: ") + QString::number(name.size()));
        const QString type = Cell("client_type");
        // Either letter case passes, since the import stores the type upper-cased. An empty type
        // is refused, and so is a letter with a space beside it.
        if (type.toUpper() != QLatin1String("C") && type.toUpper() != QLatin1String("P"))
            messages.append(QStringLiteral("Invalid Client Type: %1").arg(type));
        if (const int length = Cell("client_forename").size(); length > 30)
            messages.append(QStringLiteral("Client Forename is too long: ") + QString::number(length));
        if (const int length = Cell("account_no").size(); length > 9)
            messages.append(QStringLiteral("Account No. is too long: ") + QString::number(length));
        if (!IsDateOrEmpty(Cell("date_of_birth")))
            messages.append(QStringLiteral("Invalid Date of Birth : %1").arg(Cell("date_of_birth")));
        if (!IsDateOrEmpty(Cell("licence_date_of_test")))
            messages.append(QStringLiteral("Invalid Licence Date of Test : %1").arg(Cell("licence_date_of_test")));
        if (!IsDateOrEmpty(Cell("licence_expiry")))
            messages.append(QStringLiteral("Invalid Licence Expiry Date : %1").arg(Cell("licence_expiry")));
        if (OnStopFromText(Cell("client_status")) < 0)
            messages.append(QStringLiteral("Invalid Client Status : %1").arg(Cell("client_status")));
        if (!messages.isEmpty()) {
            valid = false;
            // The row is named by the first of these that is filled: client name, client
            // reference, or "Unknown".
            const QString who = !name.isEmpty()                 ? name
                                : !Cell("client_ref").isEmpty() ? Cell("client_ref")
                                                                : QStringLiteral("Unknown");
            if (AMemo)
                AMemo->appendPlainText(QStringLiteral("Client ") + who + u' ' + messages.join(QStringLiteral(" / ")));
        }
        Step(AProgress);
    }
    return valid;
}

// Returns the key of the source whose description matches, ignoring case, and adds a source if
// there is none. The query must be open.
QString TdmClientImport::FindOrAddSource(const QString& AText)
{
    if (m_source->Locate(QStringLiteral("Description"), AText, loCaseInsensitive))
        return m_source->FieldByName(QStringLiteral("SourcePKey"))->AsString();
    // The key and the abbreviation are narrower than a file's source text, so a new source
    // takes what fits; the description keeps the whole text for later rows to find.
    const QString key = AText.left(10);
    // A text can be new while its first ten characters are already a key. "Internet advertising"
    // makes the key "Internet a"; a later "Internet auction" comes to the same key and gets that
    // source, as a second row would repeat the key.
    if (m_source->Locate(QStringLiteral("SourcePKey"), key, loCaseInsensitive))
        return m_source->FieldByName(QStringLiteral("SourcePKey"))->AsString();
    m_source->Append();
    m_source->FieldByName(QStringLiteral("SourcePKey"))->SetAsString(key);
    m_source->FieldByName(QStringLiteral("Source Abrev"))->SetAsString(AText.left(5));
    m_source->FieldByName(QStringLiteral("Description"))->SetAsString(AText);
    m_source->Post();
    return key;
}

// Keeps to one account row for each client. An account that is already there is left as it is,
// even if its number differs.
void TdmClientImport::EnsureAccount(const QString& AClientNo, const QString& AAccountNo)
{
    if (m_account->Locate(QStringLiteral("Client No"), AClientNo))
        return;
    m_account->Append();
    NullToZeroInts(m_account);
    m_account->FieldByName(QStringLiteral("Client No"))->SetAsString(AClientNo);
    m_account->FieldByName(QStringLiteral("Account No"))->SetAsString(AAccountNo);
    m_account->Post();
}

void TdmClientImport::ImportClients(QProgressBar* AProgress, QPlainTextEdit* AMemo)
{
    // The queries are closed and opened again so that the lookups below work on freshly read rows,
    // not on those left from an earlier run.
    for (TMWClientQuery* q : {m_client, m_account, m_source}) {
        q->Close();
        QuorvelDataLayer()->OpenQuery(q, {}, true, 0);
    }
    if (AMemo)
        AMemo->clear();
    if (AProgress) {
        AProgress->setRange(0, m_rows->RecordCount());
        AProgress->setValue(0);
    }
    TMWClientQuery* c = m_client;
    auto set = [c](const char* AField, const QString& AValue) {
        c->FieldByName(QString::fromLatin1(AField))->SetAsString(AValue);
    };
    // An empty cell leaves the date already in the row, whereas the text fields written through
    // set take over an empty cell as well.
    auto setDate = [c](const char* AField, const QString& AValue) {
        if (!AValue.isEmpty())
            c->FieldByName(QString::fromLatin1(AField))->SetAsDateTime(StrToDate(AValue));
    };
    for (m_rows->First(); !m_rows->Eof(); m_rows->Next()) {
        const QString ref = Cell("client_ref");
        // A reference that matches, ignoring case, updates that client; otherwise a new one is
        // added. Rows posted earlier in this loop are found as well, so a second line with the
        // same reference edits the client the first one added. Lines without a reference each add
        // a client.
        if (!ref.isEmpty() && c->Locate(QStringLiteral("EXTERNAL_REF"), ref, loCaseInsensitive)) {
            c->Edit();
        } else {
            c->Append();
            set("Client No", GetNextID());
            NullToZeroInts(c);
        }
        // The type is stored upper-cased, as the check compares it: "p" is a private client.
        const QString type = Cell("client_type").toUpper();
        const bool priv = type == QLatin1String("P");
        set("EXTERNAL_REF", ref);
        set("Client Type", type);
        set("Name", Cell("client_name"));
        set("EMail", Cell("email"));
        // A blank source is filed under "IMPORT", so each imported client gets a source.
        const QString source = Cell("source_of_client");
        set("Source Abrev", FindOrAddSource(source.isEmpty() ? QStringLiteral("IMPORT") : source));
        if (const QString accountNo = c->FieldByName(QStringLiteral("Account No"))->AsString(); !accountNo.isEmpty())
            EnsureAccount(c->FieldByName(QStringLiteral("Client No"))->AsString(), accountNo);
        // On stop is stored as -1 and everything else as 0. An unreadable status would end as 0
        // here without a message; ValidateClients is what reports it.
        c->FieldByName(QStringLiteral("ClientStatus"))
            ->SetAsInteger(OnStopFromText(Cell("client_status")) == 1 ? -1 : 0);
        if (priv) {
            set("Name2", Cell("client_forename"));
            const QString sex = Cell("sex").toUpper();
            // Only the first letter counts: "m" and "Male" both give MALE. Any other text leaves
            // the field as it was.
            if (sex.startsWith(u'M'))
                set("Sex", QStringLiteral("MALE"));
            else if (sex.startsWith(u'F'))
                set("Sex", QStringLiteral("FEMALE"));
            setDate("DOB", Cell("date_of_birth"));
            setDate("Date of Test", Cell("licence_date_of_test"));
            setDate("Expiry Date", Cell("licence_expiry"));
            set("Licence No", Cell("licence_no"));
            set("Issued By", Cell("licence_issued_by"));
            set("Validity Groups", Cell("licence_groups"));
            set("Address 1", Cell("licence_or_ho_address_1"));
            set("Address 2", Cell("licence_or_ho_address_2"));
            set("Town", Cell("licence_or_ho_address_town"));
            set("County", Cell("licence_or_ho_address_county"));
            set("Post Code", Cell("licence_or_ho_address_postcode"));
        }
        set("Contact Address1", Cell("contact_address_1"));
        set("Contact Address2", Cell("contact_address_2"));
        set("Contact Town", Cell("contact_address_town"));
        set("Contact County", Cell("contact_address_county"));
        set("Contact Post Code", Cell("contact_address_postcode"));
        set("Contact Telephone No", Cell("contact_tel_no"));
        set("Contact Ext No", Cell("contact_ext_no"));
        set("Contact Name", Cell("contact_name"));
        set("Fax No", Cell("contact_fax_no"));
        set("Contact Mobile No", Cell("contact_mobile_no"));
        if (priv) {
            set("Employer Address1", Cell("licence_or_ho_address_1"));
            set("Employer Address2", Cell("licence_or_ho_address_2"));
            set("Employer Town", Cell("licence_or_ho_address_town"));
            set("Employer County", Cell("licence_or_ho_address_county"));
            set("Employer Post Code", Cell("licence_or_ho_address_postcode"));
            set("Employer Telephone No", Cell("licence_or_ho_address_tel_no"));
            set("Employer Ext No", Cell("licence_or_ho_address_ext_no"));
            set("Employer Fax No", Cell("licence_or_ho_address_fax_no"));
        }
        // The two sets of fields are paired by number, so Columns has to hold def_field_1 to
        // def_field_15. Numbers 13 to 15 go to the field names that TdmClient::ShowClientNotes
        // reads for the special notes.
        for (int i = 1; i <= 15; ++i)
            c->FieldByName(QStringLiteral("DefField_Text_%1").arg(i))
                ->SetAsString(m_rows->FieldByName(QStringLiteral("def_field_%1").arg(i))->AsString());
        c->Post();
        Step(AProgress);
    }
    // The posts above changed the opened queries; their changes are gathered here and resolved in
    // one call. An exception in the loop leaves the method before this step.
    TResolveArray resolve;
    for (TMWClientQuery* q : {m_client, m_account, m_source})
        QuorvelDataLayer()->AddChangedToResolveArray(q, resolve, false);
    // With nothing changed, as with a file that has only a header, there is nothing to send.
    if (!resolve.isEmpty())
        QuorvelDataLayer()->ResolveDatasetArray(resolve);
}
