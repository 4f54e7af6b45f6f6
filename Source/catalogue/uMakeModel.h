#pragma once

#include "Common/qmExceptions.h"
#include "Common/uQuorvelBusinessObject.h"

#include <QStringList>

#include <memory>

class TQuorvelImage;

VCL_DECLARE_EXCEPTION(EMakeModelManager, EQuorvelBusinessObject)

// The makes and models of the fleet ("Make and Model"), each with one picture. Current rows
// have a GUID key of 36 or 38 characters; any other key is an old make and model.
class TMakeModel : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    explicit TMakeModel(TqmBusinessComponent* AParent = nullptr, TComponent* AOwner = nullptr);
    ~TMakeModel() override;

    QString GetKeyFieldName() override { return QStringLiteral("MakeModel No"); }

    // EMakeModelManager "Unable to load Make and Models: %s" for the three loads.
    void LoadAllMakeModels();
    void LoadCurrentMakeModels();
    // Every row without keys, else the rows of the keys.
    void LoadSummaryMakeModels(const QStringList& AKeys);

    // Keeps the rows in which the text occurs (case-sensitive) in any descriptive field; the
    // empty text shows every row.
    void SetSearchFilter(const QString& AText);
    QString SearchFilter() const { return m_searchText; }

    QString GetMake();
    QString GetModel();
    void SetMake(const QString& AValue);
    void SetModel(const QString& AValue);
    bool GetOperatorsLicenceRequired();
    void SetOperatorsLicenceRequired(bool AValue);

    // The picture of the current model, owned by this object.
    TQuorvelImage* GetImage();
    // Loads the current model's image row, appending one when it has none.
    void PrepareImage();
    // The changed make/model and image rows in one transaction.
    bool SaveWithImage();
    // True when another stored row has the current row's make and model (blanks and case aside).
    bool IsDuplicateMakeModel();
    static QString DuplicateMakeModelText(const QString& AMake, const QString& AModel);

protected:
    // A new row: a new key, no operator's licence needed.
    void DoAfterAppend() override;

private:
    void LoadCatalogueText(const QString& AQueryName, const QString& AExtra);

    std::unique_ptr<TQuorvelImage> m_image;
    QString m_searchText;
};

class TMakeModelManager : public TQuorvelBusinessObjectManager
{
    Q_OBJECT
public:
    explicit TMakeModelManager(TComponent* AOwner = nullptr) : TQuorvelBusinessObjectManager(AOwner, staticMetaObject)
    {}

    static TMakeModelManager* GetInstance();
    TQuorvelBusinessObject* CreateBusinessObject() override { return new TMakeModel(); }
    std::unique_ptr<TMakeModel> NewMakeModel() { return std::make_unique<TMakeModel>(); }
};
