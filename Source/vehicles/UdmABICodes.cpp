/*
 * Finds ABI rows by code or by text and year, and copies the chosen code into a target dataset.
 * Both lookups refill the same query, at most 500 rows, then sort it; the row it stands on
 * afterwards is the one ApplySelection takes.
 */
#include "UdmABICodes.h"

#include "Common/uQuorvelDataLayer.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"

namespace {

// MARK and INSGROUP come back too: the picker shows and sorts by them.
const QString kSelect = QStringLiteral(
    "SELECT FIRST 500 ABI.ABICODE, ABI.MAKE, ABI.MODEL, ABI.CC, ABI.MADE, ABI.MARK, ABI.INSGROUP, ABI.IMMOBILISER, "
    "ABI.DOOR_PLAN, ABI.FUEL, ABI.GEARS FROM ABI ");

} // namespace

TdmABICodes::TdmABICodes(TComponent* AOwner, TMWPooledSimpleClient* AClient) : TdmBaseDataClass(AOwner, AClient)
{
    m_abi = QuorvelDataLayer()->CreateQuery(this, QString());
    m_abi->setObjectName(QStringLiteral("qABI"));
    m_abi->SetTableName(QStringLiteral("ABI"));
    m_abi->SetKeyFields(QStringLiteral("ABICODE"));
    if (kbmmwPlClient())
        BindToConnection();
}

// "GOLF" becomes "%GOLF%", "V*" becomes "V%", and empty text becomes "%%", which matches any
// non-null value.
QString TdmABICodes::SearchPattern(const QString& AText)
{
    // A typed wildcard places the text ("V*" starts with V); plain text is found anywhere.
    QString pattern = AText;
    // Must be read before the trailing % is added, or plain text would count as placed too.
    const bool placed = pattern.contains(u'*') || pattern.contains(u'%');
    pattern.replace(u'*', u'%');
    if (!pattern.endsWith(u'%'))
        pattern += u'%';
    if (!placed)
        pattern.prepend(u'%');
    return pattern;
}

void TdmABICodes::LoadByCode(int ACode)
{
    m_abi->Close();
    m_abi->SetSQL(kSelect + QStringLiteral("WHERE ABI.ABICODE = :iABI"));
    m_abi->ParamByName(QStringLiteral("iABI")).Value = ACode;
    QuorvelDataLayer()->OpenQuery(m_abi, {ACode}, true, 0);
    SortByMake();
}

void TdmABICodes::Search(const QString& AText, int AYear)
{
    m_abi->Close();
    // With AYear 2010, a MADEEND of 2012 or 0 passes and 2005 does not.
    m_abi->SetSQL(kSelect
                  + QStringLiteral("WHERE ((UPPER(ABI.MODEL) LIKE :iModel) OR (UPPER(ABI.MAKE) LIKE :iModel)) "
                                   "AND ((ABI.MADEEND >= :iYear) or (ABI.MADEEND = 0))"));
    const QString pattern = SearchPattern(AText);
    QuorvelDataLayer()->OpenQuery(m_abi, {pattern, AYear}, true, 0);
    SortByMake();
}

void TdmABICodes::ApplySelection()
{
    // Without a target or a current row, the target stays untouched.
    if (!m_target || !m_abi->Active() || m_abi->IsEmpty())
        return;
    // A row already being edited or inserted keeps its state; posting is left to the caller.
    if (m_target->State() != dsEdit && m_target->State() != dsInsert)
        m_target->Edit();
    m_target->FieldByName(QStringLiteral("ABICODE"))->SetValue(m_abi->FieldByName(QStringLiteral("ABICODE"))->Value());
}

void TdmABICodes::SortByMake()
{
    // The picker groups by make; within a make the highest insurance group comes first.
    const QString name = QStringLiteral("MakeInsGroup");
    for (const TIndexDef& index : m_abi->IndexDefs())
        if (index.Name == name) {
            // The name must be free before AddIndex reuses it; the loop stops here because the
            // deletion changes the list being walked.
            m_abi->DeleteIndex(name);
            break;
        }
    m_abi->AddIndex(name, QStringLiteral("MAKE;INSGROUP"), {}, QStringLiteral("INSGROUP"));
    m_abi->SetIndexName(name);
    m_abi->First();
}
