#pragma once

#include "vcl/Classes.h"

#include <memory>

class TMWClientQuery;

// The bookings that can move onto interim billing: the list's query, prepared from the
// catalogue and opened by the window with its search merged in.
class TBookingInterimBillingEnablerManager : public TComponent
{
    Q_OBJECT
public:
    explicit TBookingInterimBillingEnablerManager(TComponent* AOwner = nullptr);
    ~TBookingInterimBillingEnablerManager() override;

    TMWClientQuery* Query() const { return m_query.get(); }
    // The catalogue text into the query; the query is left closed.
    void LoadBookingToHaveInterimBillingEnabled();

private:
    std::unique_ptr<TMWClientQuery> m_query;
};
