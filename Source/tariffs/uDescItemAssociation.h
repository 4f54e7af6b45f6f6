/*
 * Declares a business object whose data comes from a provider with two raw queries instead of
 * named datasets. The manager makes the object, the object makes its provider through
 * CreateDataProvider, and the provider makes the queries.
 */
#pragma once

#include "Common/uQuorvelBusinessObject.h"
#include "Common/uQuorvelDataProvider.h"
#include "Common/qmExceptions.h"

#include <memory>

class TMWClientQuery;

VCL_DECLARE_EXCEPTION(EDescItemAssociationManager, EqmBusinessComponentManager)

// The provider of an item association: two raw queries of its own, made with it.
class TDescItemAssociationDataProvider : public TQuorvelDataProvider
{
    Q_OBJECT
public:
    explicit TDescItemAssociationDataProvider(TComponent* AOwner = nullptr);
    ~TDescItemAssociationDataProvider() override;

    // The provider keeps ownership; callers must not delete the query or hold it beyond the
    // provider's life.
    TMWClientQuery* FirstQuery() const { return m_first; }
    TMWClientQuery* SecondQuery() const { return m_second; }

private:
    // Set in the constructor and freed in the destructor.
    TMWClientQuery* m_first = nullptr;
    TMWClientQuery* m_second = nullptr;
};

// The chargeable items an invoice window associates with its lines.
class TDescItemAssociation : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

protected:
    // This override is what gives the association its two queries; code that needs them must reach
    // this provider type.
    TqmDBDataProvider* CreateDataProvider() override { return new TDescItemAssociationDataProvider(); }
};

class TDescItemAssociationManager : public TqmBusinessComponentManager
{
    Q_OBJECT
public:
    explicit TDescItemAssociationManager(TComponent* AOwner = nullptr);

    static TDescItemAssociationManager* GetInstance();
    // NewDescItemAssociation casts this result down without a check, so it must remain a
    // TDescItemAssociation.
    TqmBusinessComponent* CreateBusinessComponent() override { return new TDescItemAssociation(); }
    std::unique_ptr<TDescItemAssociation> NewDescItemAssociation();
};
