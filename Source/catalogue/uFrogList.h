#pragma once

#include "Common/qmClasses.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class TDataSet;
class TkbmMemTable;

// The damage diagrams (frogs) the online portal offers for one kind, as rows "ID", "VALUE",
// "URL" and "IMAGE" built from the portal's reply; pictures are fetched on demand.
class TFrogList : public TQmComponent
{
    Q_OBJECT
public:
    // Fetches the bytes at a URL; an empty result leaves the picture empty.
    using TFetch = std::function<QByteArray(const QString& AURL)>;

    // AJson is the portal's array of {id, label, urlToImage}. With ADownloadImages every
    // picture is fetched at once. Without AFetch pictures come over the program's HTTPS client.
    TFrogList(const QString& AJson, bool ADownloadImages, TFetch AFetch = {}, TComponent* AOwner = nullptr);
    ~TFrogList() override;

    TDataSet* GetDataSet() const;
    bool ImagesDownloaded() const { return m_imagesDownloaded; }
    // Fetches the picture of the frog with the id into its row.
    void DownloadImage(const QString& AID, const QString& AURL);
    // Fetches the current row's picture when it has none.
    void EnsureCurrentImage();

private:
    std::unique_ptr<TkbmMemTable> m_table;
    TFetch m_fetch;
    bool m_imagesDownloaded = false;
};
