/*
 * Matches a whole file name against a mask by walking both byte by byte, case included.
 * MatchesMask answers the two match-all masks at once and leaves the others to the recursive
 * MatchFrom.
 */
#include "FileSearch.h"

namespace tarvelin {

namespace {

bool MatchFrom(const char* name, const char* nameEnd, const char* mask, const char* maskEnd) {
    while (mask != maskEnd) {
        // A final ".*" also matches a name that has no dot at all, as "*.*" means every name.
        if (*mask == '.' && mask + 2 == maskEnd && mask[1] == '*' && name == nameEnd) return true;
        if (*mask == '*') {
            ++mask;
            // Tries the remaining mask at every position, the end included: "a*c" on "abc" fails
            // at "bc", then matches at "c".
            for (const char* rest = name;; ++rest) {
                if (MatchFrom(rest, nameEnd, mask, maskEnd)) return true;
                if (rest == nameEnd) return false;
            }
        }
        if (name == nameEnd) return false;
        if (*mask != '?' && *mask != *name) return false;
        ++mask;
        ++name;
    }
    return name == nameEnd;
}

}  // namespace

bool MatchesMask(const std::string& name, const std::string& mask) {
    if (mask == "*" || mask == "*.*") return true;
    return MatchFrom(name.data(), name.data() + name.size(), mask.data(),
                     mask.data() + mask.size());
}

}  // namespace tarvelin
