/*
 * Checks the texts a form derives about itself: an item name from its object name, a short and a
 * full caption from its window caption, and topic data. The item name and the captions are
 * computed from whatever is set at the time of the call. The topic getters choose between two
 * sources, the form's own fields and its security data.
 */
#include "Source/security/UfrmQuorvelForm.h"

#include <gtest/gtest.h>

TEST(QuorvelFormTest, TheItemNameIsTheComponentNameUpToTheFirstUnderscore)
{
    // Everything from the first underscore on is dropped, so numbered copies of a window share one
    // item name: "frmBooking_2_3" gives "frmBooking". A leading underscore leaves nothing.
    const std::pair<const char*, const char*> cases[] = {{"frmBooking", "frmBooking"},
                                                         {"frmBooking_2", "frmBooking"},
                                                         {"frmBooking_2_3", "frmBooking"},
                                                         {"_frmBooking", ""},
                                                         {"", ""}};
    for (const auto& [name, item] : cases) {
        TfrmQuorvelForm form;
        form.setObjectName(QString::fromLatin1(name));
        EXPECT_EQ(form.GetItemName(), QString::fromLatin1(item)) << name;
    }
}

TEST(QuorvelFormTest, TheCaptionEndsAtTheFirstColonWithoutUnderscores)
{
    struct TCase
    {
        const char* Caption;
        const char* Suffix;
        const char* Short;
        const char* Full;
    };
    // "Check_In: B_1" ends at its colon and loses the underscore, giving "CheckIn:"; the suffix
    // then makes "CheckIn:.Extra". The dot appears only with a suffix, and even after an empty
    // caption, as in ".S".
    const TCase cases[] = {
        {"Booking: 1234", "", "Booking:", "Booking:"},
        {"Lock_Vehicle", "", "LockVehicle", "LockVehicle"},
        {"Check_In: B_1", "Extra", "CheckIn:", "CheckIn:.Extra"},
        {"a:b:c", "", "a:", "a:"},
        {"", "S", "", ".S"},
    };
    for (const TCase& c : cases) {
        TfrmQuorvelForm form;
        form.SetCaption(QString::fromLatin1(c.Caption));
        form.CaptionSuffix = QString::fromLatin1(c.Suffix);
        EXPECT_EQ(form.GetCaption(), QString::fromLatin1(c.Short)) << c.Caption;
        EXPECT_EQ(form.GetFullCaption(), QString::fromLatin1(c.Full)) << c.Caption;
    }
}

TEST(QuorvelFormTest, TheFormsOwnTopicTextsOverrideItsSecurityData)
{
    QWidget owner;
    // Created on the heap because the owner widget deletes it as its child.
    auto* form = new TfrmQuorvelForm(&owner);
    EXPECT_EQ(form->GetOwnerForm(), &owner);
    // No caption has been set here, so this is the one the form starts with.
    EXPECT_EQ(form->Caption(), QStringLiteral("frmQuorvelForm"));
    form->SecurityData()->Topic = QStringLiteral("Booking");
    form->SecurityData()->TopicId = QStringLiteral("B1");
    form->SecurityData()->Reference = QStringLiteral("R1");
    EXPECT_EQ(form->GetTopic(), QStringLiteral("Booking"));
    EXPECT_EQ(form->GetTopicId(), QStringLiteral("B1"));
    EXPECT_EQ(form->GetReference(), QStringLiteral("R1"));
    // The security data still holds Booking, B1 and R1, so the new answers can only come from the
    // form's own fields.
    form->Topic = QStringLiteral("Booking/CheckIn");
    form->TopicId = QStringLiteral("B2");
    form->Reference = QStringLiteral("R2");
    EXPECT_EQ(form->GetTopic(), QStringLiteral("Booking/CheckIn"));
    EXPECT_EQ(form->GetTopicId(), QStringLiteral("B2"));
    EXPECT_EQ(form->GetReference(), QStringLiteral("R2"));
    // Setting topic texts must not leak into the form name and form caption.
    EXPECT_TRUE(form->GetFormName().isEmpty());
    EXPECT_TRUE(form->GetFormCaption().isEmpty());
}
