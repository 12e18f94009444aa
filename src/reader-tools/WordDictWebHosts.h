#pragma once
// Where the lookup popup sends a word for the outside web dictionaries: an encyclopedia's word
// search, a dictionary's mobile site and a dictionary site that takes the word as its path.
// Each host is a setting (a user default of its own), so a deployment can point the buttons
// elsewhere; the paths after the host are fixed. Every address ends where the word goes.

#include <QtCore/QString>

class WordDictWebHosts {
public:
    static constexpr char kBaikeHostKey[] = "DictionaryBaikeHost";
    static constexpr char kYoudaoHostKey[] = "DictionaryYoudaoHost";
    static constexpr char kIcibaHostKey[] = "DictionaryIcibaHost";
    static constexpr char kBaikeDefaultHost[] = "https://baike.baidu.com";
    static constexpr char kYoudaoDefaultHost[] = "https://m.youdao.com";
    static constexpr char kIcibaDefaultHost[] = "https://www.iciba.com";

    // The encyclopedia's word search: "<host>/search/word?word=".
    static QString baikeWordSearch();
    // The dictionary's mobile page: "<host>/dict?q=".
    static QString youdaoDict();
    // The dictionary site's root: "<host>/".
    static QString icibaRoot();
};
