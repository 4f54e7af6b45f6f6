/*
 * Runs the template windows, which are the editor, the list, the two choosers and the e-mail
 * dialog, by acting inside each form while it is shown. m_dialogs hands the live form to OnForm
 * and takes the returned value as the user's answer, and OnMessage and OnFile answer messages and
 * file dialogs in the same way. A test therefore sets its handlers first, then calls the function
 * that opens the window, and afterwards checks the returned key or text and the rows of
 * EMAIL_TEMPLATE. A handler stays set until it is replaced, and one handler may receive several
 * forms in turn.
 */
#include "ReportsTestSupport.h"

#include "Source/reports/fChooseTemplateType.h"
#include "Source/reports/fInsertTemplateTag.h"
#include "Source/reports/fSendTemplateEMail.h"
#include "Source/reports/fTemplateEditor.h"
#include "Source/reports/fTemplateList.h"
#include "Source/reports/uTemplate.h"
#include "Source/reports/uTemplateTagValueProviders.h"
#include "Source/reports/uTemplateUIManager.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTextDocument>

namespace {

class TemplateWindowsTest : public TemplatesTest
{
protected:
    // Shows the editor of AKey (a new one of AType when empty); AOnForm acts in it.
    QString Edit(const QString& AKey, const QString& AType, std::function<void(TfrmTemplateEditor&)> AOnForm)
    {
        // Captures by reference, so it is meant for forms shown while this call runs. A form other
        // than the editor is answered with mrNone and left alone.
        m_dialogs.OnForm = [&](TForm& AForm) {
            if (auto* editor = qobject_cast<TfrmTemplateEditor*>(&AForm))
                AOnForm(*editor);
            return mrNone;
        };
        TfrmTemplateEditor editor;
        return editor.EditTemplate(AKey, AType);
    }
    // A bound parameter can stand only for a value, so the column name is put into the statement
    // itself. A missing row and a null both come back as an empty string.
    QString Stored(const QString& AColumn, const QString& AKey)
    {
        return Sql(QStringLiteral("select %1 from EMAIL_TEMPLATE where TEMPLATE_ID = ?").arg(AColumn), {AKey})
            .Rows.value(0)
            .value(0)
            .toString();
    }
};

TEST_F(TemplateWindowsTest, ANewTemplateOpensNamedWithItsTypesTextAndAsksBeforeClosing)
{
    m_dialogs.OnMessage = [](const TMessageRequest&) { return mrNo; };
    const QString key = Edit(QString(), "GENERAL_BOOKING", [this](TfrmTemplateEditor& AForm) {
        EXPECT_EQ(AForm.edtTemplateName->text(), "My New Template");
        // A new template counts as modified from the start, so it can be saved without typing
        // anything.
        EXPECT_TRUE(AForm.actSave->isEnabled());
        EXPECT_TRUE(AForm.RichViewEdit1->toPlainText().startsWith("<% BOOKING.CONTACT_NAME %> - Confirm Booking / Quote\n"
                                                                  "Booking Source: <% BOOKING.SOURCE %>"));
        EXPECT_EQ(AForm.RichViewEdit1->document()->blockCount(), 43);
        // The operands run from left to right, so the message list is looked at after ConfirmClose
        // has asked. The check fails only if closing was allowed without a question.
        EXPECT_FALSE(AForm.ConfirmClose() && m_dialogs.Messages.isEmpty());
        ASSERT_EQ(m_dialogs.Messages.size(), 1);
        EXPECT_EQ(m_dialogs.Messages[0].Caption, "Template has been modified");
        EXPECT_EQ(m_dialogs.Messages[0].Text, "Do you wish to save all changes to this Template?");
        AForm.grab().save("/tmp/s24f-template-editor.png");
    });
    // The new template gets its key even when it is not saved, which is why the check below can
    // look for a row under it.
    EXPECT_EQ(key.size(), 36);
    // No was answered: nothing stored.
    EXPECT_EQ(Stored("TEMPLATE_NAME", key), "");
}

TEST_F(TemplateWindowsTest, ARenameAloneAsksToSaveAndYesStoresTheNameAndTheText)
{
    Sql("insert into EMAIL_TEMPLATE (TEMPLATE_ID, TEMPLATE_IDENTIFIER, TEMPLATE_NAME, TEMPLATE_TEXT_BLOB) values "
        "('k-1', 'GENERAL_BOOKING_SUBJECT', 'Mine', ?)",
        {QByteArray("<p>Hello <b>there</b></p>")});
    m_dialogs.OnMessage = [](const TMessageRequest&) { return mrYes; };
    Edit("k-1", "GENERAL_BOOKING_SUBJECT", [this](TfrmTemplateEditor& AForm) {
        EXPECT_EQ(AForm.RichViewEdit1->toPlainText(), "Hello there");
        // A stored template opens unmodified: there is nothing to save, and closing asks nothing.
        EXPECT_FALSE(AForm.actSave->isEnabled());
        EXPECT_TRUE(AForm.ConfirmClose());
        EXPECT_TRUE(m_dialogs.Messages.isEmpty());
        QTest::keyClicks(AForm.edtTemplateName, " too");
        // Saving is enabled by changes to the document, which typing in the name box does not
        // make. ConfirmClose notices the new name all the same and asks.
        EXPECT_FALSE(AForm.actSave->isEnabled());
        EXPECT_TRUE(AForm.ConfirmClose());
        EXPECT_EQ(m_dialogs.Messages.size(), 1);
    });
    EXPECT_EQ(Stored("TEMPLATE_NAME", "k-1"), "Mine too");
    // The editor writes its own HTML, so the markup is not compared as a whole. It is read into a
    // document and compared as plain text, and the bold word is looked for by its font weight.
    QTextDocument stored;
    stored.setHtml(Stored("TEMPLATE_TEXT_BLOB", "k-1"));
    EXPECT_EQ(stored.toPlainText(), "Hello there");
    EXPECT_TRUE(Stored("TEMPLATE_TEXT_BLOB", "k-1").contains("font-weight:700"));

    // A blank name is stored empty and shown as the new-template name.
    Edit("k-1", "GENERAL_BOOKING_SUBJECT", [](TfrmTemplateEditor& AForm) {
        AForm.edtTemplateName->setText("   ");
        AForm.SaveTemplate();
    });
    EXPECT_EQ(Stored("TEMPLATE_NAME", "k-1"), "");
    Edit("k-1", "GENERAL_BOOKING_SUBJECT",
         [](TfrmTemplateEditor& AForm) { EXPECT_EQ(AForm.edtTemplateName->text(), "My New Template"); });
}

TEST_F(TemplateWindowsTest, PastingInsertsTextOnly)
{
    Edit(QString(), "GENERAL_BOOKING_SUBJECT", [](TfrmTemplateEditor& AForm) {
        AForm.RichViewEdit1->clear();
        // The clipboard takes ownership of the data given to setMimeData, so neither object is
        // deleted here.
        auto* picture = new QMimeData;
        picture->setImageData(QImage(4, 4, QImage::Format_RGB32));
        QApplication::clipboard()->setMimeData(picture);
        AForm.RichViewEdit1->paste();
        // A picture brings no text with it, so pasting it must leave the document empty.
        EXPECT_EQ(AForm.RichViewEdit1->toPlainText(), "");
        EXPECT_FALSE(AForm.RichViewEdit1->toHtml().contains("<img"));
        auto* formatted = new QMimeData;
        // The clipboard offers the same words as HTML and as plain text. The plain form is
        // expected to be used, so the bold is lost.
        formatted->setHtml("<b>Bold</b> words");
        formatted->setText("Bold words");
        QApplication::clipboard()->setMimeData(formatted);
        AForm.RichViewEdit1->paste();
        EXPECT_EQ(AForm.RichViewEdit1->toPlainText(), "Bold words");
        EXPECT_FALSE(AForm.RichViewEdit1->toHtml().contains("font-weight:700"));
        // Takes back the modified flag, so that closing the form finds no changes to ask about.
        AForm.RichViewEdit1->document()->setModified(false);
    });
}

TEST_F(TemplateWindowsTest, TheListOpensOnlyOneSelectedRowAndEnterOnAnEmptyPickListStays)
{
    // The editor opened by the double click arrives at this same handler while the list is still
    // being shown. It is turned away by its name, before the cast that holds only for the list.
    m_dialogs.OnForm = [](TForm& AForm) {
        if (AForm.objectName() != QLatin1String("frmTemplateList"))
            return mrCancel;
        auto& list = static_cast<TfrmTemplateList&>(AForm);
        EXPECT_EQ(list.Caption(), "Templates");
        EXPECT_EQ(list.lblStatus->text(), "  6 Templates Found");
        EXPECT_EQ(list.actClose->text(), "&Close");
        // Editing needs exactly one row: with two selected the action is off, and with one it is
        // on.
        list.grdList->SelectRecords({0, 1});
        EXPECT_FALSE(list.actEdit->isEnabled());
        list.grdList->SelectRecords({1});
        EXPECT_TRUE(list.actEdit->isEnabled());
        EXPECT_EQ(list.grdList->CellText(0, list.grdList->Column(1)), "Accept Web Booking Email Body");
        list.grab().save("/tmp/s24f-template-list.png");
        // A double click on a row opens it in the editor.
        list.grdList->ClearSelection();
        // A Qt table view receives its mouse events in the viewport, so the click is sent there,
        // to the centre of row 2 counted from zero.
        QTableView* view = list.grdList->View();
        const QPoint at = view->visualRect(view->model()->index(2, 0)).center();
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        return mrNone;
    };
    m_dialogs.OnMessage = [](const TMessageRequest&) { return mrNo; };
    TemplateUIManager()->ShowTemplateList(false);
    // The order shows that the editor was opened from within the list.
    EXPECT_EQ(m_dialogs.Forms, QStringList({"frmTemplateList", "frmTemplateEditor"}));

    Sql("delete from EMAIL_TEMPLATE");
    // The same window as a pick list, with no rows left. The close button now selects as well,
    // which its caption says.
    m_dialogs.OnForm = [](TForm& AForm) {
        auto& list = static_cast<TfrmTemplateList&>(AForm);
        EXPECT_EQ(list.actClose->text(), "Select && &Close");
        EXPECT_FALSE(list.actEdit->isEnabled());
        // With no row to pick, Return must not accept the window. The result stays mrNone, and the
        // caller gets an empty key.
        QTest::keyClick(&list, Qt::Key_Return);
        EXPECT_EQ(list.ModalResult(), mrNone);
        return mrNone;
    };
    EXPECT_EQ(TemplateUIManager()->ShowTemplateList(true), "");
}

TEST_F(TemplateWindowsTest, ANewTemplateIsOfTheChosenTypeAndCancellingTheChoiceMakesNone)
{
    m_dialogs.OnForm = [](TForm& AForm) {
        // Creating a template shows two forms one after the other, and both come here. The chooser
        // is recognised by its class, and what follows it is the editor.
        if (auto* chooser = qobject_cast<TfrmChooseTemplateType*>(&AForm)) {
            EXPECT_EQ(chooser->Caption(), "Choose Template Type");
            EXPECT_EQ(chooser->grdList->DisplayRowCount(), 8);
            // Row 6, counted from zero, is the body type of a booking. The identifier checked
            // after the call shows that this focused row decided the type.
            chooser->grdList->SetFocusedRecord(6);
            EXPECT_EQ(chooser->mmoDescription->toPlainText(), "Email Body for a Booking");
            EXPECT_FALSE(chooser->mmoDescription->isEnabled());
            chooser->grab().save("/tmp/s24f-choose-type.png");
            return mrOk;
        }
        auto& editor = static_cast<TfrmTemplateEditor&>(AForm);
        EXPECT_EQ(editor.edtTemplateName->text(), "My New Template");
        // Saves the new template untouched, so the row is expected to hold the proposed name and
        // the default text of its type.
        editor.SaveTemplate();
        return mrNone;
    };
    const QString key = TemplateUIManager()->CreateTemplate();
    ASSERT_EQ(key.size(), 36);
    EXPECT_EQ(Stored("TEMPLATE_IDENTIFIER", key), "GENERAL_BOOKING");
    EXPECT_EQ(Stored("TEMPLATE_NAME", key), "My New Template");
    QTextDocument stored;
    stored.setHtml(Stored("TEMPLATE_TEXT_BLOB", key));
    EXPECT_TRUE(stored.toPlainText().startsWith("<% BOOKING.CONTACT_NAME %> - Confirm Booking / Quote"));

    m_dialogs.OnForm = [](TForm&) { return mrCancel; };
    // Forgets the two forms recorded so far, so that the comparison below shows that no editor
    // followed the cancelled choice.
    m_dialogs.Forms.clear();
    EXPECT_EQ(TemplateUIManager()->CreateTemplate(), "");
    EXPECT_EQ(m_dialogs.Forms, QStringList({"frmChooseTemplateType"}));
}

TEST_F(TemplateWindowsTest, TheTagChooserOffersTheTypesGroupsAndGivesTheTagText)
{
    m_dialogs.OnForm = [](TForm& AForm) {
        auto& form = static_cast<TfrmInsertTemplateTag&>(AForm);
        EXPECT_EQ(form.lbTemplateTagGroups->count(), 8);
        EXPECT_FALSE(form.btnOK->isEnabled());
        // Row 4 is the fifth group, the one that only the rejection body offers. Choosing it fills
        // the list of tags but selects none, so the OK button stays off until a tag is chosen.
        form.lbTemplateTagGroups->setCurrentRow(4);
        EXPECT_EQ(form.lbTemplateTagGroups->currentItem()->text(), "Booking Rejection Details");
        EXPECT_EQ(form.lbTemplateTags->count(), 2);
        EXPECT_EQ(form.lbTemplateTags->item(1)->text(), "Rejection Reason");
        EXPECT_FALSE(form.btnOK->isEnabled());
        form.lbTemplateTags->setCurrentRow(1);
        EXPECT_TRUE(form.btnOK->isEnabled());
        form.grab().save("/tmp/s24f-insert-tag.png");
        return mrOk;
    };
    // The captions serve only for choosing. "Booking Rejection Details" and "Rejection Reason"
    // come back as BOOKING_REJECTION_DETAILS and REASON inside the tag.
    EXPECT_EQ(TemplateUIManager()->ChooseTag("REJECT_WEB_BOOKING"), "<% BOOKING_REJECTION_DETAILS.REASON %>");
    m_dialogs.OnForm = [](TForm& AForm) {
        EXPECT_EQ(static_cast<TfrmInsertTemplateTag&>(AForm).lbTemplateTagGroups->count(), 7);
        return mrCancel;
    };
    EXPECT_EQ(TemplateUIManager()->ChooseTag("REJECT_WEB_BOOKING_SUBJECT"), "");
    // An unknown type throws, so it can't be confused with a cancelled choice, which gives an
    // empty string.
    EXPECT_THROW(TemplateUIManager()->ChooseTag("NO_SUCH"), ETemplateManager);
}

TEST_F(TemplateWindowsTest, TheDocumentIsExportedAsHtmlOrText)
{
    Sql("insert into EMAIL_TEMPLATE (TEMPLATE_ID, TEMPLATE_IDENTIFIER, TEMPLATE_NAME, TEMPLATE_TEXT_BLOB) values "
        "('k-1', 'GENERAL_BOOKING_SUBJECT', 'Mine', ?)",
        {QByteArray("<p>Hello <b>there</b></p>")});
    const QString html = Folder("out.htm"), text = Folder("out.txt");
    Edit("k-1", "GENERAL_BOOKING_SUBJECT", [&](TfrmTemplateEditor& AForm) {
        // The two calls differ only in the file name, so its extension decides the format: out.htm
        // receives HTML and out.txt plain text.
        for (const QString& file : {html, text}) {
            m_dialogs.OnFile = [file](const TFileDialogRequest&) { return file; };
            EXPECT_TRUE(AForm.ExportDocument());
        }
        // An empty name stands for a cancelled file dialog, and the export then reports false.
        m_dialogs.OnFile = [](const TFileDialogRequest&) { return QString(); };
        EXPECT_FALSE(AForm.ExportDocument());
    });
    QFile h(html), t(text);
    ASSERT_TRUE(h.open(QIODevice::ReadOnly));
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    EXPECT_TRUE(h.readAll().contains("font-weight:700;\">there</span>"));
    EXPECT_EQ(t.readAll(), QByteArray("Hello there"));
}

TEST_F(TemplateWindowsTest, ColoursComeFromThePaletteOfTheirToolButton)
{
    Edit(QString(), "GENERAL_BOOKING_SUBJECT", [](TfrmTemplateEditor& AForm) {
        // The colours are applied to the selection, so the text has to be selected before a
        // palette entry is triggered.
        AForm.RichViewEdit1->selectAll();
        for (const char* palette : {"actFontColorPalette", "actParaColorPalette"}) {
            auto* menu = AForm.findChild<QMenu*>(QLatin1String(palette));
            // Inside a lambda this assertion leaves only the lambda, so the steps below are passed
            // over and the test function itself goes on.
            ASSERT_NE(menu, nullptr) << palette;
            for (QAction* entry : menu->actions())
                if (entry->text() == QLatin1String("Red"))
                    entry->trigger();
        }
        // The two palettes change different formats: the first sets the colour of the characters,
        // the second the background of the paragraph.
        EXPECT_EQ(AForm.RichViewEdit1->textCursor().charFormat().foreground().color(), QColor(Qt::red));
        EXPECT_EQ(AForm.RichViewEdit1->textCursor().blockFormat().background().color(), QColor(Qt::red));
        EXPECT_TRUE(AForm.actSave->isEnabled());
        AForm.RichViewEdit1->document()->setModified(false);
    });
}

TEST_F(TemplateWindowsTest, TheUIManagerIsOne)
{
    TTemplateUIManager* first = TemplateUIManager();
    EXPECT_EQ(TemplateUIManager(), first);
    try {
        // The single manager exists since the call above, so making another one directly has to
        // throw from the constructor.
        TTemplateUIManager second;
        FAIL() << "a second manager was made";
    } catch (const ETemplateUIManager& e) {
        EXPECT_EQ(e.Message(), "Singleton violation for TTemplateUIManager");
    }
}

TEST_F(TemplateWindowsTest, TheEMailDialogAsAUserSeesIt)
{
    QString from = "desk@hire.example", to = "ada@client.example", text, subject, body;
    bool store = false, bcc = true;
    m_dialogs.OnForm = [](TForm& AForm) {
        // The form exists only while the call below is running, so its picture is taken in the
        // handler. Cancelling then makes the function return false.
        AForm.grab().save("/tmp/s24f-send-template-email.png");
        return mrCancel;
    };
    EXPECT_FALSE(ShowSendTemplateEmail(from, to, store, text, bcc, subject, body, "GENERAL_BOOKING_SUBJECT",
                                       "GENERAL_BOOKING", true));
}

} // namespace
