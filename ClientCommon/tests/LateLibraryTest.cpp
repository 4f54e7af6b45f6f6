/*
 * Opens a shared library at run time, binds a function from it by name, and checks the messages
 * raised when the function or the library is missing.
 */
#include "ClientCommon/uLateLibrary.h"

#include <gtest/gtest.h>

// A library opened late binds its calls; a missing library or call raises with its name.
TEST(LateLibrary, BindsCallsAndNamesWhatIsMissing)
{
    const TLateLibrary zlib("libz.so.1", QStringLiteral("The compression library"));
    const char* (*version)() = nullptr;
    // Bind fills the pointer from the name, so its declared type must match the library's
    // function.
    zlib.Bind(version, "zlibVersion");
    ASSERT_NE(version, nullptr);
    // The version text starts with the major number.
    EXPECT_EQ(version()[0], '1');

    try {
        zlib.Bind(version, "no_such_call");
        FAIL() << "a missing call was bound";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("libz.so.1 has no no_such_call"));
    }

    try {
        // The constructor itself opens the library, so it raises here.
        TLateLibrary("libquorvel-missing.so.9", QStringLiteral("The test library"));
        FAIL() << "a missing library was opened";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("The test library cannot be loaded: ")))
            << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("libquorvel-missing.so.9"))) << e.Message().toStdString();
    }
}
