/*
 * Checks events, their serialiser and their persistence calls in memory, without a server, a
 * database or a messaging hub. The engines are never started; they only create events, supply the
 * node ID and look up providers. A serialised event is a list of ten values in fixed positions,
 * and the tests change single positions to see what reading it back refuses.
 */
#include "Common/uQuorvelApplication.h"
#include "Eventing/quorvel.eventing.engine.h"
#include "Eventing/quorvel.eventing.event.h"
#include "Eventing/quorvel.eventing.eventproviders.h"

#include <gtest/gtest.h>

namespace {

// The fixed node ID gives the tests a known value for target and origin. No connection pool is
// set, so a database provider made by this engine has no data module.
TIntf<IEventEngine> newEngine()
{
    TIntf<IEventEngine> e(new TInternalEventEngine);
    e->SetNodeID(QStringLiteral("{0a0b0c0d-1111-2222-3333-444455556666}"));
    return e;
}

} // namespace

TEST(Event, DefaultsAtCreation)
{
    const TIntf<IEventEngine> engine = newEngine();
    const TIntf<IEvent> e = engine->CreateEvent();
    EXPECT_EQ(e->GetEventID().size(), 38);
    EXPECT_TRUE(e->GetEventID().startsWith(u'{'));
    EXPECT_EQ(e->GetEventTarget(), engine->GetNodeID());
    EXPECT_EQ(e->GetOriginNodeID(), engine->GetNodeID());
    EXPECT_EQ(e->GetScope(), EVENT_SCOPE_LOCAL);
    EXPECT_EQ(engine->CreateGlobalEvent()->GetScope(), EVENT_SCOPE_GLOBAL);
    // SetError takes back the handled mark but leaves an error text that is already there: "kept"
    // is not replaced by "boom".
    e->SetHandled(true);
    e->SetErrorText(QStringLiteral("kept"));
    e->SetError(TEventError{QStringLiteral("E"), QStringLiteral("boom")});
    EXPECT_FALSE(e->GetHandled());
    EXPECT_EQ(e->GetErrorText(), QStringLiteral("kept"));
}

// The values set here differ from the defaults, so a field that is lost on the way shows up as a
// difference.
TEST(EventSerialiser, RoundTripCarriesTheListedFieldsOnly)
{
    const TIntf<IEventEngine> engine = newEngine();
    const TIntf<IEvent> e = engine->CreateGlobalEvent();
    e->SetEventType(998);
    e->SetEventSubType(4);
    e->SetEventData(QStringLiteral("{\"bookingNo\":12}"));
    e->SetErrorText(QStringLiteral("earlier failure"));
    e->SetProcessCount(3);
    e->SetDurable(true);
    e->SetEventTarget(QStringLiteral("{99999999-9999-9999-9999-999999999999}"));
    e->SetEventDue(EncodeDate(2020, 1, 1));
    e->GetProperties() = QVariantList{1, QStringLiteral("two")};
    // The length is given because the data starts with a zero byte; without it QByteArray would
    // stop there and be empty.
    e->GetDataStream() = QByteArray("\x00\x01\x02", 3);
    TEventMessage m;
    TEventSerialiser::Serialise(e, m);
    const QVariantList a = m.VariantData.toList();
    ASSERT_EQ(a.size(), 10);
    // Position 0 holds the format number, position 5 the provider ID, with 0 for none.
    EXPECT_EQ(a[0].toInt(), 1);
    EXPECT_EQ(a[5].toInt(), 0); // no provider
    EXPECT_FALSE(a[9].isValid());

    // Through the wire encoding, as the messaging hub carries it.
    const TEventMessage wire = TEventMessage::Decode(m.Encode());
    const TIntf<IEvent> r = TEventSerialiser::Deserialise(wire, engine.get());
    EXPECT_EQ(r->GetEventID(), e->GetEventID());
    EXPECT_EQ(r->GetEventType(), 998);
    EXPECT_EQ(r->GetEventSubType(), 4);
    EXPECT_EQ(r->GetEventData(), e->GetEventData());
    EXPECT_EQ(r->GetScope(), EVENT_SCOPE_GLOBAL);
    EXPECT_EQ(r->GetErrorText(), QStringLiteral("earlier failure"));
    EXPECT_EQ(r->GetProcessCount(), 3);
    EXPECT_EQ(r->GetProperties(), e->GetProperties());
    EXPECT_EQ(r->GetDataStream(), e->GetDataStream());
    EXPECT_FALSE(r->GetProvider());
    EXPECT_FALSE(r->GetDurable());
    EXPECT_EQ(r->GetEventTarget(), engine->GetNodeID()); // not carried
    // The due date set above was 1 January 2020. A later value shows that the reader did not get
    // it from the message.
    EXPECT_GT(r->GetEventDue().Value(), EncodeDate(2020, 1, 2).Value());
    r->Complete(); // no provider: nothing to record, nothing raised
}

TEST(EventSerialiser, RefusesOtherFormatsAndUnknownProviders)
{
    const TIntf<IEventEngine> engine = newEngine();
    TEventMessage m;
    TEventSerialiser::Serialise(engine->CreateEvent(), m);
    // toList returns a copy, so each change has to be put back into the message before it is read.
    QVariantList a = m.VariantData.toList();
    a[0] = 2;
    m.VariantData = a;
    EXPECT_THROW(TEventSerialiser::Deserialise(m, engine.get()), EAssertionFailed);
    // The format is valid again, so the read gets as far as looking up provider 7.
    a[0] = 1;
    a[5] = 7;
    m.VariantData = a;
    try {
        TEventSerialiser::Deserialise(m, engine.get());
        ADD_FAILURE() << "no error for provider 7";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("EventProvider not found. ID is 7"));
    }
    // A message without any list fails the same assertion instead of being read position by
    // position.
    m.VariantData = QVariant();
    EXPECT_THROW(TEventSerialiser::Deserialise(m, engine.get()), EAssertionFailed);
}

TEST(Event, PersistenceNeedsAProviderThatOffersIt)
{
    TIntf<IEventEngine> engine = newEngine();
    const TIntf<IEvent> e = engine->CreateEvent();
    // Provider 1 exists (made on demand) but has no data module: its persistence asserts.
    EXPECT_THROW(e->PersistTo(POLLING_DATABASE_PROVIDER_ID), EAssertionFailed);
    engine->SetPollingEnabled(false);
    TIntf<IEventEngine> bare(new TInternalEventEngine);
    // With polling off, provider 1 is not made on demand. PersistTo then finds no provider and
    // fails with the message checked below, not with the missing data module.
    bare->SetPollingEnabled(false);
    try {
        // The temporary TIntf holds the event until the statement ends; the event gets a plain
        // engine pointer, so bare has to outlive it.
        TIntf<IEvent>(new TEvent(bare.get()))->PersistTo(1);
        ADD_FAILURE() << "no error without providers";
    } catch (const EAssertionFailed& ex) {
        EXPECT_EQ(ex.Message(), QStringLiteral("IEventPersistence not supported by the EventProvider"));
    }
    // Provider 2 offers no persistence: the interface cast fails.
    e->SetProvider(TIntf<IEventProvider>(new TMessagingEventProvider(engine.get())));
    // With a provider set, Complete has to record the result through its persistence. Without one,
    // as in the round-trip test, it does nothing.
    EXPECT_THROW(e->Complete(), EIntfCastError);
}
