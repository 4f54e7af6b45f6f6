/*
 * Builds the common parts of a data module and ties them to the server client: the constructor
 * takes the given client or the program connection's, and BindToConnection hands it to the owned
 * queries and the resolver. The dataset helpers work on the row being edited or inserted, and
 * PostDataset turns its numeric nulls to zero just before the post. AddWhereFilter builds search
 * conditions as SQL text.
 */
#include "UdmBaseDataClass.h"

#include "UdmDBFuncs.h"
#include "uQuorvelAppClientApplication.h"

#include "Common/uQuorvelDataLayer.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "memtable/kbmStreamFormat.h"
#include "middleware/mwClientQuery.h"
#include "ui/Dialogs.h"

TdmBaseDataClass::TdmBaseDataClass(TComponent* AOwner, TMWPooledSimpleClient* AClient)
    : TComponent(AOwner),
      m_clientQuery1(new TMWClientQuery(this)),
      m_resolver(new TMWClientTransactionResolver(nullptr, this)),
      m_tempDataSource(new TDataSource(this)),
      m_client(AClient)
{
    // BindToConnection shows this name in its message when it finds the query open.
    m_clientQuery1->setObjectName(QStringLiteral("ClientQuery1"));
    m_resolver->setObjectName(QStringLiteral("kbmMWClientTransactionResolver1"));
    m_tempDataSource->setObjectName(QStringLiteral("TEMP_DATA_SOURCE"));
    // Without a program connection m_client stays null, and the module is still built.
    if (!m_client)
        if (auto* connection = ProgramConnection())
            m_client = connection->PooledClient();
    BindToConnection();
}

TdmBaseDataClass::~TdmBaseDataClass() = default;

TdmDBFuncs* TdmBaseDataClass::ProgramConnection()
{
    // Without the client's application there is no connection to bind to.
    if (!QuorvelApplicationClass())
        return nullptr;
    auto* application = qobject_cast<TQuorvelAppClientApplication*>(QuorvelApplication());
    // The cast yields null both for a missing connection and for one of another class.
    return application ? dynamic_cast<TdmDBFuncs*>(application->GetDBFuncs()) : nullptr;
}

// The constructor runs this before a descendant's own queries exist, so a descendant that makes
// queries has to call it again.
void TdmBaseDataClass::BindToConnection()
{
    // Counted again on every step: closing a query may free components.
    for (int i = 0; i < ComponentCount(); ++i) {
        auto* query = qobject_cast<TMWClientQuery*>(Components(i));
        if (!query)
            continue;
        if (query->Active()) {
            TMessageRequest request;
            request.Text = query->objectName() + QStringLiteral(" was left open");
            DialogPresenter().ShowMessageBox(request);
            query->Close();
        }
        query->SetClient(m_client);
    }
    m_resolver->SetClient(m_client);
}

QString TdmBaseDataClass::GetNextID()
{
    // The application's key series: the client application takes it from its connection.
    return QuorvelApplication()->GetNextID(QStringLiteral("#"));
}

void TdmBaseDataClass::EditDataset(TDataSet* ADataSet)
{
    if (ADataSet->State() != dsEdit && ADataSet->State() != dsInsert)
        ADataSet->Edit();
}

void TdmBaseDataClass::NullToZeroInts(TDataSet* ADataSet)
{
    if (!ADataSet->Active())
        throw EAssertionFailed(QStringLiteral("NullToZeroInts : pDataSet is not active"));
    if (ADataSet->State() != dsEdit && ADataSet->State() != dsInsert)
        throw EAssertionFailed(QStringLiteral("NullToZeroInts : pDataSet.State not in [dsEdit, dsInsert]"));
    for (int i = 0; i < ADataSet->FieldCount(); ++i) {
        TField* field = ADataSet->Fields()[i];
        switch (field->DataType()) {
        case ftSmallint:
        case ftInteger:
        case ftFloat:
        case ftCurrency:
        case ftBCD:
            // Only nulls are written, so a value already entered stays as it is.
            if (field->IsNull())
                field->SetAsInteger(0);
            break;
        default: break;
        }
    }
}

void TdmBaseDataClass::PostDataset(TDataSet* ADataSet)
{
    // Checked first because NullToZeroInts raises on a dataset that is closed or only browsing,
    // where this method does nothing.
    if (ADataSet->State() != dsEdit && ADataSet->State() != dsInsert)
        return;
    NullToZeroInts(ADataSet);
    ADataSet->Post();
}

void TdmBaseDataClass::CloseQueries()
{
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* query = qobject_cast<TMWClientQuery*>(Components(i)))
            query->Close();
}

void TdmBaseDataClass::AddWhereFilter(QString& AWhere, const QStringList& AFieldNames, const QString& ATableName,
                                      const QString& AValue)
{
    if (AValue.isEmpty())
        return;
    // The outer brackets hold the OR group together against an AND before it. Fields Name and Code
    // of table Cust with the value Sm* give WHERE (("Cust"."Name" LIKE 'Sm%') OR ("Cust"."Code"
    // LIKE 'Sm%')).
    AWhere += AWhere.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ");
    const bool like = AValue.contains(u'%') || AValue.contains(u'*');
    QString value = AValue;
    // "*" is the users' wildcard; SQL's is "%".
    if (like)
        value.replace(u'*', u'%');
    QStringList conditions;
    // All four texts go in through one arg call: chained calls would take a "%1" inside a typed
    // value for a placeholder.
    for (const QString& field : AFieldNames)
        conditions.append(QStringLiteral("(\"%1\".\"%2\" %3 %4)")
                              .arg(ATableName, field, like ? QStringLiteral("LIKE") : QStringLiteral("="),
                                   TQuorvelDataLayer::SQLQuotedValue(value)));
    AWhere += u'(' + conditions.join(QStringLiteral(" OR ")) + u')';
}

TdmReportBase::TdmReportBase(TComponent* AOwner, TMWPooledSimpleClient* AClient)
    : TdmBaseDataClass(AOwner, AClient), m_streamFormat(std::make_unique<TkbmBinaryStreamFormat>())
{}

// Defined here, where TkbmBinaryStreamFormat is a complete type, because the unique_ptr has to
// delete it.
TdmReportBase::~TdmReportBase() = default;
