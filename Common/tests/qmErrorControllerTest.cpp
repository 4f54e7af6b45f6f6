/*
 * Checks how errors are worded and logged, and the rules for the controller class. A manager takes
 * one controller class, every component needs it to get its controller, and a refused second
 * registration leaves the first in force. The registration tests free the singletons themselves,
 * because this fixture only cleans up afterwards.
 */
#include "CommonTestSupport.h"

#include "Common/qmErrorController.h"
#include "Common/uQVExceptions.h"
#include "Common/quorvel.common.logging.h"

#include <gtest/gtest.h>

class qmErrorControllerTest : public ::testing::Test
{
protected:
    void TearDown() override { FreeSingletonManager(); }
};

TEST_F(qmErrorControllerTest, AddErrorDescribesTheException)
{
    // Built directly, so this test needs no registered controller class.
    TTestErrorController controller(QStringLiteral("x"));
    const EConvertError convert(QStringLiteral("B"));
    const EQVArchivedSite archived(QStringLiteral("site gone"));
    const std::runtime_error plain("low level");
    struct Case
    {
        QString message;
        const std::exception* e;
        QString line;
    };
    // Without an exception the message stands alone. An empty message still gets the colon, giving
    // ": With Exception ...", and a plain standard exception is reported under its type name.
    const Case cases[] = {
        {QStringLiteral("A"), nullptr, QStringLiteral("A")},
        {QStringLiteral("A"), &convert, QStringLiteral("A: With Exception 'EConvertError' having message: B")},
        {QString(), &archived, QStringLiteral(": With Exception 'EQVArchivedSite' having message: site gone")},
        {QStringLiteral("C"), &plain,
         QStringLiteral("C: With Exception 'std::runtime_error' having message: low level")},
    };
    for (const Case& c : cases)
        controller.AddError(c.message, c.e);
    ASSERT_EQ(controller.Errors().Count(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(controller.Errors()[i], cases[i].line);
}

TEST_F(qmErrorControllerTest, SecondRegistrationIsRefusedAndTheFirstStays)
{
    FreeSingletonManager();
    TqmErrorControllerManager* manager = TqmErrorControllerManager::GetInstance();
    manager->RegisterErrorControllerClass(&ErrorControllerClassOf<TTestErrorController>);
    try {
        manager->RegisterErrorControllerClass(&ErrorControllerClassOf<TTestErrorController>);
        FAIL();
    } catch (const EErrorControllerManager& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("ErrorControllerClass already registered."));
    }
    EXPECT_EQ(manager->ErrorControllerClass(), &ErrorControllerClassOf<TTestErrorController>);
    std::unique_ptr<TqmErrorController> made(manager->CreateErrorController(QStringLiteral("n")));
    EXPECT_NE(dynamic_cast<TTestErrorController*>(made.get()), nullptr);
}

TEST_F(qmErrorControllerTest, NoComponentBeforeAControllerClassIsRegistered)
{
    // Drops any controller class registered earlier in the process, so the component below meets a
    // manager that has none.
    FreeSingletonManager();
    try {
        TQmComponent component;
        FAIL();
    } catch (const EErrorControllerManager& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("An ErrorControllerClass has not been registered."));
    }
}

TEST_F(qmErrorControllerTest, EveryDomainExceptionIsLoggedOnceWhenMade)
{
    // The capture must exist before the throw, because the line is written while the exception is
    // being constructed, not when it is caught.
    TLogCapture capture;
    try {
        throw EQVHireNotCoveredException(QStringLiteral("Hire is not covered"));
    } catch (const EQVException&) {}
    // Exactly one line is expected, although the exception is built through its base class and
    // caught as that base.
    EXPECT_EQ(capture.Messages(QStringLiteral("ERROR")), QStringList{QStringLiteral("Hire is not covered")});
}
