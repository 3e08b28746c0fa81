// File-name masks as a user of the search types them: "*" and "?" as
// wildcards, letter case ignored, and "*.*" for every name, with or without a dot.
#pragma once

#include <QStringList>
#include <string>
#include <vector>

class TNameMask {
public:
    // `masks` may also hold several masks separated by ";" each.
    explicit TNameMask(const QStringList& masks);

    // Whether the file name `name` (as the file system stores it) matches one of the masks.
    bool Matches(const char* name) const;

private:
    std::vector<std::string> FPatterns;
    bool FMatchesAll = false;
};
