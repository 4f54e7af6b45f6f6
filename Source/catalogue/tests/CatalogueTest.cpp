/*
 * Checks the catalogue against a real database: loading and searching makes and models, saving one
 * with its picture, refusing duplicates, resizing stored pictures, and the two windows that work
 * on them. Rows are mostly put in by plain SQL and read back the same way, so what the classes
 * wrote is judged independently of them. The windows are built but not shown; their public methods
 * are called directly. Each test starts with empty model and image tables.
 */
#include "ClientServerTest.h"

#include "Source/catalogue/UfrmFrogList.h"
#include "Source/catalogue/UfrmMakeNModel.h"
#include "Source/catalogue/uFrogList.h"
#include "Source/catalogue/uMakeModel.h"
#include "Source/catalogue/uQuorvelImage.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "ui/DBCtrls.h"
#include "ui/JPEGImage.h"

#include <QImage>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class CatalogueTest : public ClientServerTest
{
protected:
    void SetUp() override
    {
        ClientServerTest::SetUp();
        // A skip in the base class ends only its own SetUp, so this one has to stop by itself
        // before it touches the database.
        if (IsSkipped())
            return;
        Sql(QStringLiteral("DELETE FROM \"Make and Model\""));
        Sql(QStringLiteral("DELETE FROM IMAGES"));
    }
    // Writes the row past TMakeModel and its checks, so keys and letter case are stored just as
    // given. Each row gets the engine size 1600, which one of the searches relies on.
    void StoreModel(const QString& AKey, const QString& AMake, const QString& AModel, const QString& ABody)
    {
        Sql(QStringLiteral("INSERT INTO \"Make and Model\" (\"MakeModel No\", \"Make\", \"Model\", BODY_STYLE, "
                           "ENGINE_SIZE, OL_Required) VALUES (?, ?, ?, ?, 1600, 0)"),
            {AKey, AMake, AModel, ABody});
    }
    // Walks the dataset in its own order, with the search filter applied, and leaves the cursor at
    // the end.
    static QStringList Models(TMakeModel& AMakeModel)
    {
        QStringList models;
        for (AMakeModel.First(); !AMakeModel.Eof(); AMakeModel.Next())
            models << AMakeModel.GetModel();
        return models;
    }
    static QByteArray Jpeg(int AWidth, int AHeight)
    {
        QImage image(AWidth, AHeight, QImage::Format_RGB888);
        image.fill(Qt::darkGreen);
        TJPEGImage jpeg;
        jpeg.Assign(image);
        return jpeg.SaveToBytes();
    }
    // Decodes the bytes again, so the size checked is that of the stored picture and not of a
    // value kept beside it.
    static QSize SizeOf(const QByteArray& AJpeg)
    {
        TJPEGImage jpeg;
        jpeg.LoadFromBytes(AJpeg);
        return QSize(jpeg.Width(), jpeg.Height());
    }
};

// The two key forms differ in length: 36 characters plain and 38 with braces. Both count as
// current models, whereas the short key "17" marks an old one.
const QString Guid36 = QStringLiteral("c47a0000-0000-4000-8000-0000000000a1");
const QString Guid38 = QStringLiteral("{c47a0000-0000-4000-8000-0000000000a2}");

} // namespace

TEST_F(CatalogueTest, OldModelsShowOnlyWithAllRowsAndTheSearchKeepsMatchingRows)
{
    StoreModel(QStringLiteral("17"), QStringLiteral("OLDMAKE"), QStringLiteral("RELIC"), QStringLiteral("SALOON"));
    StoreModel(Guid36, QStringLiteral("VOLTA"), QStringLiteral("ZETA"), QStringLiteral("GERMAN HATCH"));
    StoreModel(Guid38, QStringLiteral("AMANDA"), QStringLiteral("ALPHA"), QStringLiteral("ESTATE"));
    StoreModel(QStringLiteral("c47a0000-0000-4000-8000-0000000000a3"), QStringLiteral("Corvan"),
               QStringLiteral("Tourer"), QStringLiteral("Van"));
    std::unique_ptr<TMakeModel> mm = TMakeModelManager::GetInstance()->NewMakeModel();
    mm->LoadCurrentMakeModels();
    // Compared unsorted, so the order counts as well: AMANDA, Corvan, VOLTA by make. The lists
    // further down are sorted first, which leaves their order open.
    EXPECT_EQ(Models(*mm), (QStringList{"ALPHA", "Tourer", "ZETA"}));
    mm->LoadAllMakeModels();
    QStringList all = Models(*mm);
    all.sort();
    EXPECT_EQ(all, (QStringList{"ALPHA", "RELIC", "Tourer", "ZETA"}));

    // The search looks beyond the model name and ignores case. "MAN" finds ALPHA through its make
    // AMANDA and ZETA through its body style GERMAN HATCH; "cor" finds Tourer through Corvan;
    // "1600" matches the engine size of all four. The empty text lifts the filter again.
    const struct
    {
        QString Text;
        QStringList Found;
    } searches[] = {{QStringLiteral("MAN"), {"ZETA", "ALPHA"}},
                    {QStringLiteral("man"), {"ZETA", "ALPHA"}},
                    {QStringLiteral("mAn"), {"ZETA", "ALPHA"}},
                    {QStringLiteral("COR"), {"Tourer"}},
                    {QStringLiteral("cor"), {"Tourer"}},
                    {QStringLiteral("Cor"), {"Tourer"}},
                    {QStringLiteral("1600"), {"RELIC", "ZETA", "ALPHA", "Tourer"}},
                    {QString(), {"RELIC", "ZETA", "ALPHA", "Tourer"}}};
    for (const auto& s : searches) {
        mm->SetSearchFilter(s.Text);
        QStringList found = Models(*mm), expected = s.Found;
        found.sort();
        expected.sort();
        EXPECT_EQ(found, expected) << s.Text.toStdString();
    }

    // An empty key list means no restriction, so all four rows come back; with two keys, just
    // those two rows do, whichever form the key has.
    mm->LoadSummaryMakeModels({});
    EXPECT_EQ(mm->GetDataset()->RecordCount(), 4);
    mm->LoadSummaryMakeModels({QStringLiteral("17"), Guid38});
    all = Models(*mm);
    all.sort();
    EXPECT_EQ(all, (QStringList{"ALPHA", "RELIC"}));
}

TEST_F(CatalogueTest, ANewModelIsSavedWithItsImageInOneTransaction)
{
    std::unique_ptr<TMakeModel> mm = TMakeModelManager::GetInstance()->NewMakeModel();
    mm->LoadCurrentMakeModels();
    mm->Append();
    // Append has already given the record its key, in the plain 36-character form, before anything
    // is saved.
    EXPECT_EQ(mm->GetPkey().size(), 36);
    EXPECT_FALSE(mm->GetOperatorsLicenceRequired());
    mm->SetMake(QStringLiteral("TALLIS"));
    mm->SetModel(QStringLiteral("CUSTOM"));
    mm->SetOperatorsLicenceRequired(true);
    mm->Post();
    // The image is prepared once the model record is posted and has its key, which the image row
    // later carries as RELATED_ITEM_ID.
    mm->PrepareImage();
    mm->GetImage()->Edit();
    mm->GetImage()->SetImage(Jpeg(40, 30));
    mm->GetImage()->Post();
    ASSERT_TRUE(mm->SaveWithImage());
    // The join yields a row only if both records were written and the image points at the model's
    // key.
    const QList<QVariantList> rows = SelectRows(
        QStringLiteral("SELECT m.OL_Required, i.RELATED_ITEM_TYPE, length(i.IMAGE) FROM \"Make and Model\" m "
                       "JOIN IMAGES i ON i.RELATED_ITEM_ID = m.\"MakeModel No\""));
    ASSERT_EQ(rows.size(), 1);
    // True is stored as -1, not 1.
    EXPECT_EQ(rows[0][0].toInt(), -1);
    EXPECT_EQ(rows[0][1].toString(), QStringLiteral("MODEL"));
    EXPECT_GT(rows[0][2].toInt(), 0);
    // Prepared again, the stored image row is found rather than a second one made.
    mm->PrepareImage();
    EXPECT_EQ(mm->GetImage()->GetDataset()->RecordCount(), 1);
    EXPECT_TRUE(mm->SaveWithImage());
    EXPECT_EQ(SelectRows(QStringLiteral("SELECT count(*) FROM IMAGES"))[0][0].toInt(), 1);
}

TEST_F(CatalogueTest, ResizingFitsLargePicturesIntoTheBoxAndLeavesSmallOnesAtTheirSize)
{
    // Both pictures are twice or more the size of their boxes: 1280 x 960 halves to 640 x 480, and
    // for the thumbnail an eighth gives 160 x 120.
    Sql(QStringLiteral("INSERT INTO IMAGES (IMAGE_ID, RELATED_ITEM_ID, RELATED_ITEM_TYPE, IMAGE, IMAGE_THUMBNAIL) "
                       "VALUES ('i-big', 'm1', 'MODEL', ?, ?)"),
        {Jpeg(1280, 960), Jpeg(1280, 960)});
    const QByteArray small = Jpeg(320, 200), fitting = Jpeg(640, 480), thumbnail = Jpeg(160, 100);
    Sql(QStringLiteral("INSERT INTO IMAGES (IMAGE_ID, RELATED_ITEM_ID, RELATED_ITEM_TYPE, IMAGE, IMAGE_THUMBNAIL) "
                       "VALUES ('i-small', 'm2', 'MODEL', ?, NULL)"),
        {small});
    Sql(QStringLiteral("INSERT INTO IMAGES (IMAGE_ID, RELATED_ITEM_ID, RELATED_ITEM_TYPE, IMAGE, IMAGE_THUMBNAIL) "
                       "VALUES ('i-whole', 'm3', 'MODEL', ?, ?)"),
        {fitting, thumbnail});
    std::unique_ptr<TQuorvelImage> images = TQuorvelImageManager::GetInstance()->NewImage();
    images->LoadImagesByRelatedItemType(QStringLiteral("MODEL"));
    // The thumbnail box comes first, then the picture box, each as width and height.
    images->ResizeImages(160, 120, 640, 480);
    const QList<QVariantList> rows =
        SelectRows(QStringLiteral("SELECT IMAGE_ID, IMAGE, IMAGE_THUMBNAIL FROM IMAGES ORDER BY IMAGE_ID"));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(SizeOf(rows[0][1].toByteArray()), QSize(640, 480));
    EXPECT_EQ(SizeOf(rows[0][2].toByteArray()), QSize(160, 120));
    // Pictures that fit, up to the box itself, keep their stored bytes.
    EXPECT_EQ(rows[1][1].toByteArray(), small);
    // A missing thumbnail stays missing; resizing does not make one from the picture.
    EXPECT_TRUE(rows[1][2].isNull());
    EXPECT_EQ(rows[2][1].toByteArray(), fitting);
    EXPECT_EQ(rows[2][2].toByteArray(), thumbnail);
}

TEST_F(CatalogueTest, ThePickerFetchesOnlyThePictureOfTheFrogItRestsOn)
{
    QString json = QStringLiteral("[");
    // Builds a JSON array of ten frogs, F1 to F10, each with its own picture address; the first
    // one takes no leading comma.
    for (int i = 1; i <= 10; ++i)
        json +=
            QStringLiteral("%1{\"id\":\"F%2\",\"label\":\"Frog %2\",\"urlToImage\":\"https://portal.test/f%2.jpg\"}")
                .arg(i == 1 ? QString() : QStringLiteral(","), QString::number(i));
    json += u']';
    QStringList fetched;
    const QByteArray picture = Jpeg(20, 10);
    // Stands in for the download and notes each address asked for, so the list shows both which
    // pictures were fetched and how often.
    TFrogList frogs(json, false, [&](const QString& AURL) {
        fetched << AURL;
        return picture;
    });
    TfrmFrogList picker(&frogs);
    TDataSet* ds = frogs.GetDataSet();
    // Nine steps lead from F1 to F10. No event loop runs meanwhile, so the timer is started but
    // cannot fire, and LoadCurrentImage is called by hand in its place.
    for (int i = 0; i < 9; ++i)
        ds->Next();
    EXPECT_TRUE(fetched.isEmpty());
    EXPECT_TRUE(picker.tmrLoadImage->isActive());
    picker.LoadCurrentImage();
    EXPECT_EQ(fetched, QStringList{QStringLiteral("https://portal.test/f10.jpg")});
    EXPECT_FALSE(picker.tmrLoadImage->isActive());
    // Resting on it again fetches nothing more.
    ds->Prior();
    ds->Next();
    picker.LoadCurrentImage();
    EXPECT_EQ(fetched.size(), 1);
    EXPECT_FALSE(ds->FieldByName(QStringLiteral("IMAGE"))->AsBytes().isEmpty());
}

TEST_F(CatalogueTest, AMakeAndModelAlreadyStoredIsRefusedAndNothingIsWritten)
{
    StoreModel(Guid36, QStringLiteral("VOLTA"), QStringLiteral("ZETA"), QStringLiteral("HATCH"));
    // Case and outer spaces do not make a pair different: "volta" with "Zeta " is still VOLTA
    // ZETA. A longer name does, so "ZETA GT" and "VOLTAR" are accepted.
    const struct
    {
        const char* Make;
        const char* Model;
        bool Refused;
    } cases[] = {
        {"VOLTA", "ZETA", true},     {"volta", "Zeta ", true},  {" VOLTA", "ZETA", true},
        {"VOLTA", "ZETA GT", false}, {"VOLTAR", "ZETA", false},
    };
    for (const auto& c : cases) {
        // A fresh model for each case keeps a refused, still unsaved record out of the next one.
        std::unique_ptr<TMakeModel> mm = TMakeModelManager::GetInstance()->NewMakeModel();
        mm->LoadCurrentMakeModels();
        mm->Append();
        mm->SetMake(QString::fromLatin1(c.Make));
        mm->SetModel(QString::fromLatin1(c.Model));
        mm->Post();
        const int before = Count(QStringLiteral("SELECT count(*) FROM \"Make and Model\""));
        QString refusal;
        try {
            mm->SaveWithImage();
        } catch (const Exception& e) {
            refusal = e.Message();
        }
        // The refusal must carry the text for the make and model as typed; an accepted pair must
        // leave it empty.
        EXPECT_EQ(refusal, c.Refused ? TMakeModel::DuplicateMakeModelText(QString::fromLatin1(c.Make),
                                                                          QString::fromLatin1(c.Model))
                                     : QString())
            << c.Make << "|" << c.Model;
        EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM \"Make and Model\"")), before + (c.Refused ? 0 : 1))
            << c.Make << "|" << c.Model;
        // Removes the row just accepted, so the next case again meets only the one stored at the
        // start.
        if (!c.Refused)
            Sql(QStringLiteral("DELETE FROM \"Make and Model\" WHERE \"MakeModel No\" <> ?"), {Guid36});
    }
    // Saving the stored row itself again is no duplicate.
    std::unique_ptr<TMakeModel> mm = TMakeModelManager::GetInstance()->NewMakeModel();
    mm->LoadCurrentMakeModels();
    // The edit is left open and no image is prepared, so SaveWithImage has to cope with both. The
    // row must not be taken for a duplicate of itself.
    mm->GetDataset()->Edit();
    mm->GetDataset()->FieldByName(QStringLiteral("BODY_STYLE"))->SetAsString(QStringLiteral("ESTATE"));
    EXPECT_TRUE(mm->SaveWithImage());
}

TEST_F(CatalogueTest, MakeAndModelAreTypedOnlyForANewModel)
{
    StoreModel(Guid36, QStringLiteral("VOLTA"), QStringLiteral("ZETA"), QStringLiteral("HATCH"));
    std::unique_ptr<TMakeModel> mm = TMakeModelManager::GetInstance()->NewMakeModel();
    mm->LoadCurrentMakeModels();
    {
        TfrmMakeNModel existing(mm.get(), false);
        EXPECT_TRUE(existing.edtMake->isReadOnly());
        EXPECT_TRUE(existing.edtModel->isReadOnly());
        EXPECT_FALSE(existing.edtFuelType->isReadOnly());
        existing.CancelEdit();
    }
    mm->Append();
    TfrmMakeNModel fresh(mm.get(), true);
    EXPECT_FALSE(fresh.edtMake->isReadOnly());
    EXPECT_FALSE(fresh.edtModel->isReadOnly());
    fresh.CancelEdit();
    // Just the stored row remains, as CancelEdit dropped the appended one.
    EXPECT_EQ(mm->GetDataset()->RecordCount(), 1);
}
