/*
 * Checks the export templates from XML text to finished file: how a template is recognised or
 * refused, how fields are read from an object's properties, and how records are laid out as
 * delimited or fixed-length lines. Most tests change fragments of a TTemplateText, load it through
 * the fixture's manager, call Export for the sections and compare the bytes of the file that
 * FinishExport names. The ExportLayoutTest cases call the padding, picture and merge code
 * directly, without a template. The sample item is a Q_OBJECT class declared in this .cpp, which
 * is why the .moc file is included at the end.
 */
#include "AccountingInterface/qmXMLExportTemplate.h"
#include "AccountingInterface/uExportManager.h"
#include "AccountingInterface/uStringsMerge.h"
#include "vcl/DateTime.h"
#include "vcl/Exceptions.h"
#include "vcl/FormatSettings.h"

#include <QDir>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace enginetest {

// Named as the invoice line the sign choice looks for; the namespace must not count.
class TExportInvoiceItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString FinancialComponentType MEMBER FinancialComponentType)
    Q_PROPERTY(Currency Net MEMBER Net)
    Q_PROPERTY(Currency Amount MEMBER Amount)
    Q_PROPERTY(QString Text MEMBER Text)
    Q_PROPERTY(int Count MEMBER Count)
    Q_PROPERTY(TDateTime When MEMBER When)
public:
    // Tests that do not set this property still get a non-empty value, which is why "Sales
    // Invoice" appears in several expected lines.
    QString FinancialComponentType = QStringLiteral("Sales Invoice");
    // Currency is filled through FromRaw in units of a ten-thousandth, so a raw 250000 is 25.00.
    Currency Net;
    Currency Amount;
    QString Text;
    int Count = 0;
    // Zero counts as an empty date for the export, so an untouched item makes a date field use its
    // default value.
    TDateTime When = 0.0;
};

} // namespace enginetest

namespace {

using Item = enginetest::TExportInvoiceItem;

QString Field(const QString& AKind, const QString& ABody)
{
    // Both arguments go in with one arg() call, so a percent sign inside the body is not taken for
    // a marker of this pattern.
    return QStringLiteral("<templatefield><%1>%2</%1></templatefield>").arg(AKind, ABody);
}

// AData serves as both the field's name and its data source, so a names line shows the property
// name. With the class "Custom" it is literal text, which may hold placeholders. AExtra is
// appended after the standard elements, for example a default value or a length.
QString StringField(const QString& AData, const QString& AExtra = QString(),
                    const QString& AClass = QStringLiteral("TExportInvoiceItem"))
{
    return Field(QStringLiteral("stringfield"),
                 QStringLiteral("<name>%1</name><datafield>%1</datafield><datasourceclass>%2</datasourceclass>"
                                "<nillable>false</nillable><quoted>false</quoted>%3")
                     .arg(AData, AClass, AExtra));
}

// Holds the template as separate XML fragments, so a test can change or clear one element and
// leave the rest valid. Unchanged, it describes a comma-delimited file with no escape character,
// no one-line fields, no names line and no fields at all.
struct TTemplateText
{
    QString Delimited = QStringLiteral("<delimiterchar>,</delimiterchar><escapechar></escapechar>");
    QString FixedLength = QStringLiteral("<fixedlength>false</fixedlength>");
    QString Options = QStringLiteral("<onelinedetailfieldsoptions><onelinedetailfieldsfixedcount>0</onelinedetailfieldsfixedcount>"
                                     "<onelinedetailfieldsquoteemptyitems>false</onelinedetailfieldsquoteemptyitems>"
                                     "<onelinedetailfieldsrepeatIndividualfields>false</onelinedetailfieldsrepeatIndividualfields>"
                                     "</onelinedetailfieldsoptions>");
    QString OneLine = QStringLiteral("false");
    QString CreditNegative = QStringLiteral("false");
    QString FileName = QStringLiteral("INV.csv");
    QString Extra;
    QString Header;
    QString Detail;
    QString Footer;
    QString FieldNames = QStringLiteral("<exportfieldnames>false</exportfieldnames>");

    QString Xml() const
    {
        // One arg() call takes nine strings at most, so the footer goes in by a second call. That
        // call fills the lowest numbered marker still in the text, so a fragment inserted earlier
        // must not contain a percent sign followed by a digit. FieldNames is put in front of
        // Detail because the flag is read from inside the detailfields element.
        return QStringLiteral("<exporttemplate><exportapplicationname>Test</exportapplicationname>"
                              "<exportfilename>%1</exportfilename>"
                              "<CreditNotesAreExportedAsNegative>%2</CreditNotesAreExportedAsNegative>"
                              "<onelinedetailfields>%3</onelinedetailfields>%4%5"
                              "<exportproperties>%6<delimitedproperties>%7</delimitedproperties></exportproperties>"
                              "<exportfields><headerfields>%8</headerfields><detailfields>%9</detailfields>"
                              "<footerfields>%10</footerfields></exportfields></exporttemplate>")
            .arg(FileName, CreditNegative, OneLine, Options, Extra, FixedLength, Delimited, Header, FieldNames + Detail)
            .arg(Footer);
    }
};

// Gives each test its own temporary folder and its own manager, so templates and output files do
// not carry over from one test to the next.
class ExportTemplateTest : public ::testing::Test
{
protected:
    QString Write(const QString& AText, const QString& AName = QStringLiteral("t.et"))
    {
        const QString path = m_dir.filePath(AName);
        QFile f(path);
        // Truncating lets a test write the same file name repeatedly, as the loops do with t.et.
        // The file is flushed and closed when f goes out of scope, before the caller opens the
        // returned path.
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(AText.toUtf8());
        return path;
    }

    TExportTemplate* Load(const TTemplateText& AText)
    {
        m_manager.SetExportFolder(m_out);
        // AddTemplate returns the index that Templates takes. Templates add up in the manager over
        // a test, so each Load gives a new one, and the tests never delete the pointer. A refused
        // template leaves here as an exception.
        return m_manager.Templates(m_manager.AddTemplate(Write(AText.Xml())));
    }

    QByteArray Finish(TExportTemplate* ATemplate, QString* AFileName = nullptr)
    {
        QString fileName, templateName;
        // The final name is known only after this call, because a time stamp is put into it.
        ATemplate->FinishExport(fileName, templateName);
        if (AFileName)
            *AFileName = fileName;
        QFile f(QDir(m_out).filePath(fileName));
        // The marker text tells a file that was not made from one that is empty.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    // One detail record of each item through a template with only detail fields.
    QByteArray DetailLines(const TTemplateText& AText, const QList<Item*>& AItems)
    {
        TExportTemplate* t = Load(AText);
        // The last argument is true for the final item alone. For two items the calls pass false
        // and then true, which lets one-line fields gather values from both before the line is
        // completed. An empty list exports nothing.
        for (int i = 0; i < AItems.size(); ++i)
            t->Export({AItems[i]}, QStringLiteral("Detailfields"), i == AItems.size() - 1);
        return Finish(t);
    }

    // Turns a thrown Exception into its message so it can be compared like any other value. Other
    // exception types pass through and fail the test.
    QString ErrorOf(const std::function<void()>& AAction)
    {
        try
        {
            AAction();
        }
        catch (const Exception& e)
        {
            return e.Message();
        }
        return QStringLiteral("<no error>");
    }

    QTemporaryDir m_dir;
    // Initialised from m_dir, so it must stay declared after it.
    QString m_out = m_dir.filePath(QStringLiteral("out"));
    // Declared last and therefore destroyed first, before m_dir removes the folder with the files
    // in it.
    TExportManager m_manager;

    // m_out is just a path until the folder is created here.
    void SetUp() override { QDir().mkpath(m_out); }
};

} // namespace

TEST_F(ExportTemplateTest, TemplateKindsMissingElementsAndLetterCase)
{
    // Letter case is ignored in the value but not in the element name: TRUE gives a fixed-length
    // template, while FixedLength is not found and reads as an empty string, which is no valid
    // boolean. A delimiter character decides for DSV even when fixedlength is true.
    const struct
    {
        const char* Case;
        QString FixedLength;
        QString Delimited;
        const char* Outcome; // "DSV", "Fixed" or the message
    } cases[] = {
        {"delimiter wins over fixedlength true", QStringLiteral("<fixedlength>true</fixedlength>"),
         QStringLiteral("<delimiterchar>,</delimiterchar>"), "DSV"},
        {"no delimiter, fixedlength TRUE", QStringLiteral("<fixedlength>TRUE</fixedlength>"), QString(), "Fixed"},
        {"no delimiter, fixedlength 1", QStringLiteral("<fixedlength>1</fixedlength>"), QString(), "Fixed"},
        {"empty delimiter element, fixedlength false", QStringLiteral("<fixedlength>false</fixedlength>"), QString(),
         "Export template not valid"},
        {"fixedlength missing", QString(), QString(), "'' is not a valid boolean value"},
        {"fixedlength in other case", QStringLiteral("<FixedLength>true</FixedLength>"), QString(),
         "'' is not a valid boolean value"},
    };
    for (const auto& c : cases)
    {
        TTemplateText text;
        text.FixedLength = c.FixedLength;
        text.Delimited = c.Delimited;
        QString outcome;
        try
        {
            TExportTemplate* t = Load(text);
            // The class created tells which kind was recognised. A refusal is stored in the same
            // variable as its message, so one expected column covers both results.
            outcome = dynamic_cast<TDSVExportTemplate*>(t) ? QStringLiteral("DSV")
                      : dynamic_cast<TFixedLengthExportTemplate*>(t) ? QStringLiteral("Fixed")
                                                                     : QStringLiteral("?");
        }
        catch (const Exception& e)
        {
            outcome = e.Message();
        }
        EXPECT_EQ(outcome, QString::fromLatin1(c.Outcome)) << c.Case;
    }
}

TEST_F(ExportTemplateTest, FilesThatAreMissingCorruptOrOfAnotherRootAreRefusedWithTheirName)
{
    // Nothing is written under this name, so the missing-file message is expected instead of the
    // corrupt-file one.
    const QString missing = m_dir.filePath(QStringLiteral("none.et"));
    EXPECT_EQ(ErrorOf([&] { m_manager.AddTemplate(missing); }), missing + QStringLiteral(" export template file not found"));
    // The three bodies are badly formed XML, well-formed XML with another root element, and an
    // empty file. They share one message, which starts with the full path.
    for (const QString& body : {QStringLiteral("<exporttemplate><unclosed></exporttemplate>"),
                                QStringLiteral("<postingconfiguration/>"), QString()})
    {
        const QString path = Write(body, QStringLiteral("bad.et"));
        EXPECT_EQ(ErrorOf([&] { m_manager.AddTemplate(path); }),
                  path + QStringLiteral(" export template did not load successfully, file possibly corrupt"))
            << body.toStdString();
    }
    // A refused file must not leave a half-loaded template behind in the manager.
    EXPECT_EQ(m_manager.TemplateCount(), 0);
}

TEST_F(ExportTemplateTest, FieldKindNeedsTwoChildrenInTheTestOrder)
{
    // A kind element counts only with at least two children, so a stringfield holding just a name
    // is passed over and the numericfield after it is taken. Where two kinds qualify, a fixed
    // order decides and not the position in the XML: the datefield wins although the currencyfield
    // is written first.
    const struct
    {
        const char* Case;
        QString Body;
        const char* Kind;
    } cases[] = {
        {"string with one child", QStringLiteral("<stringfield><name>a</name></stringfield>"), ""},
        {"string with one child, numeric with two",
         QStringLiteral("<stringfield><name>a</name></stringfield><numericfield><name>n</name><length>3</length></numericfield>"),
         "numericfield"},
        {"date before currency",
         QStringLiteral("<currencyfield><name>c</name><length>3</length></currencyfield><datefield><name>d</name><length>3</length></datefield>"),
         "datefield"},
        {"dependent last", QStringLiteral("<dependentfield><name>x</name><length>1</length></dependentfield>"),
         "dependentfield"},
        {"kind in other case", QStringLiteral("<StringField><name>a</name><length>1</length></StringField>"), ""},
    };
    for (const auto& c : cases)
    {
        // Parsing the text directly reaches the field reader without a file, a manager or the
        // checks made when a template is added.
        const IXMLExporttemplate doc = LoadexporttemplateText(
            QStringLiteral("<exporttemplate><exportfields><detailfields><templatefield>%1</templatefield>"
                           "</detailfields></exportfields></exporttemplate>")
                .arg(c.Body));
        const IXMLExportField field = doc.Exportfields().Detailfields().Templatefield(0).Field();
        // A field without a recognised kind does not exist, so Kind() is asked only after
        // Exists(); an empty string stands for no kind.
        EXPECT_EQ(field.Exists() ? field.Kind() : QString(), QString::fromLatin1(c.Kind)) << c.Case;
    }
}

TEST_F(ExportTemplateTest, MissingOneLineOptionsStopTheFirstRecordAndOptionalFlagsReadFalse)
{
    TTemplateText text;
    // Removes the whole options element, not just its values.
    text.Options.clear();
    text.Detail = StringField(QStringLiteral("Text"));
    // Loading still succeeds, because the missing options are not noticed until a record is
    // exported.
    TExportTemplate* t = Load(text);
    // This optional flag is absent from the template and reads as false, whereas the missing
    // one-line options raise an error below.
    EXPECT_FALSE(t->Document().Detaillinesonnewline());
    Item item;
    item.Text = QStringLiteral("x");
    EXPECT_EQ(ErrorOf([&] { t->Export({&item}, QStringLiteral("Detailfields"), true); }),
              QStringLiteral("'' is not a valid boolean value"));
    // Misspelt by case: the element is not found.
    const IXMLExporttemplate doc =
        LoadexporttemplateText(QStringLiteral("<exporttemplate><ExportFileName>A.txt</ExportFileName></exporttemplate>"));
    EXPECT_EQ(doc.Exportfilename(), QString());
}

// Two sign changes can meet on one amount: a credit note is negated when the template asks for it,
// and the CR side of a DR|CR choice negates again. Both together restore the sign, as in the
// second case, where 25.00 becomes -25.00 and then 25.00. The invoice with a negative net is
// negated once and gives -25.00.
TEST_F(ExportTemplateTest, CreditNotesNegateAndTheBarChoiceNegatesAgain)
{
    const QString currency =
        Field(QStringLiteral("currencyfield"),
              QStringLiteral("<name>A</name><datafield>Amount</datafield><datasourceclass>TExportInvoiceItem</datasourceclass>"
                             "<decimalplaces>2</decimalplaces><leadingsign>false</leadingsign><quoted>false</quoted>"
                             "<nillable>false</nillable>"));
    const QString choice = Field(QStringLiteral("dependentfield"),
                                 QStringLiteral("<name>S</name><datafield>Text</datafield><datasourceclass>TExportInvoiceItem"
                                                "</datasourceclass><quoted>false</quoted><fixedvaluedependent><notequal>"
                                                "<dependentoutputvalue>DR|CR</dependentoutputvalue></notequal>"
                                                "</fixedvaluedependent>"));
    const struct
    {
        const char* Case;
        const char* Type;
        int NetCents;
        bool WithChoice;
        const char* Line;
    } cases[] = {
        {"credit note", "Credit Note", 2500, false, "-25.00"},
        {"credit note, negative net before", "Credit Note", -2500, true, "CR,25.00"},
        {"invoice, negative net before", "Sales Invoice", -2500, true, "CR,-25.00"},
        {"invoice, positive net", "Sales Invoice", 2500, true, "DR,25.00"},
    };
    for (const auto& c : cases)
    {
        TTemplateText text;
        text.CreditNegative = QStringLiteral("true");
        text.Detail = (c.WithChoice ? choice : QString()) + currency;
        Item item;
        item.FinancialComponentType = QString::fromLatin1(c.Type);
        // The amount stays at 25.00 in all cases, so a different sign in the output comes from the
        // type and the net.
        item.Amount = Currency::FromRaw(250000);
        // Cents to raw units: 2500 times 100 is 250000, which is 25.00. The net is not written
        // itself; its sign picks DR or CR.
        item.Net = Currency::FromRaw(qint64(c.NetCents) * 100);
        item.Text = QStringLiteral("v");
        EXPECT_EQ(DetailLines(text, {&item}), QByteArray(c.Line) + "\r\n") << c.Case;
    }
}

TEST_F(ExportTemplateTest, EmptyValuesDefaultsAndZeros)
{
    // An empty value is written as nothing when the field is nillable, replaced when it has a
    // default, and refused otherwise. Zero is empty for a date but a real value for a number, so
    // Count gives 0. The placeholders are written with &lt; and &gt; because they sit inside XML;
    // one without its closing mark is copied as plain text.
    const struct
    {
        const char* Case;
        QString FieldXml;
        const char* Outcome;
    } cases[] = {
        {"nillable empty string", StringField(QStringLiteral("Text"), QString()).replace(
                                      QStringLiteral("<nillable>false</nillable>"), QStringLiteral("<nillable>true</nillable>")),
         "\r\n"},
        {"not nillable empty string", StringField(QStringLiteral("Text")), "field has empty value which is not allowed"},
        {"empty string with default", StringField(QStringLiteral("Text"), QStringLiteral("<defaultvalue>N/A</defaultvalue>")),
         "N/A\r\n"},
        {"zero date takes the default",
         Field(QStringLiteral("datefield"),
               QStringLiteral("<name>D</name><datafield>When</datafield><datasourceclass>TExportInvoiceItem</datasourceclass>"
                              "<dateformat>yyyymmdd</dateformat><defaultvalue>00000000</defaultvalue><quoted>false</quoted>")),
         "00000000\r\n"},
        {"numeric zero is written",
         Field(QStringLiteral("numericfield"),
               QStringLiteral("<name>N</name><datafield>Count</datafield><datasourceclass>TExportInvoiceItem</datasourceclass>"
                              "<nillable>false</nillable><quoted>false</quoted>")),
         "0\r\n"},
        {"placeholder of a class not given",
         StringField(QStringLiteral("&lt;%TClientDetails.Name%&gt;"), QString(), QStringLiteral("Custom")),
         "\"TClientDetails\" not found"},
        {"custom text with a placeholder and an unterminated one",
         StringField(QStringLiteral("R-&lt;%TExportInvoiceItem.Count%&gt;-&lt;%x"), QString(), QStringLiteral("Custom")),
         "R-0-<%x\r\n"},
        {"property the class does not have", StringField(QStringLiteral("Nothing")),
         "Property \"Nothing\" not found on TExportInvoiceItem"},
    };
    for (const auto& c : cases)
    {
        TTemplateText text;
        text.Detail = c.FieldXml;
        // Left at its defaults: empty Text, Count 0 and a zero date are the values under test.
        Item item;
        QString outcome;
        try
        {
            outcome = QString::fromLatin1(DetailLines(text, {&item}));
        }
        catch (const Exception& e)
        {
            outcome = e.Message();
            // The failed export never got to FinishExport, so its files are closed here before the
            // next case starts. The template that failed is the one Load added last.
            m_manager.Templates(m_manager.TemplateCount() - 1)->CloseFiles();
        }
        EXPECT_EQ(outcome, QString::fromLatin1(c.Outcome)) << c.Case;
    }
}

TEST_F(ExportTemplateTest, RangeDependentLimitZeroWithZeroTakesLessThan)
{
    // With the limit at 0, a value equal to it goes to the lessthan branch: 0 gives LE just like
    // -3, and 1 is the first whole number to give GT.
    const struct
    {
        int Count;
        const char* Line;
    } cases[] = {{0, "LE"}, {1, "GT"}, {-3, "LE"}};
    for (const auto& c : cases)
    {
        TTemplateText text;
        text.Detail = Field(QStringLiteral("dependentfield"),
                            QStringLiteral("<name>R</name><datafield>Count</datafield><datasourceclass>TExportInvoiceItem"
                                           "</datasourceclass><quoted>false</quoted><rangedependent><dependentvalue>0"
                                           "</dependentvalue><greaterthan><dependentoutputvalue>GT</dependentoutputvalue>"
                                           "</greaterthan><lessthan><dependentoutputvalue>LE</dependentoutputvalue>"
                                           "</lessthan></rangedependent>"));
        Item item;
        item.Count = c.Count;
        EXPECT_EQ(DetailLines(text, {&item}), QByteArray(c.Line) + "\r\n") << c.Count;
    }
}

TEST_F(ExportTemplateTest, OneLineFixedCountFillsShortGroupsAndKeepsLongOnes)
{
    const QString oneLine = QStringLiteral("<onelinedetailfield>true</onelinedetailfield>");
    TTemplateText text;
    text.OneLine = QStringLiteral("true");
    // The search text ends at the opening tag's value, so the default 0 is swapped for 3 and the
    // closing tag stays in place.
    text.Options.replace(QStringLiteral("<onelinedetailfieldsfixedcount>0"), QStringLiteral("<onelinedetailfieldsfixedcount>3"));
    // The first field is written once for the group, while Text is marked as a one-line field and
    // repeats for each record. The length of 1 does not cut "Sales Invoice", because lengths have
    // no effect in a delimited file.
    text.Detail = StringField(QStringLiteral("FinancialComponentType"), QStringLiteral("<length>1</length>"))
                  + StringField(QStringLiteral("Text"), QStringLiteral("<length>1</length><paddingcharvalue>0</paddingcharvalue>") + oneLine);
    QList<Item*> items;
    Item a, b, c, d;
    a.Text = QStringLiteral("a");
    b.Text = QStringLiteral("b");
    c.Text = QStringLiteral("c");
    d.Text = QStringLiteral("d");
    // Two records against a fixed count of 3 leave one empty place, hence the comma at the end of
    // the line.
    EXPECT_EQ(DetailLines(text, {&a, &b}), QByteArray("Sales Invoice,a,b,\r\n"));
    // Four records exceed the count of 3, and the extra value is kept, not dropped.
    EXPECT_EQ(DetailLines(text, {&a, &b, &c, &d}), QByteArray("Sales Invoice,a,b,c,d\r\n"));
}

TEST_F(ExportTemplateTest, HeaderDetailFooterMakeOneFileWithoutWorkFiles)
{
    TTemplateText text;
    text.Header = StringField(QStringLiteral("H"), QString(), QStringLiteral("Custom"));
    text.Detail = StringField(QStringLiteral("Text"));
    text.Footer = StringField(QStringLiteral("F"), QString(), QStringLiteral("Custom"));
    TExportTemplate* t = Load(text);
    Item one, two;
    one.Text = QStringLiteral("1");
    two.Text = QStringLiteral("2");
    // No object is needed here, since the header holds custom text without placeholders.
    t->Export({}, QStringLiteral("Headerfields"), true);
    t->Export({&one}, QStringLiteral("Detailfields"), true);
    t->Export({&two}, QStringLiteral("detailfields"), true); // other case: nothing
    // A second Export of the same section adds to the first, even though that one was already
    // marked as the last.
    t->Export({&two}, QStringLiteral("Detailfields"), true);
    t->Export({}, QStringLiteral("Footerfields"), true);
    QString fileName;
    EXPECT_EQ(Finish(t, &fileName), QByteArray("H\r\n1\r\n2\r\nF\r\n"));
    // The finished file must be the only one in the folder, so work files used for the sections
    // have to be gone by now.
    EXPECT_EQ(QDir(m_out).entryList(QDir::Files), QStringList{fileName});
    EXPECT_TRUE(fileName.startsWith(QLatin1String("INV")) && fileName.endsWith(QLatin1String(".csv")));
    // The digits depend on the clock, so only the length is compared: 3 for INV, 12 for the stamp
    // and 4 for .csv make 19.
    EXPECT_EQ(fileName.size(), QStringLiteral("INV141226104530.csv").size());
}

TEST_F(ExportTemplateTest, NamesLineOnlyWithoutHeaderFields)
{
    TTemplateText text;
    text.FieldNames = QStringLiteral("<exportfieldnames>true</exportfieldnames>");
    text.Detail = StringField(QStringLiteral("Text"))
                  + StringField(QStringLiteral("FinancialComponentType"));
    Item item;
    item.Text = QStringLiteral("x");
    // The first line lists the name elements of the detail fields, in field order.
    EXPECT_EQ(DetailLines(text, {&item}), QByteArray("Text,FinancialComponentType\r\nx,Sales Invoice\r\n"));
    // The exportfieldnames flag is still true in this text, so the names line disappears because
    // of the header field alone.
    text.Header = StringField(QStringLiteral("H"), QString(), QStringLiteral("Custom"));
    TExportTemplate* t = Load(text);
    t->Export({}, QStringLiteral("Headerfields"), true);
    t->Export({&item}, QStringLiteral("Detailfields"), true);
    EXPECT_EQ(Finish(t), QByteArray("H\r\nx,Sales Invoice\r\n"));
}

TEST_F(ExportTemplateTest, StampedNamesAndAnEmptyDetailSection)
{
    const struct
    {
        const char* Name;
        const char* Prefix;
        const char* Suffix;
    } cases[] = {{"PAY.txt", "PAY", ".txt"}, {"PAY", "PAY", ""}, {"INV.csv", "INV", ".csv"}};
    // The stamp goes between the base name and the extension; a name without a dot, such as PAY,
    // gets it at the end.
    for (const auto& c : cases)
    {
        TTemplateText text;
        text.FileName = QString::fromLatin1(c.Name);
        text.Footer = StringField(QStringLiteral("F"), QString(), QStringLiteral("Custom"));
        TExportTemplate* t = Load(text);
        Item item;
        t->Export({&item}, QStringLiteral("Detailfields"), true);
        t->Export({}, QStringLiteral("Footerfields"), true);
        QString fileName;
        // No detail fields: each detail record is an empty line.
        EXPECT_EQ(Finish(t, &fileName), QByteArray("\r\nF\r\n")) << c.Name;
        // Takes the 12 characters after the prefix, so for PAY.txt they start at position 3.
        const QString stamp = fileName.mid(int(strlen(c.Prefix)), 12);
        // Rebuilding the whole name shows that nothing else stands between the prefix and the
        // extension.
        EXPECT_TRUE(fileName == QString::fromLatin1(c.Prefix) + stamp + QString::fromLatin1(c.Suffix)) << fileName.toStdString();
        bool digits = false;
        // toLongLong reports through its argument whether the text is a number. Twelve digits fit
        // easily in 64 bits, and the length is checked separately because a shorter number would
        // convert too.
        stamp.toLongLong(&digits);
        EXPECT_TRUE(digits && stamp.size() == 12) << fileName.toStdString();
    }
}

TEST_F(ExportTemplateTest, DirectConstructionAndAnEmptyFolderAreRefused)
{
    // Passing no manager is what makes the constructor throw.
    EXPECT_EQ(ErrorOf([] { TDSVExportTemplate t(nullptr); }),
              QStringLiteral("Export Templates may only be constructed by a Export Template Manager"));
    TTemplateText text;
    text.Detail = StringField(QStringLiteral("Text"));
    TExportTemplate* t = Load(text);
    // Cleared after Load, because Load sets the folder itself. The setter accepts the empty
    // string, and the error comes with the first Export.
    m_manager.SetExportFolder(QString());
    Item item;
    EXPECT_EQ(ErrorOf([&] { t->Export({&item}, QStringLiteral("Detailfields"), true); }),
              QStringLiteral("Export folder not specified."));
}

TEST(ExportLayoutTest, FixedLengthPadding)
{
    // Padding is a character code: 48 gives zeros, while 0 falls back to spaces. The length
    // includes the prefix, so "+" and "12.50" get two zeros between them. A minus within the value
    // is not moved, so -12.50 becomes 00-12.50. Text that is too long loses characters on the left
    // only with TrimLeft: 1234567 at length 5 gives 34567, otherwise 12345.
    const struct
    {
        const char* Value;
        const char* Prefix;
        int Length;
        int Padding;
        bool PadLeft;
        bool TrimLeft;
        bool Quoted;
        // The enclosing quotes count towards the length, so AB at length 6 gets two spaces. The
        // doubling of an inner quote does not count: A"B at length 5 comes out six characters
        // long.
        const char* Item;
    } cases[] = {
        {"42", "", 8, 48, true, false, false, "00000042"},
        {"12.50", "+", 8, 48, true, false, false, "+0012.50"},
        {"-12.50", "", 8, 48, true, false, false, "00-12.50"},
        {"AB", "", 8, 0, false, false, false, "AB      "},
        {"42", "", 5, 48, true, false, false, "00042"},
        {"1234567", "", 5, 48, true, true, false, "34567"},
        {"1234567", "", 5, 48, true, false, false, "12345"},
        {"AB", "", 6, 0, false, false, true, "\"AB  \""},
        {"A\"B", "", 5, 0, false, false, true, "\"A\"\"B\""},
        {"", "", 4, 0, false, false, true, "\"  \""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TFixedLengthExportTemplate::PadItem(QString::fromLatin1(c.Value), QString::fromLatin1(c.Prefix),
                                                      c.Length, c.Padding, c.PadLeft, c.TrimLeft, c.Quoted),
                  QString::fromLatin1(c.Item))
            << c.Value << " " << c.Length;
}

TEST_F(ExportTemplateTest, DelimitedItemsSignsEscapesAndQuotes)
{
    // The escape character takes the place of a delimiter inside a value, so A,B becomes A;B.
    // Without one the comma stays, and the value looks like two items. In a quoted field an inner
    // quote is doubled. The amount is left at zero, which gets a plus when a leading sign is asked
    // for.
    const struct
    {
        const char* Case;
        const char* Escape;
        const char* Value;
        const char* Line;
    } cases[] = {
        {"escaped delimiter", ";", "A,B", "A;B,+0.00,\"q\"\"\"\r\n"},
        {"no escape", "", "A,B", "A,B,+0.00,\"q\"\"\"\r\n"},
    };
    for (const auto& c : cases)
    {
        TTemplateText text;
        text.Delimited = QStringLiteral("<delimiterchar>,</delimiterchar><escapechar>%1</escapechar>").arg(QLatin1String(c.Escape));
        // The replace() applies to the last StringField alone, so just the third field is quoted.
        text.Detail = StringField(QStringLiteral("Text"))
                      + Field(QStringLiteral("currencyfield"),
                              QStringLiteral("<name>A</name><datafield>Amount</datafield><datasourceclass>TExportInvoiceItem"
                                             "</datasourceclass><decimalplaces>2</decimalplaces><leadingsign>true</leadingsign>"
                                             "<quoted>false</quoted>"))
                      + StringField(QStringLiteral("FinancialComponentType")).replace(
                          QStringLiteral("<quoted>false</quoted>"), QStringLiteral("<quoted>true</quoted>"));
        Item item;
        item.Text = QString::fromLatin1(c.Value);
        item.FinancialComponentType = QStringLiteral("q\"");
        EXPECT_EQ(DetailLines(text, {&item}), QByteArray(c.Line)) << c.Case;
    }
    TTemplateText negative;
    negative.Detail = Field(QStringLiteral("currencyfield"),
                            QStringLiteral("<name>A</name><datafield>Amount</datafield><datasourceclass>TExportInvoiceItem"
                                           "</datasourceclass><decimalplaces>0</decimalplaces><leadingsign>true</leadingsign>"
                                           "<quoted>false</quoted>"));
    Item item;
    // Raw -125000 is -12.5, and with no decimal places the half is rounded away from zero to -13.
    // The leading sign option adds no plus to a negative amount.
    item.Amount = Currency::FromRaw(-125000);
    EXPECT_EQ(DetailLines(negative, {&item}), QByteArray("-13\r\n"));
}

TEST(ExportLayoutTest, PicturesOnTheProcessSettings)
{
    const TDateTime when = EncodeDateTime(2026, 12, 4, 9, 5, 30, 0);
    // Letter case in a picture does not matter. mm means the month unless it follows the hours: in
    // ddmmyyhhmmss the first pair gives 12 and the second gives the minutes, 05. Single letters
    // drop the leading zero, and text in single quotes is copied as it stands.
    const struct
    {
        const char* Picture;
        const char* Text;
    } dates[] = {{"ddmmyyhhmmss", "041226090530"}, {"YYYYMMDD", "20261204"}, {"dd/mm/yyyy", "04/12/2026"},
                 {"d/m/yy", "4/12/26"}, {"hh:nn", "09:05"}, {"h:n", "9:5"}, {"'at' hh", "at 09"}};
    for (const auto& c : dates)
        EXPECT_EQ(ExportDateText(QString::fromLatin1(c.Picture), when), QString::fromLatin1(c.Text)) << c.Picture;

    // Raw values are ten-thousandths, so 420000 is 42 and is filled to 0042. Rounding follows the
    // picture's decimals: 125000 is 12.5 and gives 13 under "0.", and 4999 is 0.4999 and gives
    // 0.50. A minus is written even though the picture has no place for one.
    const struct
    {
        const char* Picture;
        qint64 Raw;
        const char* Text;
    } numbers[] = {{"0000", 420000, "0042"}, {"0.00", 125000, "12.50"}, {"0.", 125000, "13"},
                   {"0.00", -125000, "-12.50"}, {"#,##0", 12345670000, "1,234,567"}, {"0.00", 4999, "0.50"},
                   {"'No' 000", 70000, "No 007"}};
    for (const auto& c : numbers)
        EXPECT_EQ(ExportNumberText(QString::fromLatin1(c.Picture), Currency::FromRaw(c.Raw)), QString::fromLatin1(c.Text))
            << c.Picture << " " << c.Raw;
}

TEST(ExportLayoutTest, ThreeMergeOrders)
{
    // The flag beside each text marks a one-line item. The first record also carries the unflagged
    // X1 and Y1, while the later records bring flagged items alone.
    TExportRecordStrings first{{"X1", false}, {"Y1", false}, {"A1", true}, {"B1", true}};
    TExportRecordStrings second{{"A2", true}, {"B2", true}};
    TExportRecordStrings third{{"A3", true}, {"B3", true}};
    // Without either option, items stay in record order. Repeat groups them by position across the
    // records, so A1, A2 and A3 come before B1. NewLine puts the unflagged items on a line of
    // their own and then starts a line for each record, with no line break after the last.
    const struct
    {
        bool Repeat;
        bool NewLine;
        const char* Text;
    } cases[] = {{false, false, "X1,Y1,A1,B1,A2,B2,A3,B3"},
                 {true, false, "X1,Y1,A1,A2,A3,B1,B2,B3"},
                 {false, true, "X1,Y1\r\nA1,B1\r\nA2,B2\r\nA3,B3"}};
    for (const auto& c : cases)
    {
        TStringsMerge merge(c.Repeat, QStringLiteral(","), c.NewLine);
        merge.Add(first);
        merge.Add(second);
        merge.Add(third);
        EXPECT_EQ(merge.Text(), QString::fromLatin1(c.Text)) << c.Repeat << c.NewLine;
        // The same object is used again after Clear, so nothing of the three records may remain.
        // Two unflagged items give the same line in all three modes.
        merge.Clear();
        merge.Add({{"P", false}, {"Q", false}});
        EXPECT_EQ(merge.Text(), QStringLiteral("P,Q"));
    }
    // With no delimiter text the items of a line join directly, as fixed-length items need, and
    // the line breaks between records stay.
    TStringsMerge fixed(false, QString(), true);
    fixed.Add(first);
    fixed.Add(second);
    EXPECT_EQ(fixed.Text(), QStringLiteral("X1Y1\r\nA1B1\r\nA2B2"));
}

#include "ExportTemplateTest.moc"
