/*
 * Checks the insurance question setup frame with its real widgets: one test works the question
 * grid and its buttons, the other the cover lengths and asking boxes. Both load every question
 * into a TInsuranceQuestion, hand it to LoadSettings, act on the controls and read back what was
 * stored, by SQL or through the config managers. The questions are declared before the frames so
 * that they outlive them, since a frame does not own them.
 */
#include "ClientServerTest.h"

#include "ClientCommon/uInsuranceSettingsConfigGroup.h"
#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "Common/uBookingConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Source/controls/uQuorvelCheckBox.h"
#include "Source/insurance/fraInsuranceQuestionsSetup.h"
#include "Source/insurance/uInsuranceQuestions.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "ui/DataGrid.h"
#include "ui/StdCtrls.h"
#include "vcl/Exceptions.h"
#include "vcl/Graphics.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// The setup's question editor over the demonstration catalogue.
class InsuranceQuestionsSetupTest : public ClientServerTest
{
protected:
    bool UsesSettingGroups() const override { return true; }

    // Focuses the question with the key; its record.
    int Focus(TframeInsuranceQuestionsSetup& AFrame, TInsuranceQuestion& AQuestions, const QString& AKey)
    {
        // The dataset counts records from 1 and the grid from 0, so a question at RecNo 3 is
        // focused as record 2.
        TDataSet* ds = AQuestions.GetDataset();
        EXPECT_TRUE(ds->Locate(QStringLiteral("INSURANCE_QUESTIONS_PKEY"), AKey));
        const int record = ds->RecNo() - 1;
        AFrame.grdQuestions->SetFocusedRecord(record);
        return record;
    }
    // Asks the grid's style handler directly, without painting. The colour starts as white, so a
    // question the handler leaves alone comes back white and only a greyed one gives clSilver.
    static TColor Background(TframeInsuranceQuestionsSetup& AFrame, int ARecord)
    {
        TGridCellInfo cell;
        cell.Record = ARecord;
        TColor background = clWhite, text = clBlack;
        QFont font;
        AFrame.grdQuestions->OnGetCellStyle(cell, background, text, font);
        return background;
    }
};

} // namespace

TEST_F(InsuranceQuestionsSetupTest, TheSchemesQuestionsAreGreyAndReadOnlyAndOnlyHireCompanyQuestionsUseTheButton)
{
    TInsuranceQuestion questions;
    questions.LoadAll();
    TframeInsuranceQuestionsSetup frame;
    frame.LoadSettings(&questions);
    TDataSet* ds = questions.GetDataset();
    // Two scheme questions, one that can be edited but not switched, and the hire company's own.
    // The last must stay last, because the steps after the loop work on the question it leaves
    // focused.
    const struct
    {
        const char* Key;
        bool Scheme;
        bool Button;
    } rows[] = {{"8d2f6b10-4c3e-4f5a-9e21-7a6b5c4d3e21", true, false},
                {"8d2f6b10-4c3e-4f5a-9e21-7a6b5c4d3e31", true, false},
                {"00000000-0000-0000-0000-000000000001", false, false},
                {"3f0c8a52-6e1b-4d7a-9b2e-5c4d1a7e8f01", false, true}};
    for (const auto& r : rows) {
        const int record = Focus(frame, questions, QString::fromLatin1(r.Key));
        EXPECT_EQ(Background(frame, record) == clSilver, r.Scheme) << r.Key;
        EXPECT_EQ(frame.grdQuestions->Editing(), !r.Scheme) << r.Key;
        EXPECT_EQ(frame.btnActive->isEnabled(), r.Button) << r.Key;
        if (r.Scheme) {
            // The refusal sits in the dataset as well as the grid: Edit itself raises EAbort, the
            // VCL's silent exception.
            EXPECT_THROW(ds->Edit(), EAbort) << r.Key;
        } else {
            ds->Edit();
            ds->FieldByName(QStringLiteral("question_title"))->SetAsString(QStringLiteral("Edited"));
            ds->Post();
        }
    }
    // The hire company's question: the button says what a click does, and does it.
    EXPECT_EQ(frame.btnActive->text(), QStringLiteral("Make Inactive"));
    QTest::mouseClick(frame.btnActive, Qt::LeftButton);
    EXPECT_FALSE(questions.IsActive());
    EXPECT_EQ(frame.btnActive->text(), QStringLiteral("Make Active"));
    frame.btnActive->click();
    EXPECT_TRUE(questions.IsActive());
    // This third click leaves the question inactive, the state that the save below must store as
    // 0.
    frame.btnActive->click();

    frame.btnNewQuestion->click();
    EXPECT_EQ(questions.GetFieldAsInteger(QStringLiteral("QUESTION_TYPE")), iqtUser);
    questions.SetFieldValue(QStringLiteral("QUESTION"), QStringLiteral("Is the vehicle for a wedding?"));
    frame.btnSave->click();
    // One question of type 4 was there before, and the new one makes two.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from INSURANCE_QUESTIONS where QUESTION_TYPE = 4")), 2);
    EXPECT_EQ(Count(QStringLiteral("select QUESTION_IS_ACTIVE from INSURANCE_QUESTIONS where "
                                   "INSURANCE_QUESTIONS_PKEY = '3f0c8a52-6e1b-4d7a-9b2e-5c4d1a7e8f01'")),
              0);
    // Of the four questions visited, only the two outside the scheme took the new title.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from INSURANCE_QUESTIONS where question_title = 'Edited'")), 2);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from INSURANCE_QUESTIONS where QUESTION_TYPE in (2, 3) and "
                                   "question_title = 'Edited'")),
              0);
}

TEST_F(InsuranceQuestionsSetupTest, TheCoverLengthsAndAskingBoxesReadAndStoreTheirSettings)
{
    TInsuranceQuestion questions;
    questions.LoadAll();
    // One row for each meaning of the stored number: -1 is the entire booking, 0 no check and 5 a
    // number of days, the only case that enables the days box.
    const struct
    {
        int Stored;
        bool MinDays, Entire, NoCheck;
    } shows[] = {{-1, false, true, false}, {0, false, false, true}, {5, true, false, false}};
    for (const auto& s : shows) {
        // The setting is written before the frame is made because LoadSettings reads it, and a new
        // frame each round carries nothing over.
        QuorvelConfigManager()->BookingConfigGroup()->SetMinimumLengthOfCOI(s.Stored);
        TframeInsuranceQuestionsSetup frame;
        frame.LoadSettings(&questions);
        EXPECT_EQ(frame.Booking.rbMinDays->isChecked(), s.MinDays) << s.Stored;
        EXPECT_EQ(frame.Booking.rbEntireLength->isChecked(), s.Entire) << s.Stored;
        EXPECT_EQ(frame.Booking.rbNoCheck->isChecked(), s.NoCheck) << s.Stored;
        EXPECT_EQ(frame.Booking.edtDays->isEnabled(), s.MinDays) << s.Stored;
        EXPECT_EQ(frame.Booking.Value(), s.Stored);
        // Only the booking length changes in this loop, so the extension group must stay on the
        // entire booking.
        EXPECT_TRUE(frame.Extension.rbEntireLength->isChecked());
    }
    // Min days left at 0 stores 0, which reads back as no check; the boxes are stored too.
    TframeInsuranceQuestionsSetup frame;
    frame.LoadSettings(&questions);
    frame.Extension.rbMinDays->setChecked(true);
    frame.Extension.edtDays->setValue(0);
    frame.Booking.rbMinDays->setChecked(true);
    frame.Booking.edtDays->setValue(3);
    EXPECT_TRUE(frame.chkAskClientQuestions->isChecked());
    frame.chkAskClientQuestions->click();
    EXPECT_FALSE(frame.chkAskClientQuestions->isChecked());
    frame.Save();
    EXPECT_EQ(QuorvelConfigManager()->BookingConfigGroup()->GetMinLengthOfCOIExtension(), 0);
    EXPECT_EQ(QuorvelConfigManager()->BookingConfigGroup()->GetMinimumLengthOfCOI(), 3);
    EXPECT_FALSE(QuorvelAppClientConfigManager()->InsuranceSettingsConfigGroup()->GetAskClientInsuranceQuestions());
    // The additional driver box was not clicked, so its setting must still be true. The getter is
    // used as a flag, despite its name.
    EXPECT_TRUE(QuorvelAppClientConfigManager()
                    ->InsuranceSettingsConfigGroup()
                    ->GetAskAddDriverInsuranceQuestionsSettingName());
    // A new frame can know these values only from the stored settings.
    TframeInsuranceQuestionsSetup again;
    again.LoadSettings(&questions);
    EXPECT_TRUE(again.Extension.rbNoCheck->isChecked());
    EXPECT_EQ(again.Booking.Value(), 3);
    EXPECT_FALSE(again.chkAskClientQuestions->isChecked());
}
