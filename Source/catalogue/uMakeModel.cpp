/*
 * Loads makes and models into the business object's dataset, narrows them by a search text and
 * saves changed rows together with their picture. The loads differ in the query they name and the
 * SQL they add to it; LoadCatalogueText does the work for all three and puts the search text back
 * on afterwards. The picture sits in a separate TQuorvelImage, created on first use, which
 * PrepareImage fills for the current row and SaveWithImage sends along.
 */
#include "Source/catalogue/uMakeModel.h"

#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelDataProvider.h"
#include "Source/catalogue/uQuorvelImage.h"
#include "memtable/DataSet.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"

#include <memory>

namespace {

const char* const SearchFields[] = {"Make",        "Model",           "BODY_STYLE", "TRANSMISSION",
                                    "ENGINE_SIZE", "NUMBER_OF_DOORS", "DRIVE_TYPE", "CATEGORY_DESCRIPTION",
                                    "FUEL_TYPE"};

} // namespace

TMakeModel::TMakeModel(TqmBusinessComponent* AParent, TComponent* AOwner) : TQuorvelBusinessObject(AParent, AOwner) {}

// Defined here, where TQuorvelImage is a complete type, so that unique_ptr can delete it.
TMakeModel::~TMakeModel() = default;

TMakeModelManager* TMakeModelManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TMakeModelManager>();
}

void TMakeModel::LoadCatalogueText(const QString& AQueryName, const QString& AExtra)
{
    try {
        TQuorvelDataProvider* p = GetDataProvider();
        TQuorvelDataLayer* dl = p->GetDataLayer();
        auto* q = qobject_cast<TMWClientQuery*>(p->SelectDataset(AQueryName, QString(), false));
        q->Close();
        // AExtra is appended to the query text, so a closing semicolon has to go first; trimming
        // makes sure that blanks or line ends do not follow it.
        dl->SetSQL(q, TQuorvelDataLayer::StripTrailingSemicolon(dl->GetQueryText(AQueryName).trimmed()) + AExtra);
        p->OpenWithParams(q, {});
        // The handler is set up again on the newly opened rows, so a reload keeps the user's
        // search. A failure here is reported as a load error too.
        if (!m_searchText.isEmpty())
            SetSearchFilter(m_searchText);
    } catch (const Exception& e) {
        throw EMakeModelManager(QStringLiteral("Unable to load Make and Models: %1").arg(e.Message()));
    }
}

void TMakeModel::LoadAllMakeModels()
{
    LoadCatalogueText(QStringLiteral("TMakeModel.LoadAllMakeModels"), QString());
}

void TMakeModel::LoadCurrentMakeModels()
{
    // A GUID written as text has 32 hex digits and 4 hyphens, which makes 36 characters, or 38
    // with braces around it.
    LoadCatalogueText(QStringLiteral("TMakeModel.LoadAllMakeModels"),
                      QStringLiteral("\n where (strlen(\"MakeModel No\") = 36) or (strlen(\"MakeModel No\") = 38) \n"
                                     " order by \"Make\", \"Model\" "));
}

void TMakeModel::LoadSummaryMakeModels(const QStringList& AKeys)
{
    QString extra;
    // An empty list adds no condition, since IN () without values is not valid SQL. A caller with
    // nothing selected therefore gets the whole query result, not an empty one.
    if (!AKeys.isEmpty()) {
        QString keys;
        for (const QString& key : AKeys)
            TQuorvelDataLayer::AppendQuotedValue(keys, key);
        extra = QStringLiteral("\nWHERE (\"MakeModel No\" IN (") + keys + QStringLiteral("))");
    }
    LoadCatalogueText(QStringLiteral("TMakeModel.LoadSummaryMakeModels"), extra);
}

void TMakeModel::SetSearchFilter(const QString& AText)
{
    TDataSet* ds = GetDataset();
    // The old filter is switched off before its handler is taken away. For an empty text the
    // method ends with no filter on and m_searchText empty, so later loads do not filter either.
    if (ds->Filtered())
        ds->SetFiltered(false);
    ds->SetOnFilterRecord({});
    m_searchText = AText;
    if (AText.isEmpty())
        return;
    // The search box upper-cases what is typed; stored rows may be in any case.
    ds->SetOnFilterRecord([AText](TDataSet* d, bool& accept) {
        // The handler holds its own copy of the text and accepts a row at the first field that
        // contains it in any case: "ford" finds "FORD". A field that the open query does not
        // return is passed over, so one list serves all the loads.
        accept = false;
        for (const char* name : SearchFields)
            if (TField* f = d->FindField(QLatin1String(name));
                f && f->AsString().contains(AText, Qt::CaseInsensitive)) {
                accept = true;
                return;
            }
    });
    ds->SetFiltered(true);
}

QString TMakeModel::GetMake()
{
    return GetFieldAsString(QStringLiteral("Make"));
}
QString TMakeModel::GetModel()
{
    return GetFieldAsString(QStringLiteral("Model"));
}
void TMakeModel::SetMake(const QString& AValue)
{
    SetFieldAsString(QStringLiteral("Make"), AValue);
}
void TMakeModel::SetModel(const QString& AValue)
{
    SetFieldAsString(QStringLiteral("Model"), AValue);
}
bool TMakeModel::GetOperatorsLicenceRequired()
{
    return GetFieldAsInteger(QStringLiteral("OL_Required")) != 0;
}
void TMakeModel::SetOperatorsLicenceRequired(bool AValue)
{
    // Yes is stored as -1; the getter takes any value other than 0 as yes.
    SetFieldValue(QStringLiteral("OL_Required"), AValue ? -1 : 0);
}

TQuorvelImage* TMakeModel::GetImage()
{
    if (!m_image)
        m_image = std::make_unique<TQuorvelImage>();
    return m_image.get();
}

void TMakeModel::PrepareImage()
{
    TQuorvelImage* image = GetImage();
    const QString key = GetPkey();
    // The image object holds the rows of one make and model at a time, so this has to run again
    // after the cursor moves to another.
    image->LoadImageByRelatedItemID(key, QStringLiteral("MODEL"));
    if (!image->IsEmpty())
        return;
    // The new row gets the same key and "MODEL" that the load above searches by, so once saved it
    // is found the next time.
    image->Append();
    image->SetRelatedItemID(key);
    image->SetRelatedItemType(QStringLiteral("MODEL"));
    image->Post();
}

bool TMakeModel::IsDuplicateMakeModel()
{
    TQuorvelDataLayer* dl = QuorvelDataLayer();
    std::unique_ptr<TMWClientQuery> query(dl->CreateQuery(nullptr, QString()));
    query->setObjectName(QStringLiteral("qSameMakeModel"));
    // Both sides are trimmed and upper-cased, so " Ford " and "FORD" count as equal. Leaving out
    // the row's own key keeps a stored row from being its own duplicate. The values below follow
    // the order iMake, iModel, iKey.
    query->SetSQL(
        QStringLiteral("select \"MakeModel No\" from \"Make and Model\" where upper(trim(\"Make\")) = :iMake "
                       "and upper(trim(\"Model\")) = :iModel and \"MakeModel No\" <> :iKey"));
    dl->OpenQuery(query.get(), {GetMake().trimmed().toUpper(), GetModel().trimmed().toUpper(), GetPkey()}, true, 0);
    return !query->IsEmpty();
}

QString TMakeModel::DuplicateMakeModelText(const QString& AMake, const QString& AModel)
{
    // Both values go in with one arg call, so a percent sign and digit inside a make is not taken
    // for a place marker.
    return QStringLiteral("The make and model %1 %2 already exists.").arg(AMake.trimmed(), AModel.trimmed());
}

bool TMakeModel::SaveWithImage()
{
    TQuorvelDataLayer* dl = QuorvelDataLayer();
    TDataSet* ds = GetDataset();
    // Pending input is posted first, so that the update status and the duplicate check see what
    // was typed.
    if (ds->State() == dsEdit || ds->State() == dsInsert)
        ds->Post();
    // One make and model is one row: a second is refused before anything is sent.
    if (ds->Active() && !ds->IsEmpty() && (ds->UpdateStatus() == usInserted || ds->UpdateStatus() == usModified)
        && IsDuplicateMakeModel())
        throw EMakeModelManager(DuplicateMakeModelText(GetMake(), GetModel()));
    TResolveArray array;
    // Collects a dataset only when it is open and has changes. Its own posting matters for the
    // image dataset, which was not posted above.
    auto add = [&](TDataSet* ADataSet) {
        if (!ADataSet->Active())
            return;
        if (ADataSet->State() == dsEdit || ADataSet->State() == dsInsert)
            ADataSet->Post();
        auto* table = qobject_cast<TkbmCustomMemTable*>(ADataSet);
        if (table && table->HasChanges())
            array.append(ADataSet);
    };
    add(ds);
    // Tests m_image rather than calling GetImage, so a save without a picture does not create an
    // image object.
    if (m_image)
        add(m_image->GetDataset());
    // Nothing to send counts as success.
    if (array.isEmpty())
        return true;
    return dl->ResolveDatasetArray(array);
}

void TMakeModel::DoAfterAppend()
{
    // The base class runs first, then the row gets its key and a licence value of 0, which reads
    // as no.
    TQuorvelBusinessObject::DoAfterAppend();
    QString key;
    GeneratePkey(key);
    SetPkey(key);
    SetFieldValue(QStringLiteral("OL_Required"), 0);
}
