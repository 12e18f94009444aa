/*
 * Fills a notice from a dictionary through a mapping table built on first use and shared by later
 * calls.
 */
#include "src/enterprise/store/ToB_LHeadLine.h"

#include "platform/components/ModelMapper.h"

const platform::ModelMapper<ToB_LHeadLine>& ToB_LHeadLine::mapper() {
    static const auto made = [] {
        platform::ModelMapper<ToB_LHeadLine> mapping;
        // The members are bound directly, not through their setters, so logic added to a setter
        // would not run for values read from a dictionary.
        mapping.map(QStringLiteral("author"), &ToB_LHeadLine::author_)
            .map(QStringLiteral("detailUrl"), &ToB_LHeadLine::detailUrl_)
            .map(QStringLiteral("title"), &ToB_LHeadLine::title_)
            .map(QStringLiteral("time"), &ToB_LHeadLine::time_);
        return mapping;
    }();
    return made;
}

std::shared_ptr<ToB_LHeadLine> ToB_LHeadLine::modelWithDictionary(const QVariantMap& dictionary) {
    return mapper().modelWithDictionary(dictionary);
}
