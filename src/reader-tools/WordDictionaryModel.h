#pragma once
// One offline dictionary of the fixed list: its names, where its archive is downloaded from,
// its size, and whether it is on disk and accepted by the dictionary engine.

#include <QtCore/QString>
#include <QtCore/QVariantMap>

class WordDictionaryModel {
public:
    // Description keys read by initWithDic().
    static constexpr char kDicNameKey[] = "dicName";
    static constexpr char kFileNameKey[] = "fileName";
    static constexpr char kDicDownLoadUrlKey[] = "dicDownLoadUrl";
    static constexpr char kFileSizeKey[] = "fileSize";

    WordDictionaryModel() = default;
    // Fills the names, the address and the size (read as a 64-bit integer) from a description.
    static WordDictionaryModel initWithDic(const QVariantMap& dic);

    bool hasDownload() const { return hasDownload_; }
    void setHasDownload(bool value) { hasDownload_ = value; }
    // Once the engine accepted the dictionary it stays set.
    bool hasAddToDictEngine() const { return hasAddToDictEngine_; }
    void setHasAddToDictEngine(bool value) { hasAddToDictEngine_ = value; }
    QString dicName() const { return dicName_; }
    void setDicName(const QString& value) { dicName_ = value; }
    // Base name of the archive and of the unpacked folder.
    QString fileName() const { return fileName_; }
    void setFileName(const QString& value) { fileName_ = value; }
    QString dicDownLoadUrl() const { return dicDownLoadUrl_; }
    void setDicDownLoadUrl(const QString& value) { dicDownLoadUrl_ = value; }
    qint64 fileSize() const { return fileSize_; }
    void setFileSize(qint64 value) { fileSize_ = value; }

private:
    bool hasDownload_ = false;
    bool hasAddToDictEngine_ = false;
    QString dicName_;
    QString fileName_;
    QString dicDownLoadUrl_;
    qint64 fileSize_ = 0;
};
