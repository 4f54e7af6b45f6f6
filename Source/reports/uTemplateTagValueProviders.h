/*
 * Declares the providers that fill template tags from business objects, one concrete class for
 * each tag group, and the functions that register them. The shared base does the lookup and the
 * type check; a concrete class supplies its group name as class info, the data class it accepts
 * and, where fields alone are not enough, its own Value. The caller sets DataObject before asking
 * for tag values.
 */
#pragma once

#include "Source/reports/uTemplate.h"

namespace TextTemplateCatalogue {
// Forward declarations are enough because the types appear here only by reference.
struct TTag;
struct TTagGroup;
} // namespace TextTemplateCatalogue

class TQuorvelBusinessObject;

// A provider answering the tags of its group as the shared catalogue defines them; plain
// field tags read the data object's field, the others are computed by the concrete class.
class TCatalogueTagValueProvider : public TTemplateTagValueProvider
{
    Q_OBJECT
public:
    using TTemplateTagValueProvider::TTemplateTagValueProvider;
    // Leaves AValue untouched when the tag is unknown or the data object is missing or of another
    // class.
    void GetTagValue(const QString& ATagName, QString& AValue) override;

protected:
    // Called only once Object() is known to be non-null. An override should pass kinds it does not
    // compute to this version, which reads the tag's field as a string.
    virtual QString Value(const TextTemplateCatalogue::TTag& ATag);
    // The data object when it is of the provider's class, else nullptr.
    TQuorvelBusinessObject* Object() const;
};

// The class info must match a group name in the catalogue exactly as FindGroup expects it, since
// that string is the only link between class and tags.
class TBookingTemplateTagValueProvider : public TCatalogueTagValueProvider
{
    Q_OBJECT
    Q_CLASSINFO("TagGroupName", "BOOKING")
public:
    // Declared in each concrete class because moc does not pick up inherited constructors, and
    // creation from a meta-object needs an invokable one.
    Q_INVOKABLE explicit TBookingTemplateTagValueProvider(TComponent* AOwner = nullptr)
        : TCatalogueTagValueProvider(AOwner)
    {}
    const QMetaObject* GetDataObjectClass() const override;

protected:
    QString Value(const TextTemplateCatalogue::TTag& ATag) override;
};

class TClientTemplateTagValueProvider : public TCatalogueTagValueProvider
{
    Q_OBJECT
    Q_CLASSINFO("TagGroupName", "CLIENT")
public:
    Q_INVOKABLE explicit TClientTemplateTagValueProvider(TComponent* AOwner = nullptr)
        : TCatalogueTagValueProvider(AOwner)
    {}
    const QMetaObject* GetDataObjectClass() const override;

protected:
    QString Value(const TextTemplateCatalogue::TTag& ATag) override;
};

// Overrides Value so that a site name tag is looked up from the site key held in the field.
class TBookVehicleTemplateTagValueProvider : public TCatalogueTagValueProvider
{
    Q_OBJECT
    Q_CLASSINFO("TagGroupName", "BOOKVEHICLE")
public:
    Q_INVOKABLE explicit TBookVehicleTemplateTagValueProvider(TComponent* AOwner = nullptr)
        : TCatalogueTagValueProvider(AOwner)
    {}
    const QMetaObject* GetDataObjectClass() const override;

protected:
    QString Value(const TextTemplateCatalogue::TTag& ATag) override;
};

// Has no Value of its own, so each tag of the group is a plain field read.
class TSiteTemplateTagValueProvider : public TCatalogueTagValueProvider
{
    Q_OBJECT
    Q_CLASSINFO("TagGroupName", "SITE_DETAILS")
public:
    Q_INVOKABLE explicit TSiteTemplateTagValueProvider(TComponent* AOwner = nullptr)
        : TCatalogueTagValueProvider(AOwner)
    {}
    const QMetaObject* GetDataObjectClass() const override;
};

class TBookingRejectionTemplateTagValueProvider : public TCatalogueTagValueProvider
{
    Q_OBJECT
    Q_CLASSINFO("TagGroupName", "BOOKING_REJECTION_DETAILS")
public:
    Q_INVOKABLE explicit TBookingRejectionTemplateTagValueProvider(TComponent* AOwner = nullptr)
        : TCatalogueTagValueProvider(AOwner)
    {}
    const QMetaObject* GetDataObjectClass() const override;
};

class TVehicleTemplateTagValueProvider : public TCatalogueTagValueProvider
{
    Q_OBJECT
    Q_CLASSINFO("TagGroupName", "VEHICLES")
public:
    Q_INVOKABLE explicit TVehicleTemplateTagValueProvider(TComponent* AOwner = nullptr)
        : TCatalogueTagValueProvider(AOwner)
    {}
    const QMetaObject* GetDataObjectClass() const override;
};

// The data object may hold several payments; a single tag can list them all.
class TBookingPaymentTemplateTagValueProvider : public TCatalogueTagValueProvider
{
    Q_OBJECT
    Q_CLASSINFO("TagGroupName", "PAYMENTS")
public:
    Q_INVOKABLE explicit TBookingPaymentTemplateTagValueProvider(TComponent* AOwner = nullptr)
        : TCatalogueTagValueProvider(AOwner)
    {}
    const QMetaObject* GetDataObjectClass() const override;

protected:
    QString Value(const TextTemplateCatalogue::TTag& ATag) override;
};

class TVehicleGroupTemplateTagValueProvider : public TCatalogueTagValueProvider
{
    Q_OBJECT
    Q_CLASSINFO("TagGroupName", "VEHICLE_GROUPS")
public:
    Q_INVOKABLE explicit TVehicleGroupTemplateTagValueProvider(TComponent* AOwner = nullptr)
        : TCatalogueTagValueProvider(AOwner)
    {}
    const QMetaObject* GetDataObjectClass() const override;
};


void RegisterTemplateTagValueProviders();
// Copies the catalogue's types, groups and registered tags into the template manager.
void RegisterBuiltInTemplates();
// Once at start-up: the renderer class, the providers, then the built-in types.
void RegisterTemplates();
