#pragma once
// One request of a dictionary download run: the download of one archive and the dictionary it
// brings (the request's user information "dic").

#include "platform/net/FileDownload.h"

#include <memory>

class WordDictionaryModel;

struct DictionaryDownloadRequest {
    static constexpr char kDicKey[] = "dic";

    std::unique_ptr<platform::FileDownload> download;
    std::shared_ptr<WordDictionaryModel> dic;
    // The download's outcome once it ended: the HTTP status (0 without an answer) and whether
    // the archive arrived whole with status 200.
    int statusCode = 0;
    bool finished = false;
    bool succeeded = false;
};
