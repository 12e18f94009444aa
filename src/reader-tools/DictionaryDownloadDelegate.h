#pragma once
// What a download run of the offline dictionaries tells its listener (the download screen
// while it is shown). Every operation is optional: the default bodies do nothing.

#include <memory>
#include <vector>

class WordDictionaryManager;
class WordDictionaryModel;
struct DictionaryDownloadRequest;

class DictionaryDownloadDelegate {
public:
    virtual ~DictionaryDownloadDelegate() = default;

    // Bytes arrived for `request`; `progressUpdated` is the overall progress of the whole set
    // of dictionaries, 0 to 1.
    virtual void requestDictionaryProgress(const DictionaryDownloadRequest* /*request*/,
                                           double /*progressUpdated*/) {}
    // The run ended: the dictionaries present on disk and those still missing.
    virtual void dictionaryDownloadFinish(
        WordDictionaryManager* /*manager*/,
        const std::vector<std::shared_ptr<WordDictionaryModel>>& /*succeeedDictionarys*/,
        const std::vector<std::shared_ptr<WordDictionaryModel>>& /*failedDictionarys*/) {}
};
